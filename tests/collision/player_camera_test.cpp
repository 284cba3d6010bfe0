// The player camera over a 512 x 512 px map: state modes, bands, histories, limits, forced
// scrolling and the map clamp.
#include "game/collision/player_camera.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/collision/camera.h"
#include "game/collision/pending.h"
#include "game/movement/movement.h"
#include "game/platform/switch_cases.h"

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

// The horizontal look-ahead of modes 0 and 1, judged by where the view holds the player, on a
// map 2048 px wide so that the clamp stays out of the way.
struct band_px {
  i32 low, high;
};
struct look_case {
  u32 mode;
  i32 state;
  u32 orientation;  // the code player_orientation answers
  band_px right;    // the band that holds the player walking right
  band_px left;     // and walking left
};
std::ostream& operator<<(std::ostream& o, const look_case& c) {
  return o << "mode " << c.mode << " state " << c.state << " orientation " << c.orientation;
}
// Looking ahead, the view holds the player behind the middle, so that more of the way ahead
// shows; looking one way only, at the middle.
constexpr band_px kAheadRight{88, 96}, kAheadLeft{224, 232};
constexpr band_px kPlainRight{152, 160}, kPlainLeft{160, 168};

class CameraLookAhead : public PlayerCamera {
 protected:
  static constexpr u32 kCaseWord = 0x00401234;  // a case word of the fake image's code
  static constexpr i32 kNoFollow = INT32_MIN;
  CameraLookAhead() { map_blocks_wide_ = 8; }
  void SetUp() override {
    PlayerCamera::SetUp();
    player_x_ = 1000;
    actor_at(player_)->x = fx(player_x_);
    camera_player_previous_x = fx(player_x_);
    camera_position_x = fx(player_x_ - 160), camera_position_y = fx(150);
    // The image's bands before any switch: the active band and the two next ones.
    set_band(camera_band_x, {fx(150), fx(170)});
    set_band(camera_next_left, {fx(200), fx(210)});
    set_band(camera_next_right, {fx(100), fx(110)});
  }
  // player_orientation answers `code` in modes 0 and 1: the image's case word for them names
  // the quarter-turn method, whose table holds the code for the player's angle 0.
  static void orientation(u32 code) {
    for (u32 m = 0; m < 2; ++m) wr32(orientation_mode_table + 4 * m, kCaseWord);
    switch_cases::set_case_address(switch_cases::orientation_quadrant, kCaseWord);
    wr32(camera_quadrant_table, code);
  }
  struct walked {
    i32 first_follow;  // the player's screen x on the first frame the view moved
    i32 held;          // the player's screen x after the last frame
  };
  // `frames` frames of `step` px each in state s; screen x in 16.16.
  walked walk(i32 s, i32 step, int frames) {
    walked w{kNoFollow, 0};
    for (int f = 0; f < frames; ++f) {
      move(step, 0);
      player_x_ += step;
      const i32 sx = actor_at(player_)->x - camera_position_x.get();
      frame(s);
      if (w.first_follow == kNoFollow && camera_motion_x != 0) w.first_follow = sx;
    }
    w.held = actor_at(player_)->x - camera_position_x.get();
    return w;
  }
  // Where the view holds the player after a walk, and the camera x that makes it so.
  void expect_held(const walked& w, i32 screen_px) {
    EXPECT_EQ(w.held, fx(screen_px));
    EXPECT_EQ(camera_position_x, fx(player_x_ - screen_px));
  }
  i32 player_x_ = 0;  // px
};

class CameraLookAheadBands : public CameraLookAhead, public ::testing::WithParamInterface<look_case> {};

TEST_P(CameraLookAheadBands, HoldThePlayerWalkingEachWay) {
  const look_case c = GetParam();
  state(c.state, c.mode);
  orientation(c.orientation);
  // A long walk right ends with the player on the right band's high line.
  expect_held(walk(c.state, 2, 60), c.right.high);
  // Stepping back (too little to switch bands) the view stays until the player passes the low
  // line, then holds it there; and forward again up to the high line.
  walked w = walk(c.state, -1, 12);
  EXPECT_EQ(w.first_follow, fx(c.right.low - 1));
  expect_held(w, c.right.low);
  w = walk(c.state, 1, 20);
  EXPECT_EQ(w.first_follow, fx(c.right.high + 1));
  expect_held(w, c.right.high);
  // The same on the left band after a long walk left.
  expect_held(walk(c.state, -2, 100), c.left.low);
  w = walk(c.state, 1, 12);
  EXPECT_EQ(w.first_follow, fx(c.left.high + 1));
  expect_held(w, c.left.high);
  w = walk(c.state, -1, 20);
  EXPECT_EQ(w.first_follow, fx(c.left.low - 1));
  expect_held(w, c.left.low);
}

INSTANTIATE_TEST_SUITE_P(ModesZeroAndOne, CameraLookAheadBands,
                         ::testing::Values(look_case{0, 2, 0, kAheadRight, kAheadLeft},
                                           look_case{1, 2, 0, kAheadRight, kAheadLeft},
                                           // Code 6 looks left only, code 10 right only.
                                           look_case{0, 2, 6, kPlainRight, kAheadLeft},
                                           look_case{1, 2, 6, kPlainRight, kAheadLeft},
                                           look_case{0, 2, 10, kAheadRight, kPlainLeft},
                                           look_case{1, 2, 10, kAheadRight, kPlainLeft},
                                           // State 8 looks both ways whatever the code.
                                           look_case{0, 8, 6, kAheadRight, kAheadLeft},
                                           look_case{1, 8, 10, kAheadRight, kAheadLeft}));

struct late_case {
  u32 mode;
  u32 immediate;    // the image's camera_bands_immediate
  i32 jump;         // px, one frame
  i32 first, then;  // where the first and the second jump leave the player on screen
};
std::ostream& operator<<(std::ostream& o, const late_case& c) {
  return o << "mode " << c.mode << " immediate " << c.immediate << " jump " << c.jump;
}
class CameraLateBands : public CameraLookAhead, public ::testing::WithParamInterface<late_case> {};

// A switch takes the next band, which the mode's band refills: the image's next bands (right
// 100-110, left 200-210 here) come first, unless the image's immediate word is set.
TEST_P(CameraLateBands, TheImagesNextBandsComeFirst) {
  const late_case c = GetParam();
  camera_bands_immediate = c.immediate;
  state(2, c.mode);
  orientation(0);
  walk(2, c.jump, 1);
  expect_held(walk(2, 0, 80), c.first);
  walk(2, c.jump, 1);
  expect_held(walk(2, 0, 80), c.then);
}

INSTANTIATE_TEST_SUITE_P(ModesZeroAndOne, CameraLateBands,
                         ::testing::Values(late_case{0, 0, 14, 110, 96}, late_case{1, 0, -14, 200, 224},
                                           late_case{1, 1, 14, 96, 96}, late_case{0, 1, -14, 224, 224}));

}  // namespace
}  // namespace collision_test
