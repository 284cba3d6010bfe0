// The scripted camera follow. The placement of a call shows in the centre it pushes: at zoom
// 1.0 the newest centre is the placed view's middle (at 2.0, unprojected from the old centre).
#include "game/collision/script_camera.h"

#include <gtest/gtest.h>

#include <cstring>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/collision/projection.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace collision_test {
namespace {

class ScriptCamera : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    frame_ = world().frame({0, 0, 4, 4});
    player_ = target(800, 400, 1);
    player_actor = player_;
    settle(0x10000, 0x10000, 0x10000, 800, 400);
  }
  u32 target(i32 x, i32 y, i32 type = 7) {
    const u32 a = world().actor(x, y, {frame_});
    actor_at(a)->type = type;
    return a;
  }
  // Bounds, a history full of `zoom` and a centre at (x, y) px in every history entry.
  static void settle(i32 zmin, i32 zmax, i32 zoom, i32 x, i32 y) {
    camera_zoom_min = zmin, camera_zoom_max = zmax, camera_zoom = zoom;
    projection_centre_x = fx(x), projection_centre_y = fx(y);
    for (u32 i = 0; i < 16; ++i)
      zoom_history.set(i, zoom), centre_history_x.set(i, fx(x)), centre_history_y.set(i, fx(y));
  }
  static i32 placed_x() { return centre_history_x.get(15) - fx(160); }
  static i32 placed_y() { return centre_history_y.get(15) - fx(120); }
  u32 frame_ = 0, player_ = 0;
};

TEST_F(ScriptCamera, OneTargetIsCentred) {
  actor_at(player_)->x = fx(700), actor_at(player_)->y = fx(350);
  camera_mode = kCameraModePlayer;
  recomp_icall(routine_address::camera_mode_step, {1, 2});
  EXPECT_EQ(placed_x(), fx(540));
  EXPECT_EQ(placed_y(), fx(230));
  EXPECT_EQ(camera_zoom, 0x10000);
  EXPECT_EQ(script_view_right - script_view_left, fx(320));
  EXPECT_EQ(script_view_left, camera_position_x);
  EXPECT_EQ(script_view_bottom, camera_position_y + fx(240));
}

TEST_F(ScriptCamera, PinnedModesHoldTheArenaEdges) {
  for (const i32 mode : {kCameraModePinLeft, kCameraModePinRight}) {
    settle(0x10000, 0x10000, 0x10000, 800, 400);
    camera_mode = mode;
    camera_mode_step();
    EXPECT_EQ(placed_x(), mode == kCameraModePinLeft ? fx(288) : fx(1344 - 320)) << mode;
    EXPECT_EQ(placed_y(), fx(280)) << mode;
  }
}

TEST_F(ScriptCamera, EqualBoundsFollowTheDominantAxis) {
  // At zoom 2.0 about (800, 400): A at 700, B at 900, C between: A is anchored 64 px inside.
  settle(0x20000, 0x20000, 0x20000, 800, 400);
  actor_at(player_)->x = fx(600);
  const u32 b = target(1000, 400);
  camera_script_follow(player_, b, 0);
  // The view at 636 px, its middle 796 px unprojected from 800 px at 2.0: 792 px.
  EXPECT_EQ(centre_history_x.get(15), fx(792));
  EXPECT_EQ(zoom_history.get(15), 0x20000) << "the raw zoom capped at the bound";
}

TEST_F(ScriptCamera, BoundsOneToTwoCentreAtOneAndAnchorAbove) {
  settle(0x10000, 0x20000, 0x10000, 800, 400);
  actor_at(player_)->x = fx(704);
  const u32 b = target(896, 400);  // 192 px apart: a raw zoom of exactly 1.0
  camera_script_follow(player_, b, 0);
  EXPECT_EQ(placed_x(), fx(640));
  // 16 units more spread: the average just above 1.0 anchors A 64 px inside, at 640 px
  // rather than centring at 640 px + 0x600.
  settle(0x10000, 0x20000, 0x10000, 800, 400);
  actor_at(b)->x = fx(896) + 0xC00;
  camera_script_follow(player_, b, 0);
  EXPECT_EQ(camera_zoom, 0x10001);
  EXPECT_EQ(placed_x(), fx(640));
  settle(0x10000, 0x20000, 0x10000, 800, 400);
  camera_zoom_min = 0x10002;  // now the average is at or below the bound: centred
  camera_script_follow(player_, b, 0);
  EXPECT_EQ(placed_x(), fx(640) + 0x600);
}

