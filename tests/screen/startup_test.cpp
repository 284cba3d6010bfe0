// Start-up opens the game window (or, headless, none) before it calls the game's entry point.
#include "app/startup.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "frontend/identity.h"
#include "graphics/graphics_guest.h"
#include "hle/screen/screen.h"
#include "runtime/recomp.h"
#include "runtime/services.h"
#include "support/guest.h"
#include "support/process.h"
#include "support/xvfb.h"

namespace {

using namespace tov_test;

// Runs the program's whole start-up inside the test process, with a small routine standing where
// the game's entry point would be. SetUp builds an image and stores its digest here, and the
// release table at the end hands that digest to start-up, so the image is accepted. The routine
// records what it finds at the moment it is called, and the tests compare that record, the exit
// status and the log.
std::string g_digest;

// What the game's entry point found when start-up called it.
struct seen {
  // Zero also means that the entry point never ran, so tests check called before they trust the
  // other fields.
  int called = 0, window = 0, video = 0, render_width = 0, render_height = 0;
  std::string x_window;
} g_seen;

// The 5 comes back as the result of tov_main, which tells a completed run from the refusals that
// return 1 or 64.
u32 fixture_entry() {
  g_seen.called = 1;
  g_seen.window = tov_screen_sdl_has_window();
  g_seen.video = tov_screen_sdl_video_ready();
  g_seen.render_width = tov_graphics_render_width();
  g_seen.render_height = tov_graphics_render_height();
  // The X server is asked now because the window is closed again by the time tov_main returns.
  if (g_seen.window) g_seen.x_window = x_window_of_class("org.tovrecomp.app");
  return 5;
}

class StartupWindow : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    g_seen = {};
    ASSERT_EQ(tov_host_working_directory(cwd, sizeof cwd), 0);
    exe = build_tov_image(dir.path);
    ASSERT_FALSE(exe.empty());
    g_digest = file_sha256_hex(exe);
    // Keeps the routine that was installed before, so that TearDown can put it back for other
    // tests.
    game_entry = recomp_set_entry_routine({&recomp_cdecl<fixture_entry, 0>, "fixture_entry"});
    // Points user data into the temporary directory, so settings saved on the machine cannot alter
    // a run; the first-run test depends on this.
    setenv("XDG_DATA_HOME", dir.file("data").c_str(), 1);
  }
  void TearDown() override {
    // Goes back to the saved directory while the temporary one still exists, since fixture members
    // are destroyed after TearDown.
    tov_host_enter_directory(cwd);
    recomp_set_entry_routine(game_entry);
    GuestTest::TearDown();
  }
  int run(std::vector<std::string> args) {
    // The settings are global, so options from an earlier run would otherwise carry over.
    g_startup = tov_startup_settings{};
    args.insert(args.begin(), "tov");
    std::vector<char*> argv;
    // The pointers refer to the strings in args, so they are taken after the insert, which may
    // move those strings. args is a by-value parameter and lives until tov_main returns.
    for (auto& a : args) argv.push_back(a.data());
    // The closing null is not counted: two options give an argc of 3 and four entries in argv.
    argv.push_back(nullptr);
    return tov_main(static_cast<int>(args.size()), argv.data());
  }
  temp_dir dir;
  std::string exe;
  recomp_entry_routine game_entry{};
  char cwd[4096] = {};
};

TEST_F(StartupWindow, DataOpensTheGameWindowBeforeTheGameRuns) {
  ASSERT_FALSE(xvfb_display().empty());
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--data", dir.path}), 5);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(g_seen.called) << err;
  EXPECT_TRUE(g_seen.window);
  EXPECT_FALSE(g_seen.x_window.empty());
  EXPECT_NE(err.find("[screen] x11, renderer "), std::string::npos) << err;
  EXPECT_NE(err.find("[renderer] selected software packet backend"), std::string::npos) << err;
  EXPECT_FALSE(tov_screen_sdl_has_window());  // closed again when the entry point returned
}

