// Frame pacing on the virtual clock: on time, late, far behind and early frames.
#include <gtest/gtest.h>

#include <memory>

#include "game/platform/display.h"
#include "game_fixture.h"

namespace {

class Pacing : public game_test::ClockedTest {};

TEST_F(Pacing, FirstFrameStartsTheSchedule) {
  EXPECT_EQ(display_pace_frame(), 1u);
  EXPECT_EQ(frame_deadline, clock_->now_ms());
  EXPECT_TRUE(clock_->sleeps().empty());
}

TEST_F(Pacing, LateFrames) {
  struct late_case {
    u32 late_ms;
    u32 drawn;
    bool restarts;  // the deadline becomes the present
  };
  const late_case cases[] = {{0, 1, false},  {20, 1, false},  {32, 1, false}, {33, 0, false},
                             {40, 0, false}, {332, 0, false}, {333, 1, true}, {400, 1, true}};
  for (const late_case& c : cases) {
    const u32 start = 50000;
    frame_deadline = start;
    clock_->set_ms(start + 33 + c.late_ms);
    EXPECT_EQ(display_pace_frame(), c.drawn) << c.late_ms;
    EXPECT_EQ(frame_deadline, c.restarts ? clock_->now_ms() : start + 33) << c.late_ms;
    EXPECT_TRUE(clock_->sleeps().empty()) << c.late_ms;
  }
}

TEST_F(Pacing, EarlyFrameSleepsUntilItIsDue) {
  frame_deadline = 50000;
  clock_->set_ms(50023);  // 10 ms early
  EXPECT_EQ(display_pace_frame(), 1u);
  EXPECT_EQ(clock_->sleeps(), std::vector<u32>{10});
  EXPECT_EQ(clock_->now_ms(), 50033u);
}

TEST_F(Pacing, SleepRepeatsWhileTheClockIsShort) {
  // Each Sleep comes back after only half the time asked for.
  clock_->on_sleep = [this](u32 ms) { clock_->set_ms(clock_->now_ms() - ms / 2); };
  frame_deadline = 50000;
  clock_->set_ms(50023);
  EXPECT_EQ(display_pace_frame(), 1u);
  EXPECT_EQ(clock_->sleeps(), (std::vector<u32>{10, 5, 2, 1}));
  EXPECT_GE(clock_->now_ms(), 50033u);
}

TEST_F(Pacing, SlowLoopFallsBehindThenRestarts) {
  // 34 ms per frame: 1 ms more behind every frame.
  EXPECT_EQ(display_pace_frame(), 1u);
  std::vector<u32> drawn;
  for (int frame = 1; frame <= 334; ++frame) {
    clock_->advance_ms(34);
    drawn.push_back(display_pace_frame());
  }
  for (int late = 1; late <= 334; ++late) {
    const u32 want = late <= 32 ? 1 : (late < 333 ? 0 : 1);
    EXPECT_EQ(drawn[static_cast<size_t>(late - 1)], want) << late;
  }
  // Frame 333 restarted the schedule; frame 334 is then 1 ms late and drawn.
  EXPECT_EQ(frame_deadline, clock_->now_ms() - 1);
}

TEST_F(Pacing, TicksAreTheTimerCount) {
  tick_count = 1234;
  EXPECT_EQ(timer_get_ticks(), 1234u);
}

}  // namespace
