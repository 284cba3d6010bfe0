// The player camera over a 512 x 512 px map: state modes, bands, histories, limits, forced
// scrolling and the map clamp.
#include "game/collision/player_camera.h"

#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/collision/camera.h"
#include "game/collision/pending.h"

namespace collision_test {
namespace {

class PlayerCamera : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    player_ = world().actor(300, 300, {world().frame({-4, -8, 4, 0})});
    player_actor = player_;
    camera_follow_enabled = 1;
    camera_player_previous_x = fx(300), camera_player_previous_y = fx(300);
    for (const i32 s : {1, 2, 7, 8, 9, 10}) state(s, 0);
  }
  // State s in camera mode `mode`, stepping 2 px a frame across and 3 px down.
  static void state(i32 s, u32 mode, u32 flags = 0, i32 step_x = 2, i32 step_y = 3) {
    wr32(player_state_flags + 4 * s, mode << 28 | flags);
    wr32(player_state_camera_x + 4 * s, fx(step_x));
    wr32(player_state_camera_y + 4 * s, fx(step_y));
  }
  // One frame: the player's state, then the follow.
  void frame(i32 s) {
    actor_at(player_)->state = s;
    camera_set_state_mode(player_);
    camera_follow();
  }
  void move(i32 dx, i32 dy) {
    actor_at(player_)->x += fx(dx);
    actor_at(player_)->y += fx(dy);
  }
  u32 player_ = 0;
};

TEST_F(PlayerCamera, TrailPowerUpSumsTheTwoStepEntries) {
  struct Row {
    u32 powerup, flags;
    i32 step_x, step_y;  // px
  };
  for (const Row r : {Row{0, 1, 2, 5}, Row{1, 0, 2, 5}, Row{1, 1, 7, 7}, Row{7, 3, 7, 7}}) {
    player_trail_powerup = r.powerup;
    state(2, 0, r.flags, 2, 5);
    actor_at(player_)->state = 2;
    camera_set_state_mode(player_);
    EXPECT_EQ(camera_step_x, fx(r.step_x)) << r.powerup << " " << r.flags;
    EXPECT_EQ(camera_step_y, fx(r.step_y)) << r.powerup << " " << r.flags;
  }
}

TEST_F(PlayerCamera, NothingWithoutAPlayerOrWhileOff) {
  camera_position_x = fx(10), camera_previous_x = fx(3), camera_motion_x = fx(7);
  for (const bool off : {true, false}) {
    player_actor = off ? player_ : 0;
    camera_follow_enabled = off ? 0 : 1;
    move(50, 50);
    camera_follow();
    EXPECT_EQ(camera_position_x, fx(10));
    EXPECT_EQ(camera_previous_x, fx(3));
    EXPECT_EQ(camera_motion_x, fx(7));
  }
}

TEST_F(PlayerCamera, StateTenIgnoresHorizontalMotion) {
  set_band(camera_band_x, {0, fx(320)});
  camera_player_previous_x = fx(290);
  frame(10);
  EXPECT_EQ(rd32(camera_dx_history.index), 0u);
  EXPECT_EQ(history_sum(camera_dx_history), 0);
  EXPECT_EQ(history_sum(camera_xlimit_history), fx(2)) << "xlim is the bare step";
  EXPECT_EQ(camera_player_previous_x, fx(300));
}

TEST_F(PlayerCamera, ModeFourMovesOnlyAwayFromTheMiddle) {
  state(2, 4);
  camera_position_x = fx(150);  // the player at 150 px on screen
  frame(2);                     // standing
  EXPECT_EQ(camera_position_x, fx(150));
  move(3, 0);  // towards the middle
  frame(2);
  EXPECT_EQ(camera_position_x, fx(150));
  move(-3, 0);  // away from it: steered back towards 160 px at 2 + 3 + 4 px
  frame(2);
  EXPECT_EQ(camera_position_x, fx(141));
  EXPECT_EQ(camera_target_x, fx(160));
}

