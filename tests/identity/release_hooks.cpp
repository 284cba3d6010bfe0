// This program's own release values and import hook in place of the compiled-in ones.
#include "release_hooks.h"

#include "frontend/game_install.h"
#include "frontend/identity.h"

namespace tov_test {
test_release g_release;
std::function<void(const char*, const char*)> g_before_commit;
}  // namespace tov_test

const tov_release& tov_release_values() {
  static tov_release r;
  r = {tov_test::g_release.executable.c_str(), tov_test::g_release.assets.data(),
       static_cast<u32>(tov_test::g_release.assets.size())};
  return r;
}

void tov_install_before_commit(const char* staging, const char* destination) {
  if (tov_test::g_before_commit) tov_test::g_before_commit(staging, destination);
}
