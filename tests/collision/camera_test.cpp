// Camera shake, culling, keep-in-view and the squeeze.
#include "game/collision/camera.h"

#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/collision/contact_words.h"
#include "game/collision/tile_map.h"
#include "game/player/player.h"

namespace collision_test {
namespace {

// The shared frame spans 10 px to either side of an actor's x and reaches 20 px up from its y. An
// actor at (x, y) therefore has its edges at x - 10, x + 10, y - 20 and y, and the numbers in the
// tests follow from that.
class Camera : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    frame_ = world().frame({-10, -20, 10, 0});
  }
  u32 frame_ = 0;
};

TEST_F(Camera, LockOffChangesNothing) {
  const u32 a = world().actor(5, 5, {frame_});
  // At (5, 5) the left edge is at -5 px and the top at -15 px, outside a view that starts at 0, so
  // an active lock would have moved the actor.
  camera_keep_in_view_x(a, kCallback);
  camera_keep_in_view_y(a, kCallback);
  EXPECT_EQ(actor_at(a)->x, fx(5));
  EXPECT_EQ(actor_at(a)->y, fx(5));
  for (u32 w = 0; w < 4; ++w) EXPECT_EQ(contact_word(actor_at(a), w), 0);
  EXPECT_TRUE(calls().callback.empty());
}

TEST_F(Camera, RightEdgeAt304PixelsMovesOne) {
  camera_scroll_lock_x = 1;
  camera_position_x = fx(100);
  const u32 a = world().actor(100 + 294, 50, {frame_});  // right edge at 304 px
  camera_keep_in_view_x(a, kCallback);
  // The right edge lands at 303 px in the view, so x is 303 - 10 = 293 px past the camera.
  EXPECT_EQ(actor_at(a)->x, fx(100 + 293));
  EXPECT_EQ(contact_word(actor_at(a), kContactRight), fx(100 + 303));
  EXPECT_EQ(probe_hit, 1u);
  EXPECT_EQ(calls().callback.size(), 1u);

  // The first call left the hit flag at 1, so it is cleared before checking that an edge one
  // fixed-point unit short of 304 px is left alone.
  probe_hit = 0;
  const u32 b = world().actor_fixed(fx(100 + 294) - 1, fx(50), {frame_});
  camera_keep_in_view_x(b, kCallback);
  EXPECT_EQ(actor_at(b)->x, fx(100 + 294) - 1);
  EXPECT_EQ(probe_hit, 0u);

  // Left edge 10 px in: placed at 17 px.
  const u32 c = world().actor(100 + 20, 50, {frame_});
  camera_keep_in_view_x(c, 0);
  EXPECT_EQ(actor_at(c)->x, fx(100 + 27));
  EXPECT_EQ(contact_word(actor_at(c), kContactLeft), fx(117));
}

TEST_F(Camera, ViewEdgeSqueezeKillsOnlyThePlayer) {
  camera_scroll_lock_x = 1;
  const u32 a = world().actor(300, 50, {frame_});
  set_contact_word(actor_at(a), kContactLeft, fx(5));
  camera_keep_in_view_x(a, 0);
  // The right edge at 310 px is pushed back while a left contact is already stored, which makes a
  // squeeze, yet an actor that is not the player survives it.
  EXPECT_EQ(calls().deaths, 0u);
  player_actor = a;
  // The first call moved the actor off the edge, so x is put back to give the second call the same
  // squeeze. The left contact word is not set again.
  actor_at(a)->x = fx(300);
  camera_keep_in_view_x(a, 0);
  EXPECT_EQ(calls().deaths, 1u);
}

