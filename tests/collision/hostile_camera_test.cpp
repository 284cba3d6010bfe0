// Hostile placements against the cameras: sides, positions at the 16.16 limits and depths that
// make the projection's divisions meet their edges all end in decided answers.
#include <gtest/gtest.h>

#include <climits>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/collision/barrier.h"
#include "game/collision/pending.h"
#include "game/collision/player_camera.h"
#include "game/collision/projection.h"
#include "game/collision/script_camera.h"

namespace collision_test {
namespace {

using HostileCamera = CollisionTest;

TEST_F(HostileCamera, BarriersAtTheLimits) {
  const u32 f = world().frame({0, 0, 1, 1});
  // The camera at (32767, -32767) px, before the follow at (INT_MIN, INT_MAX), no motion. Each
  // row: the soft step, then the hard one; every difference wraps in 32 bits.
  constexpr i32 cx = 0x7FFF0000, cy = -0x7FFF0000;
  struct words {
    i32 screen_x, screen_y, camera_x, camera_y;
  };
  struct row {
    i32 side;
    i32 x, y;
    words soft, hard;
  };
  const row rows[] = {
      // No line: the screen words only.
      {4, 0, 0, {-cx, cx, cx, cy}, {-cx, cx, cx, cy}},
      {-1, 0, 0, {-cx, cx, cx, cy}, {-cx, cx, cx, cy}},
      // Lines whose along coordinate wraps outside the view: nothing clamps.
      {0, INT_MAX, INT_MIN, {0xFFFF, -0x10000, cx, cy}, {0xFFFF, -0x10000, cx, cy}},
      {1, INT_MIN, 0, {0x10000, cx, cx, cy}, {0x10000, cx, cx, cy}},
      {3, 0, INT_MAX, {-cx, -0x10001, cx, cy}, {-cx, -0x10001, cx, cy}},
      // A top line at the camera: only the hard step clamps, keeping the previous screen y.
      {2, cx, cy, {0, 0, cx, cy}, {0, 0x10001, cx, cy}},
      // A left line 1 px right of the camera (x INT_MIN wraps): the hard step takes the camera to it.
      {0, INT_MIN, cy + 0x50000, {0x10000, 0x50000, cx, cy}, {0, 0x50000, INT_MIN, cy}},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(testing::Message() << r.side << " " << r.x << "," << r.y);
    camera_position_x = cx, camera_position_y = cy;
    camera_previous_x = INT_MIN, camera_previous_y = INT_MAX;
    camera_motion_x = 0, camera_motion_y = 0;
    const u32 b = world().actor_fixed(r.x, r.y, {f});
    barrier_words* w = guest_rec<barrier_words>(b + kBarrierWords);
    w->side = r.side;
    for (const u32 hard : {0u, 1u}) {
      screen_lock_barrier_step(b, hard);
      const words& want = hard != 0 ? r.hard : r.soft;
      EXPECT_EQ(w->screen_x, want.screen_x) << hard;
      EXPECT_EQ(w->screen_y, want.screen_y) << hard;
      EXPECT_EQ(camera_position_x, want.camera_x) << hard;
      EXPECT_EQ(camera_position_y, want.camera_y) << hard;
      EXPECT_EQ(w->camera_x, want.camera_x) << hard;
      EXPECT_EQ(w->camera_y, want.camera_y) << hard;
    }
  }
}

TEST_F(HostileCamera, DepthsAtTheDivisionsEdges) {
  // e = zoom 1.0 + depth: -16, 0 and INT_MIN.
  camera_zoom = 0x10000;
  struct row {
    i32 depth, scale;
  };
  for (const row& r : {row{-0x10000 - 16, -0x10000000}, row{-0x10000, 0x10000000}, row{0x7FFF0000, -0x100}}) {
    const u32 a = world().actor(100, 100, {world().frame({0, 0, 1, 1})});
    actor_at(a)->type = 7;
    actor_at(a)->local2 = r.depth;
    actor_at(a)->x = fx(32767), actor_at(a)->y = fx(-32767);
    camera_apply_projection(a);
    EXPECT_EQ(actor_at(a)->scale_x, r.scale) << r.depth;
  }
  // -16 >> 4 is -1: 0x10000000 / -1 = -0x10000000, >> 8 = -0x100000. INT_MIN >> 4 is
  // -0x8000000: the quotient -2, >> 8 = -1.
  EXPECT_EQ(projection_factor(-16), -0x100000);
  EXPECT_EQ(projection_factor(0), 0x100000);
  EXPECT_EQ(projection_factor(INT_MIN), -1);
}

TEST_F(HostileCamera, ScriptedFollowAtTheLimits) {
  const u32 f = world().frame({0, 0, 1, 1});
  const u32 a = world().actor_fixed(INT_MAX, INT_MIN, {f}), b = world().actor_fixed(INT_MIN, INT_MAX, {f});
  actor_at(a)->type = 1;
  actor_at(b)->local2 = INT_MIN;
  for (const i32 zmax : {INT_MAX, 0, -0x10000}) {
    camera_zoom_min = INT_MIN, camera_zoom_max = zmax;
    for (const i32 mode : {0, kCameraModePinLeft, kCameraModePinRight}) {
      camera_mode = mode;
      camera_script_follow(a, b, 0);
      camera_script_follow(a, 0, b);
    }
  }
  EXPECT_GE(camera_position_x, fx(256));
  EXPECT_LE(camera_position_x, fx(576));
}

TEST_F(HostileCamera, PlayerCameraAtTheLimits) {
  const u32 p = world().actor_fixed(INT_MAX, INT_MIN, {world().frame({0, 0, 1, 1})});
  player_actor = p;
  camera_follow_enabled = 1;
  camera_player_previous_x = INT_MIN, camera_player_previous_y = INT_MAX;
  // History index words from the image point anywhere: used modulo their rings.
  wr32(camera_dx_history.index, 0xFFFFFFFF), wr32(camera_xlimit_history.index, 12345);
  for (const u32 mode : {0u, 1u, 2u, 3u, 4u, 5u, 15u}) {
    wr32(player_state_flags + 4 * 3, mode << 28);
    actor_at(p)->state = 3;
    camera_set_state_mode(p);
    camera_follow();
  }
  EXPECT_LT(rd32(camera_dx_history.index), 8u);
  EXPECT_LT(rd32(camera_xlimit_history.index), 32u);
  actor_at(p)->state = 90;
  EXPECT_EXIT(camera_set_state_mode(p), testing::ExitedWithCode(10), "player state 90 lies outside");
}

}  // namespace
}  // namespace collision_test
