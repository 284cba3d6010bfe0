// libFuzzer target for the host options: any settings.reg text is loaded into the registry
// and then through the options loader, which answers 0 or -1 and reads only inside values.
#include <cstdlib>
#include <cstring>

#include "app/startup.h"
#include "frontend/game_links.h"
#include "frontend/preferences.h"
#include "game/platform/settings.h"
#include "runtime/advapi32.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace {

// The game's key-binding records with the value names the seeds use.
void place_key_records() {
  hle_vm_reserve(key_binding_table & ~0xFFFu, 0x2000);
  const u32 records[4] = {6, 5, 4, 7};
  const char* names[4] = {"Key Lash", "Key Whip", "Key Jump", "Key Run"};
  for (int i = 0; i < 4; ++i) {
    const u32 at = key_binding_at(records[i]);
    guest_copy_in(at + offsetof(key_binding, value_name), names[i], std::strlen(names[i]) + 1);
    g_game_links.key_word[i] = at + offsetof(key_binding, code);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* data, size_t size) {
  hle_mem_init();
  tov_reset_all();
  recomp_host_init();
  place_key_records();
  if (hle_reg_parse("fuzz input", reinterpret_cast<const char*>(data), size) != 0) return 0;
  mach_enter();
  const int r = tov_options_load();
  mach_leave();
  if (r != 0 && r != -1) std::abort();
  if (r == 0) {
    // What loaded obeys the rules the loader checks.
    for (u32 v : g_prefs.volume)
      if (v > 100) std::abort();
    if (g_prefs.display > 2 || g_prefs.triple > 1 || g_prefs.api > 6) std::abort();
    if (g_prefs.renderer != -1 && !tov_renderer_available(g_prefs.renderer)) std::abort();
  }
  return 0;
}