TEST_F(Camera, VerticalEdges) {
  camera_scroll_lock_y = 1;
  camera_position_y = fx(0);
  const u32 a = world().actor(50, 10, {frame_});  // top at -10
  camera_keep_in_view_y(a, kCallback);
  EXPECT_EQ(actor_at(a)->y, fx(20));
  EXPECT_EQ(contact_word(actor_at(a), kContactCeiling), 0) << "camera y 0: the line is 0";
  // The bottom line pushes further down by the excess less one unit.
  const u32 b = world().actor(50, 245, {frame_});
  camera_keep_in_view_y(b, 0);
  // The bottom edge is the actor's y, so 245 px is 5 px past the line at 240 px.
  EXPECT_EQ(actor_at(b)->y, fx(245) + fx(5) - 1);
  EXPECT_EQ(contact_word(actor_at(b), kContactFloor), fx(240));
  const u32 c = world().actor(50, 240, {frame_});
  camera_keep_in_view_y(c, 0);
  // With no excess, the same sum gives 240 px + 0 - 1 unit, so an actor exactly on the line moves
  // up by one unit.
  EXPECT_EQ(actor_at(c)->y, fx(240) - 1);
}

TEST_F(Camera, CullKeepsAtTheMarginsAndDespawnsOneUnitOut) {
  camera_position_x = fx(1000), camera_position_y = fx(500);
  const i32 m = fx(192);
  struct row {
    i32 x, y;
    u32 gone;
  };
  // The first two rows sit exactly on the margins: x 1000 - 192 = 808 px, then x 1320 + 192 = 1512
  // px with y 740 + 192 = 932 px. The other three lie one unit past the left, bottom and top
  // margins.
  for (const row& c :
       {row{fx(1000) - m, fx(500), 0}, row{fx(1320) + m, fx(740) + m, 0}, row{fx(1000) - m - 1, fx(500), 1},
        row{fx(1000), fx(740) + m + 1, 1}, row{fx(1000), fx(500) - m - 1, 1}}) {
    const u32 a = world().actor_fixed(c.x, c.y, {frame_});
    EXPECT_EQ(camera_cull_actor(a), c.gone) << std::hex << c.x << "," << c.y;
    EXPECT_EQ((actor_at(a)->flags & kActorRemoved) != 0, c.gone != 0);
  }
  // In the middle of the view nothing but the removed flag can make the answer 1.
  const u32 removed = world().actor_fixed(fx(1000), fx(500), {frame_});
  actor_at(removed)->flags |= kActorRemoved;
  EXPECT_EQ(camera_cull_actor(removed), 1u);
}

TEST_F(Camera, ShakeIsAppliedClampedAndRemoved) {
  camera_position_x = fx(-5), camera_position_y = fx(400);
  camera_shake_x = fx(2), camera_shake_y = fx(0);
  camera_apply_shake();
  // -5 + 2 gives -3 px, which is clamped to 0. The unshaken copy keeps the -5, so removing the
  // shake also undoes the clamp.
  EXPECT_EQ(camera_position_x, 0);
  EXPECT_EQ(camera_position_y, fx(512 - 241));
  EXPECT_EQ(camera_unshaken_x, fx(-5));
  camera_remove_shake();
  EXPECT_EQ(camera_position_x, fx(-5));
  EXPECT_EQ(camera_position_y, fx(400));
  EXPECT_EQ(camera_shake_x, 0);
}

// A map no wider than the screen keeps the camera at 0 (raised and then clamped it would end
// before the map's edge); the other axis is clamped as ever.
TEST_F(Camera, AMapNoWiderThanTheScreenKeepsTheCameraAtZero) {
  for (const i32 width : {256, 319, 320}) {
    wr32(world().map() + 4, static_cast<u32>(fx(width)));
    // The position is set again on each pass because applying the shake writes the clamped value
    // back into it.
    camera_position_x = fx(10), camera_position_y = fx(10);
    camera_apply_shake();
    EXPECT_EQ(camera_position_x, 0) << width;
    EXPECT_EQ(camera_position_y, fx(10)) << width;
  }
  wr32(world().map() + 4, static_cast<u32>(fx(321)));
  camera_position_x = fx(10);
  camera_apply_shake();
  // One pixel more than the screen's width still leaves no room to scroll, so 10 px is again
  // brought down to 0.
  EXPECT_EQ(camera_position_x, 0);
}

}  // namespace
}  // namespace collision_test