TEST_F(ScriptCamera, TiesAnchorAInside) {
  // Ax = Bx < Cx (x code 3), anchored on x: A 64 px inside the view's left edge.
  settle(0x20000, 0x20000, 0x20000, 800, 400);
  actor_at(player_)->x = fx(700);
  const u32 b = target(700, 400), c = target(1000, 400);
  camera_script_follow(player_, b, c);
  // Projected at 2.0: A at 750 px; the view at 686 px, its middle 846 px unprojected from
  // 800 px: 892 px.
  EXPECT_EQ(centre_history_x.get(15), fx(892));
}

TEST_F(ScriptCamera, TargetsAreLeftAsTheyWere) {
  settle(0x10000, 0x20000, 0x18000, 800, 400);
  const u32 b = target(1100, 500), c = target(600, 200);
  actor_at(b)->local2 = 0x8000;
  actor_at(b)->drawn_x = fx(3);
  const actor before_a = *actor_at(player_), before_b = *actor_at(b), before_c = *actor_at(c);
  camera_mode = kCameraModeThree;
  camera_mode_step();
  EXPECT_EQ(std::memcmp(actor_at(player_), &before_a, sizeof(actor)), 0);
  EXPECT_EQ(std::memcmp(actor_at(b), &before_b, sizeof(actor)), 0);
  EXPECT_EQ(std::memcmp(actor_at(c), &before_c, sizeof(actor)), 0);
}

TEST_F(ScriptCamera, ChosenModeAndMissingTargetsDoNothing) {
  camera_position_x = fx(5);
  camera_mode = kCameraModeChosen;
  camera_target_chosen = 0;
  camera_mode_step();
  player_actor = 0;
  camera_mode = 0;
  camera_mode_step();
  EXPECT_EQ(camera_position_x, fx(5));
  EXPECT_EQ(centre_history_x.get(15), fx(800));
}

TEST_F(ScriptCamera, ShiftRegistersTheAnchorsAndNeverDividesByZero) {
  // Zoom 1.0 with the view over world 352 px: the shift is 0 there.
  EXPECT_EQ(script_shift_x(fx(300), fx(800), 0x100), 0);
  EXPECT_EQ(script_shift_x(fx(1100), fx(800), 0x100), fx(800 - 1280));
  EXPECT_EQ(script_shift_y(fx(500), fx(800), 0x100), 0);
  // g = 148 puts the y anchors 240 px + a fraction apart: n = 0, q = d.
  const i32 cy = fx(100), g = 148, cam = fx(-20);
  const i32 p3 = project_coordinate(fx(160), cy, g), p4 = project_coordinate(fx(576), cy, g);
  ASSERT_EQ((p4 - p3 - fx(240)) >> 16, 0);
  EXPECT_EQ(script_shift_y(cam, cy, g), ((cam - p3) >> 8) * 0x5000 + fx(256) - cam);
}

TEST_F(ScriptCamera, Reset) {
  for (u32 i = 0; i < 16; ++i) zoom_history.set(i, 7);
  camera_zoom = 3;
  recomp_icall(routine_address::camera_script_reset, {9});
  EXPECT_EQ(projection_centre_x, fx(816));
  EXPECT_EQ(projection_centre_y, fx(400));
  EXPECT_EQ(camera_zoom, 0x10000);
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(zoom_history.get(i), i < 8 ? 0x10000 : 7) << i;
  EXPECT_EQ(centre_history_x.get(0), fx(800));
}

}  // namespace
}  // namespace collision_test