TEST_F(PlayerCamera, BandSwitchFollowsTheNetOfEightMoves) {
  camera_position_x = fx(100);
  for (int f = 0; f < 8; ++f) move(2, 0), frame(1);
  const camera_band left = band_at(camera_band_left);
  for (int f = 1; f <= 8; ++f) {
    move(-2, 0);
    frame(1);
    EXPECT_EQ(band_at(camera_band_x) == left, f == 8) << f;
  }
}

TEST_F(PlayerCamera, ModeZeroAfterStateNineHoldsLine180UntilReached) {
  camera_position_y = 0;
  frame(9);
  EXPECT_EQ(camera_settle, 0u);
  int settled = -1;
  for (int f = 0; f < 200 && settled < 0; ++f) {
    frame(1);
    if (camera_settle == 2)
      settled = f;
    else
      EXPECT_EQ(band_at(camera_band_vertical), (camera_band{fx(180), fx(180)})) << f;
  }
  ASSERT_GE(settled, 0);
  EXPECT_EQ(camera_target_y, fx(180));
  frame(1);
  EXPECT_EQ(band_at(camera_band_vertical), (camera_band{fx(120), fx(180)}));
  // From mode 1 the band is 120-180 at once.
  state(2, 1);
  frame(9), frame(2);
  EXPECT_EQ(band_at(camera_band_vertical), (camera_band{fx(120), fx(180)}));
}

TEST_F(PlayerCamera, ScrollLocksAndTheMapEdge) {
  camera_position_x = fx(50);
  camera_scroll_lock_x = 0x7FFFFFFF;
  move(150, 0);
  frame(1);
  EXPECT_EQ(camera_position_x, fx(50));
  camera_scroll_lock_x = 0x10000;
  for (int f = 0; f < 3; ++f) frame(1);
  EXPECT_EQ(camera_position_x, fx(53));
  EXPECT_EQ(camera_motion_x, fx(1));
  // The map is 512 px wide: a camera pushed to 192 px lands on 191 px.
  camera_position_x = fx(191);
  frame(1);
  EXPECT_EQ(camera_position_x, fx(191));
  camera_position_x = fx(191) + 0xFFFF;
  frame(1);
  EXPECT_EQ(camera_position_x, fx(191));
}

TEST_F(PlayerCamera, NoMoveExceedsItsLimit) {
  u32 seed = 12345;
  camera_position_x = fx(100);
  for (int f = 0; f < 300; ++f) {
    seed = seed * 1103515245 + 12345;
    const i32 dx = static_cast<i32>((seed >> 16) % 13) - 6;
    if (actor_at(player_)->x + fx(dx) > fx(20) && actor_at(player_)->x + fx(dx) < fx(490)) move(dx, 0);
    frame(1);
    const i32 lim = history_sum(camera_xlimit_history) >> 5;
    const i32 m = camera_motion_x;
    if (camera_position_x != 0 && camera_position_x != fx(191)) {
      EXPECT_LE(m, lim) << f;
      EXPECT_GE(m, -lim) << f;
    }
  }
}

TEST_F(PlayerCamera, TargetLinesAndTheMiddleMode) {
  camera_set_target_lines(0x1111);
  EXPECT_EQ(band_at(camera_band_y), (camera_band{fx(160), fx(180)}));
  EXPECT_EQ(band_at(camera_band_right), (camera_band{fx(150), fx(160)}));
  state(2, 3);
  frame(2);
  EXPECT_EQ(band_at(camera_band_x), (camera_band{fx(150), fx(170)}));
  state(2, 5);
  camera_position_x = fx(100), camera_position_y = fx(100);
  frame(2);  // the player at (200, 200) on screen: 20 px a frame towards (160, 120)
  EXPECT_EQ(camera_position_x, fx(120));
  EXPECT_EQ(camera_position_y, fx(120));
}

}  // namespace
}  // namespace collision_test
