// Easing the pose upright and the state-entry tests.
#include <gtest/gtest.h>

#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/platform/pad.h"
#include "movement_fixture.h"

namespace movement_test {
namespace {

// Drives the pose and state-entry functions on one player actor at (200, 200), with the button
// bytes cleared before every test. A test writes actor fields, button bytes or global words, makes
// the call, then reads the result from the actor or from the log of recorded calls.
class Pose : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    for (u32 b = 0; b < 32; ++b) wr8(button_bytes + b, 0);
    a_ = player(200, 200);
  }
  u32 a_ = 0;
};

TEST_F(Pose, AngleEasesTheShorterWay) {
  struct row {
    i32 from, to;
  };
  // One call turns by 0x200000, and a full turn is 0x1000000: 0xE00000 steps up to a full turn,
  // which is 0. The exact half, 0x800000, goes down. Larger values are not fully reduced first:
  // 0x2600000 ends at 0x800000, not 0x400000.
  const row rows[] = {{0xE00000, 0},  {0xA00000, 0xC00000},  {0x800000, 0x600000},
                      {0x1F0000, 0},  {-0x300000, 0xF00000}, {0x200000, 0},
                      {-0xE00000, 0}, {0x2600000, 0x800000}, {INT32_MIN, 0}};
  for (const row& c : rows) {
    at(a_)->angle = c.from;
    player_restore_upright(a_);
    EXPECT_EQ(at(a_)->angle, c.to) << std::hex << c.from;
  }
}

TEST_F(Pose, ScalesEaseOnlyWhileScalingIsActive) {
  struct row {
    i32 from, to;
  };
  player_scaling_active = 1;
  // The step is 0x2000 and stops at 0x10000: 0x15000 gives 0x13000, while 0xF000 does not
  // overshoot.
  for (const row& c :
       {row{0xF000, 0x10000}, row{0x12000, 0x10000}, row{0x15000, 0x13000}, row{0x10000, 0x10000}}) {
    at(a_)->scale_x = at(a_)->scale_y = c.from;
    player_restore_upright(a_);
    EXPECT_EQ(at(a_)->scale_x, c.to) << std::hex << c.from;
    EXPECT_EQ(at(a_)->scale_y, c.to);
  }
  player_scaling_active = 0;
  // The angle still returns to 0 with scaling off; the reset does at once what the easing does in
  // steps.
  at(a_)->scale_x = 0x15000, at(a_)->angle = 0x400000;
  player_restore_upright(a_);
  player_reset_pose(a_);
  EXPECT_EQ(at(a_)->scale_x, 0x15000) << "scaling off touches nothing";
  EXPECT_EQ(at(a_)->angle, 0);
  player_scaling_active = 1;
  player_reset_pose(a_);
  EXPECT_EQ(at(a_)->scale_x, 0x10000);
}

TEST_F(Pose, State56NeedsThePadAndAnEnclosure) {
  world().entry(20, 0xF0000, 0, 0, 0, 0);
  // Button 2 is held from here on, so the first refusal can come from the missing enclosure alone.
  wr8(button_bytes + 2, 1);
  at(a_)->probe_x = at(a_)->probe_y = 0;
  EXPECT_EQ(player_try_state56(a_), 0u) << "not enclosed";
  EXPECT_EQ(at(a_)->probe_x, fx(200)) << "the point is kept even so";
  EXPECT_EQ(at(a_)->probe_y, fx(200));
  for (u32 y = 0; y < 16; ++y)
    for (u32 x = 0; x < 32; ++x) world().cell(x, y, 0, 20);
  wr8(button_bytes + 5, 1);
  EXPECT_EQ(player_try_state56(a_), 0u) << "button 5 held";
  wr8(button_bytes + 5, 0);
  EXPECT_EQ(player_try_state56(a_), 1u);
  EXPECT_EQ(count_of("player_enter_state56"), 1u);
}

TEST_F(Pose, State4) {
  struct row {
    u32 unlocked;
    u8 b3, b19, b21;
    u32 result;
  };
  for (const row& c :
       {row{1, 1, 0, 0, 1}, row{0, 1, 0, 0, 0}, row{1, 0, 0, 0, 0}, row{1, 1, 1, 0, 0}, row{1, 1, 0, 1, 0}}) {
    calls().clear();
    player_state4_unlocked = c.unlocked;
    wr8(button_bytes + 3, c.b3), wr8(button_bytes + 19, c.b19), wr8(button_bytes + 21, c.b21);
    EXPECT_EQ(player_try_state4(a_), c.result);
    EXPECT_EQ(count_of("player_enter_state4"), c.result);
  }
}

TEST_F(Pose, GroundProbeElsewherePutsThePositionBack) {
  answer("actor_ground_distance", 1234);
  EXPECT_EQ(player_probe_ground_at(world().level(), a_, fx(10), fx(20)), 1234);
  ASSERT_EQ(count_of("actor_ground_distance"), 1u);
  // The probe sees the asked position, although the actor is back at (200, 200) afterwards.
  EXPECT_EQ(calls_of("actor_ground_distance")[0].args,
            (std::vector<u32>{static_cast<u32>(fx(10)), static_cast<u32>(fx(20))}));
  EXPECT_EQ(at(a_)->x, fx(200));
  EXPECT_EQ(at(a_)->y, fx(200));
}

}  // namespace
}  // namespace movement_test
