// The scripted camera's projection of actors and its inverse.
#include "game/collision/projection.h"

#include <gtest/gtest.h>

#include <climits>

#include "collision_fixture.h"
#include "game/actors/actor.h"

namespace collision_test {
namespace {

class Projection : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    camera_zoom = 0x10000;
    projection_centre_x = fx(160), projection_centre_y = fx(120);
  }
  // x, y and depth are raw 16.16 values here, while world().actor takes whole pixels. The depth
  // travels in local2, and the drawn position starts equal to the real one.
  u32 placed(i32 type, i32 x, i32 y, i32 depth = 0) {
    const u32 a = world().actor(0, 0, {world().frame({0, 0, 4, 4})});
    actor* r = actor_at(a);
    r->type = type, r->x = r->drawn_x = x, r->y = r->drawn_y = y, r->local2 = depth;
    return a;
  }
};

// The factor follows 0x1000000 / zoom, so 1.0 gives 0x100 and 2.0 gives 0x80. Zooms closer to 0
// than 16 share the answer for 16, positive even for -15, so no division by zero arises. INT_MIN
// gives -1 rather than 0.
TEST_F(Projection, Factor) {
  struct row {
    i32 zoom, g;
  };
  for (const row& r : {row{0x10000, 0x100}, row{0x20000, 0x80}, row{0, 0x100000}, row{15, 0x100000},
                       row{-15, 0x100000}, row{16, 0x100000}, row{-0x10000, -0x100}, row{INT_MIN, -1}})
    EXPECT_EQ(projection_factor(r.zoom), r.g) << std::hex << r.zoom;
}

// Distances are measured from the centre: 40 px + 0x1FF drops to 40 px + 0x100, and -20 px - 1
// goes down to -20 px - 0x100. Truncating toward zero would leave the second at exactly 100 px.
TEST_F(Projection, ZoomOneRoundsTowardMinusInfinityTo256thsOfAPixel) {
  const u32 a = placed(5, fx(200) + 0x1FF, fx(100) - 1);
  camera_project_actor(a);
  const actor* r = actor_at(a);
  EXPECT_EQ(r->x, fx(200) + 0x100);
  EXPECT_EQ(r->y, fx(100) - 0x100);
  EXPECT_EQ(r->drawn_x, r->x);
  EXPECT_EQ(r->scale_x, 0x10000);
  EXPECT_EQ(r->scale_y, 0x10000);
}

// The other actor's depth adds to the zoom: 1.0 + 1.0 = 2.0, which halves its distance and its
// scale. The shift is added after that, unscaled: 160 + 40 / 2 + 3 = 183 and 120 + 40 / 2 - 2 =
// 138. The player ignores its depth and only moves by the shift.
TEST_F(Projection, DepthAppliesToEveryActorButThePlayer) {
  const u32 player = placed(1, fx(200), fx(120), 0x10000);
  const u32 other = placed(7, fx(200), fx(160), 0x10000);
  camera_shift_x = fx(3), camera_shift_y = fx(-2);
  camera_apply_projection(player);
  camera_apply_projection(other);
  EXPECT_EQ(actor_at(player)->x, fx(203));
  EXPECT_EQ(actor_at(player)->scale_x, 0x10000);
  EXPECT_EQ(actor_at(other)->x, fx(183));
  EXPECT_EQ(actor_at(other)->y, fx(138));
  EXPECT_EQ(actor_at(other)->drawn_y, fx(138));
  EXPECT_EQ(actor_at(other)->scale_x, 0x8000);
  EXPECT_EQ(actor_at(other)->scale_y, 0x8000);
}

TEST_F(Projection, NegativeZoomMirrorsThroughTheCentre) {
  camera_zoom = -0x10000;
  const u32 a = placed(7, fx(170), fx(100));
  camera_project_actor(a);
  EXPECT_EQ(actor_at(a)->x, fx(150));
  EXPECT_EQ(actor_at(a)->y, fx(140));
  EXPECT_EQ(actor_at(a)->scale_x, -0x10000);
  // A zoom near 0 pushes 4,096 times farther out, without dividing.
  camera_zoom = 0;
  const u32 b = placed(7, fx(161), fx(120));
  camera_project_actor(b);
  EXPECT_EQ(actor_at(b)->x, fx(160 + 4096));
}

TEST_F(Projection, Unproject) {
  for (const i32 t : {0, 1, 15, 16, 0x10000, 0x20000, -16, -1, INT_MIN, INT_MAX}) {
    EXPECT_EQ(camera_unproject_x(fx(160), t), fx(160)) << t;
    EXPECT_EQ(camera_unproject_y(fx(120), t), fx(120)) << t;
  }
  // Zoom 1.0: the distance truncated toward zero to 1/256 px.
  EXPECT_EQ(camera_unproject_x(fx(170) + 0x1FF, 0x10000), fx(170) + 0x100);
  // Left of the centre the result goes to -0x100, where rounding down as the projection does would
  // give -0x200. The two functions therefore differ in rounding on this side.
  EXPECT_EQ(camera_unproject_x(fx(150) - 0x1FF, 0x10000), fx(150) - 0x100);
  // t 0..15 and 16..31 agree.
  for (i32 t = 0; t < 32; ++t) EXPECT_EQ(camera_unproject_x(fx(161), t), fx(160) + (fx(1) << 12)) << t;
  // A divisor of -1 with the distance at INT_MIN wraps instead of trapping.
  projection_centre_x = 0;
  // With the centre at 0 the distance is the argument itself; 0x08000000 * 16 is 0x80000000, the
  // bit pattern of INT_MIN, and -16 / 16 is the divisor -1.
  EXPECT_EQ(camera_unproject_x(0x08000000, -16), 0);
}

}  // namespace
}  // namespace collision_test
