// The harness at run time: presented frames reach the observer, and the monitor gives its
// verdict at the smoke deadline (a death test: the verdict ends the process).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "fixtures/pe_build.h"
#include "frontend/autoplay.h"
#include "graphics/game_words.h"
#include "graphics/renderer.h"
#include "runtime/services.h"
#include "support/game_kit.h"
#include "support/process.h"

namespace {

class HarnessRun : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameTest::SetUp();
    image = std::make_unique<tov_test::game_image>();
    image->install();  // the game's words
  }
  // One presented frame of a single RGB565 colour.
  static void present(u16 colour) {
    tov_renderer_framebuffer fb{};
    ASSERT_EQ(tov_renderer_frame(&fb), 0);
    for (u32 y = 0; y < fb.height; ++y)
      for (u32 x = 0; x < fb.width; ++x) fb.pixels[y * (fb.pitch / 2) + x] = colour;
    ASSERT_EQ(tov_renderer_commit(), 0);
  }
  // Presents the frames (level, colour) and pumps the monitor until its deadline ends the run.
  [[noreturn]] static void run(const std::vector<std::pair<u32, u16>>& frames, const std::string& shot) {
    tov_harness_configure({1, 0, 0, shot.c_str(), tov_host_ticks_ms()});
    tov_renderer_observe(observe_frame);
    for (const auto& [level, colour] : frames) {
      level_id = level;
      present(colour);
    }
    for (;;) {
      monitor();
      usleep(5000);
    }
  }
  std::unique_ptr<tov_test::game_image> image;
  tov_test::temp_dir dir;
};

TEST_F(HarnessRun, ChangingFramesPassAtTheDeadlineWithTheirScenesAndScreenshot) {
  // The death test's child runs this body again: it keeps the parent's path from the environment.
  if (!std::getenv("TOV_TEST_HARNESS_SHOT")) setenv("TOV_TEST_HARNESS_SHOT", dir.file("shot.bmp").c_str(), 1);
  const std::string shot = std::getenv("TOV_TEST_HARNESS_SHOT");
  EXPECT_EXIT(run({{63, 0xF800}, {63, 0x07E0}, {55, 0x07E0}, {55, 0x001F}}, shot), testing::ExitedWithCode(0),
              "\\[smoke\\] scene=63 elapsed-ms=[0-9]+\n"
              "\\[smoke\\] scene=55 elapsed-ms=[0-9]+\n"
              "\\[smoke\\] frames=4 changes=2 checksum=[0-9A-F]{16}\n");
  // ImageMagick reads the last frame back: pure blue, 320x240.
  const auto r = tov_test::run_process({tov_test::find_tool("convert"), shot, "-format",
                                        "%w %h %[fx:int(31*p{7,9}.b+0.5)] %[fx:p{7,9}.r+p{7,9}.g]", "info:"});
  EXPECT_EQ(r.out, "320 240 31 0");
  unsetenv("TOV_TEST_HARNESS_SHOT");
}

TEST_F(HarnessRun, AStillPictureFails) {
  EXPECT_EXIT(run({{63, 0x1234}, {63, 0x1234}, {63, 0x1234}}, ""), testing::ExitedWithCode(3),
              "\\[smoke\\] frames=3 changes=0 checksum=");
}

TEST_F(HarnessRun, NoFrameAtAllFails) {
  EXPECT_EXIT(run({}, ""), testing::ExitedWithCode(3), "\\[smoke\\] frames=0 changes=0 ");
}

}  // namespace
