// The count of a game line that came again: written before any other component's line and at
// every end of the game, never left to stand under another line.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "game/actors/diag.h"
#include "game/flow/loader.h"
#include "game/platform/crt.h"
#include "platform/diag_lines.h"
#include "runtime/kernel32_strings.h"
#include "runtime/kernel32_thread.h"
#include "support/game_kit.h"

namespace {

class RepeatLines : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameTest::SetUp();
  }
};

TEST_F(RepeatLines, ANormalExitWritesThePendingCount) {
  EXPECT_EXIT(
      {
        for (int i = 0; i < 3; ++i) actor_line("spawn of type %d refused", 7);
        crt_exit(0);
      },
      testing::ExitedWithCode(0),
      "^\\[actors\\] spawn of type 7 refused\n"
      "\\[actors\\] the line above came 2 more times\n"
      "\\[win32hle\\] ExitProcess\\(0\\)\n$");
  // Ends that write no line of their own: the process exit (a closed window) and a return from
  // main.
  const std::string repeated =
      "^\\[actors\\] spawn refused\n"
      "\\[actors\\] the line above came 1 more times\n$";
  EXPECT_EXIT(
      {
        actor_line("spawn refused");
        actor_line("spawn refused");
        hle_exit(0);
      },
      testing::ExitedWithCode(0), repeated);
  EXPECT_EXIT(
      {
        actor_line("spawn refused");
        actor_line("spawn refused");
        std::exit(0);
      },
      testing::ExitedWithCode(0), repeated);
}

TEST_F(RepeatLines, TheLoadersRefusalWritesThePendingCountBeforeItsLine) {
  tov_test::game_image img;
  img.u32_at(pool_total_bytes.addr, 0).u32_at(pool_first_bytes.addr, 0);
  img.install();
  EXPECT_EXIT(
      {
        actor_line("spawn refused");
        actor_line("spawn refused");
        loader_init_pool();
      },
      testing::ExitedWithCode(kLoaderExitCode),
      "^\\[actors\\] spawn refused\n"
      "\\[actors\\] the line above came 1 more times\n"
      "\\[data\\] the block pool's sizes \\(0 bytes, 0 in the first region\\)");
}

TEST_F(RepeatLines, AnotherComponentsLineEndsTheCount) {
  const u32 note = text("limit reached\n");
  testing::internal::CaptureStderr();
  for (int i = 0; i < 3; ++i) actor_line("spawn refused");
  k_OutputDebugStringA(note);
  // The same line again after the guest's: written, not counted under the guest's line.
  actor_line("spawn refused");
  actor_line("spawn refused");
  tov_diag_end_repeats();
  actor_line("spawn refused");  // the count was ended: the line is written again
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[actors] spawn refused\n"
            "[actors] the line above came 2 more times\n"
            "[guest] limit reached\n"
            "[actors] spawn refused\n"
            "[actors] the line above came 1 more times\n"
            "[actors] spawn refused\n");
}

}  // namespace
