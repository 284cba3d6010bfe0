// Start-up loads the host options and opens the save decks before the renderer: invalid saved
// options or a damaged deck file end the run with status 1, a refused migration goes on.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "frontend/identity.h"
#include "frontend/preferences.h"
#include "runtime/recomp.h"
#include "runtime/services.h"
#include "support/guest.h"
#include "support/process.h"

namespace {

using namespace tov_test;

// Digest of the image built by SetUp; tov_release_values at the end of the file hands out a
// pointer into this string.
std::string g_digest;
int g_entered = 0;

// Stands in for the game. Its 5 comes back as the status of tov_main, which tells a run that
// reached the game from one refused with 1.
u32 fixture_entry() {
  g_entered = 1;
  return 5;
}

const std::string kOpt = "HKEY_CURRENT_USER\\Software\\TovRecomp\\Options\\";

class Startup : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    g_entered = 0;
    // Saved so that TearDown, and the loop over invalid options, can return to it after a run.
    ASSERT_EQ(tov_host_working_directory(cwd, sizeof cwd), 0);
    exe = build_tov_image(dir.path);
    ASSERT_FALSE(exe.empty());
    g_digest = file_sha256_hex(exe);
    // The call returns the routine it replaces, which TearDown puts back for later tests.
    game_entry = recomp_set_entry_routine({&recomp_cdecl<fixture_entry, 0>, "fixture_entry"});
    // Puts the saved settings and decks under the temporary directory; settings_dir() must spell
    // the same path.
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
    run_process({"mkdir", "-p", settings_dir()});
  }
  void TearDown() override {
    tov_host_enter_directory(cwd);
    recomp_set_entry_routine(game_entry);
    unsetenv("XDG_DATA_HOME");
    GuestTest::TearDown();
  }
  std::string settings_dir() const { return dir.file("data/tov-recomp/Tov"); }
  // Each run on a fresh address space, as a new process would have.
  int run(std::string* err) {
    hle_mem_init();
    tov_reset_all();
    // The tests share one process, and one test calls run() several times, so settings parsed by
    // an earlier run are cleared here.
    g_startup = tov_startup_settings{};
    std::vector<std::string> args = {"tov", "--data", dir.path, "--headless"};
    std::vector<char*> argv;
    // The pointers refer to the strings inside args, so args must not change until tov_main
    // returns. The closing null is not counted: argc is 4.
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    testing::internal::CaptureStderr();
    const int status = tov_main(static_cast<int>(args.size()), argv.data());
    *err = testing::internal::GetCapturedStderr();
    return status;
  }
  temp_dir dir;
  std::string exe;
  recomp_entry_routine game_entry{};
  char cwd[4096] = {};
};

// Builds a complete settings text with one value changed: options("Volume1", 101) writes 101 there
// and keeps 100 for Volume0 and Volume2. The value 0xDEAD drops the entry instead, and a name
// outside the set changes nothing.
std::string options(const std::string& name, u32 value) {
  std::string t = kOpt + "Version=dword:1\n";
  const u32 keys[8] = {0x2E0043, 0x2E0043, 0x2C005A, 0x2D0058, 0x2F0056, 0x1001B, 0x2D0058, 0x2E0043};
  const u32 pads[8] = {32, 32, 64, 16, 128, 256, 16, 32};
  auto put = [&](const std::string& n, u32 v) {
    if (n == name && value == 0xDEAD) return;  // left out
    t += kOpt + n + "=dword:" + std::to_string(n == name ? value : v) + "\n";
  };
  for (int a = 0; a < 8; ++a) {
    put("Key" + std::to_string(a), keys[a]);
    put("Pad" + std::to_string(a), pads[a]);
  }
  for (int i = 0; i < 3; ++i) put("Volume" + std::to_string(i), 100);
  put("Renderer", 0);
  put("API", 0);
  put("Display", 0);
  put("Width", 0);
  put("Height", 0);
  put("Triple", 0);
  return t;
}

TEST_F(Startup, InvalidSavedOptionsEndTheRun) {
  struct invalid {
    const char* name;
    std::string text;
  };
  // Each case spoils a single entry of an otherwise complete set, so a refusal can be traced to
  // that entry.
  const invalid cases[] = {
      {"voice_101", options("Volume1", 101)},
      {"display_3", options("Display", 3)},
      {"renderer_pvr", options("Renderer", 2)},
      {"no_pad5", options("Pad5", 0xDEAD)},
  };
  for (const invalid& c : cases) {
    dir.write("data/tov-recomp/Tov/settings.reg", c.text);
    std::string err;
    EXPECT_EQ(run(&err), 1) << c.name << err;
    // The flag is cleared only in SetUp, so a case that reached the game would make the later
    // cases fail here too.
    EXPECT_FALSE(g_entered) << c.name;
    EXPECT_NE(err.find("[options] saved Options settings are invalid or unavailable in this build\n"),
              std::string::npos)
        << c.name << err;
    EXPECT_EQ(read_file(settings_dir() + "/settings.reg"), c.text) << c.name;  // never replaced
    tov_host_enter_directory(cwd);
  }
}

TEST_F(Startup, ValidOptionsAndAStoredRendererStartTheGame) {
  // Renderer 0 is what options() writes anyway, so this is the unchanged set.
  dir.write("data/tov-recomp/Tov/settings.reg", options("Renderer", 0));
  std::string err;
  EXPECT_EQ(run(&err), 5) << err;
  EXPECT_TRUE(g_entered);
  EXPECT_NE(err.find("[saves] three password decks: " + settings_dir() + "/passwords.sav\n"),
            std::string::npos)
      << err;
  EXPECT_EQ(g_prefs.valid, 1u);
}

TEST_F(Startup, AFirstRunMigratesAndGoesOn) {
  // Only the game's switches: they migrate and the run goes on.
  dir.write("data/tov-recomp/Tov/settings.reg",
            "HKEY_CURRENT_USER\\Software\\Dorizavov\\Games\\TOV\\Option_Voice=dword:0\n");
  std::string err;
  EXPECT_EQ(run(&err), 5) << err;
  // The old voice switch, stored as 0, has to arrive as volume 0 in entry 1, the one the Volume1
  // option names.
  EXPECT_EQ(g_prefs.volume[1], 0u);
}

TEST_F(Startup, ADamagedDeckFileEndsTheRun) {
  // No settings.reg is written here, so the deck file is the only saved data that can stop the
  // run.
  dir.write("data/tov-recomp/Tov/passwords.sav", "TOVDECK1 and then something else");
  std::string err;
  EXPECT_EQ(run(&err), 1) << err;
  EXPECT_FALSE(g_entered);
  EXPECT_NE(err.find("[saves] " + settings_dir() +
                     "/passwords.sav: invalid save file; original file left untouched\n"),
            std::string::npos)
      << err;
}

}  // namespace

// The fixture image is this program's supported executable.
const tov_release& tov_release_values() {
  static tov_release r;
  // Filled again on every call, not just once: SetUp assigns g_digest anew for each test, which
  // can move its characters and leave an older pointer dangling.
  r = {g_digest.c_str(), nullptr, 0};
  return r;
}