TEST_F(StartupWindow, HeadlessOpensNoWindowAndNoVideo) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--data", dir.path, "--headless"}), 5);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(g_seen.called) << err;
  EXPECT_FALSE(g_seen.window);
  EXPECT_FALSE(g_seen.video);
  // The whole log is searched, so a single line from the screen would fail this.
  EXPECT_EQ(err.find("[screen]"), std::string::npos) << err;
}

TEST_F(StartupWindow, RenderSizeIsReportedAsTheLevelViewport) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--data", dir.path, "--headless", "--render-size", "1280x720"}), 5);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[renderer] level viewport 1280x720 (one logical pixel per render pixel)\n"),
            std::string::npos)
      << err;
}

// A first run without --render-size plays the desktop-aspect default that the Options menu shows
// as current: 240 rows, 427 columns on the 1920x1080 test display.
TEST_F(StartupWindow, FirstRunPlaysTheDefaultRenderSize) {
  ASSERT_FALSE(xvfb_display().empty());
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--data", dir.path}), 5);
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_TRUE(g_seen.called) << err;
  // 240 rows at 1920:1080 give 426.67 columns, which is rounded up to 427.
  EXPECT_EQ(g_seen.render_width, 427);
  EXPECT_EQ(g_seen.render_height, 240);
  EXPECT_NE(err.find("[renderer] level viewport 427x240 (one logical pixel per render pixel)\n"),
            std::string::npos)
      << err;
}

TEST_F(StartupWindow, PacketGpuRendererIsEnabled) {
  // A display is required even with --headless here, unlike in the headless tests that name no
  // renderer.
  ASSERT_FALSE(xvfb_display().empty());
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--data", dir.path, "--headless", "--renderer", "opengl"}), 5);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[packet-gpu] exclusive packet rendering enabled\n"), std::string::npos) << err;
  EXPECT_NE(err.find("[renderer] selected opengl packet backend\n"), std::string::npos) << err;
  EXPECT_TRUE(g_seen.called);
}

TEST_F(StartupWindow, FixedFunctionRendererStarts) {
  ASSERT_FALSE(xvfb_display().empty());
  testing::internal::CaptureStderr();
  EXPECT_EQ(run({"--data", dir.path, "--headless", "--renderer", "opengl12"}), 5);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[packet-gpu] exclusive packet rendering enabled\n"), std::string::npos) << err;
  EXPECT_NE(err.find("[renderer] selected opengl12 packet backend\n"), std::string::npos) << err;
}

// Fixed-function targets stop at 640x480: a larger render size ends start-up.
TEST_F(StartupWindow, FixedFunctionRendererRefusesALargerRenderSize) {
  ASSERT_FALSE(xvfb_display().empty());
  testing::internal::CaptureStderr();
  // Status 1 is start-up's refusal; had the game run, the result would be 5.
  EXPECT_EQ(run({"--data", dir.path, "--headless", "--renderer", "opengl12", "--render-size", "1280x720"}),
            1);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("fixed-function GL targets support up to 640x480"), std::string::npos) << err;
}

TEST_F(StartupWindow, GpuOwnedOutputRefusesScreenshots) {
  ASSERT_FALSE(xvfb_display().empty());
  testing::internal::CaptureStderr();
  // Both the GPU renderer and the screenshot are requested, and the conflict ends the run with 64
  // before the entry point is reached.
  EXPECT_EQ(run({"--data", dir.path, "--headless", "--renderer", "opengl12", "--smoke-seconds", "5",
                 "--screenshot", dir.file("shot.bmp")}),
            64);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(
      err.find("[tov] GPU-owned output cannot provide CPU screenshots or pixel-based --verify-gameplay; "
               "capture and verify emulator scanout externally\n"),
      std::string::npos)
      << err;
  EXPECT_FALSE(g_seen.called);
}

}  // namespace

// The fixture image is this program's supported executable.
const tov_release& tov_release_values() {
  // Static because a reference is returned. It is refilled on every call, since each test assigns
  // a new digest and an older c_str() pointer may no longer be valid.
  static tov_release r;
  r = {g_digest.c_str(), nullptr, 0};
  return r;
}
