// The stand-alone entry boots any executable strictly and returns what its entry point gives.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/startup.h"
#include "fixtures/pe_build.h"
#include "runtime/module.h"
#include "runtime/recomp.h"
#include "support/guest.h"
#include "support/process.h"

namespace {

using namespace tov_test;

int host_main(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return recomp_host_main(static_cast<int>(args.size()), argv.data());
}

u32 fixture_entry() { return 7; }

// Each case starts with an empty address space, module table and shim table.
class HostMain : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hle_module_clear();
    g_shim_n = 0;
  }
};

TEST_F(HostMain, WithoutAnImageItPrintsItsUsage) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(host_main({"recomp-host"}), 64);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "usage: recomp-host <image.exe> [args...]\n");
  EXPECT_EQ(g_shim_n, 0u);  // nothing registered
}

TEST_F(HostMain, AnImageThatCannotBeMappedGives2) {
  temp_dir dir;
  EXPECT_EQ(host_main({"recomp-host", dir.file("missing.exe")}), 2);
}

TEST_F(HostMain, AnUnresolvedImportGives2) {
  temp_dir dir;
  pe_fixture_options o;
  o.unknown_import = true;
  const std::string exe = build_tov_image(dir.path, o);
  ASSERT_FALSE(exe.empty());
  EXPECT_EQ(host_main({"recomp-host", exe}), 2);
}

TEST_F(HostMain, RunsTheEntryPointAndReturnsItsResult) {
  temp_dir dir;
  const std::string exe = build_tov_image(dir.path);
  ASSERT_FALSE(exe.empty());
  // The boot places the entry routine at the image's entry; this one stands in for the game's.
  const recomp_entry_routine game =
      recomp_set_entry_routine({&recomp_cdecl<fixture_entry, 0>, "fixture_entry"});
  EXPECT_EQ(host_main({"recomp-host", exe, "ignored", "--also-ignored"}), 7);
  EXPECT_EQ(recomp_host_entry(), image_entry_address(exe));
  EXPECT_EQ(recomp_lookup(image_entry_address(exe)), (&recomp_cdecl<fixture_entry, 0>));
  recomp_set_entry_routine(game);
  EXPECT_EQ(g_shim_n, 613u);  // the library tables only
}

}  // namespace
