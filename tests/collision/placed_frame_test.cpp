// Placed frames, quarter turns, parent chains and turned quads.
#include "game/collision/placed_frame.h"

#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "game/actors/actor.h"

namespace collision_test {
namespace {

using Placed = CollisionTest;

// Only the x edges decide. The second row has no width (5..5) and the third has its y edges
// reversed (10 down to 0), yet both place a frame; the first, 5..4, does not.
TEST_F(Placed, FrameNeedsItsRightEdgeAtOrRightOfItsLeft) {
  struct row {
    box_px box;
    u32 result;
  };
  for (const row& c : {row{{5, 0, 4, 10}, 0}, row{{5, 0, 5, 10}, 1}, row{{5, 10, 9, 0}, 1}}) {
    const u32 f = world().frame(c.box);
    const u32 a = world().actor(100, 50, {f});
    placed_frame p{};
    // A mark in the output: it can only survive if the failing row returns before any box edge is
    // written.
    p.box_x0 = 77;
    EXPECT_EQ(placed_frame_build(a, &p), c.result) << c.box.x0 << ".." << c.box.x1;
    EXPECT_EQ(p.frame, f);
    if (c.result == 0) EXPECT_EQ(p.box_x0, 77) << "nothing but the frame is written";
  }
  // No frame at all: the frame word is still written.
  const u32 none = world().actor(0, 0, {world().frame({0, 0, 1, 1})});
  // With anim at -1 the lookup yields no frame, so the 99 put in p.frame below must come back as
  // 0. A caller that reuses a placed_frame therefore never sees the frame of an earlier actor
  // here.
  actor_at(none)->anim = -1;
  placed_frame p{};
  p.frame = 99;
  EXPECT_EQ(placed_frame_build(none, &p), 0u);
  EXPECT_EQ(p.frame, 0u);
}

// A frame word naming no record in guest memory places no frame, whoever set it.
TEST_F(Placed, AFrameWordNamingNothingPlacesNoFrame) {
  constexpr u32 kNowhere = 0x70000000;
  // The case proves nothing if this address lies inside guest memory, so that is checked first.
  ASSERT_FALSE(guest_span_ok(kNowhere, 4));
  const u32 a = world().actor(0, 0, {kNowhere});
  placed_frame p{};
  p.box_x0 = 77;
  EXPECT_EQ(placed_frame_build(a, &p), 0u);
  EXPECT_EQ(p.frame, 0u);
  // The bad word is set by hand this time, because placed_frame_rotate can be called on a record
  // that placed_frame_build did not fill and has to check the word itself.
  p.frame = kNowhere;
  EXPECT_EQ(placed_frame_rotate(&p), 0u);
  EXPECT_EQ(p.box_x0, 77);
}

// A full circle is 0x1000000 and a quarter 0x400000, so rounding changes over at odd multiples of
// 0x200000: 0x1FFFFF goes down to 0, while 0xFFE00000, which is -0x200000, goes up to 0. A quarter
// turn takes (x, y) to (-y, x): x -8..4 and y 20..30 become x -30..-20 and y -8..4. The edges are
// sorted again after the turn, so x0 stays the smaller one.
TEST_F(Placed, AngleRoundsToTheNearestQuarter) {
  const u32 f = world().frame({-8, 20, 4, 30});
  struct row {
    u32 angle, quadrant;
    box_px expect;  // world box in px, actor at (0, 0)
  };
  for (const row& c : {row{0x3FFFFF, 0x400000, {-30, -8, -20, 4}}, row{0x1FFFFF, 0, {-8, 20, 4, 30}},
                       row{0xFFE00000, 0, {-8, 20, 4, 30}}, row{0x800000, 0x800000, {-4, -30, 8, -20}},
                       row{0xC00000, 0xC00000, {20, -4, 30, 8}}, row{0x1000000, 0, {-8, 20, 4, 30}}}) {
    const u32 a = world().actor(0, 0, {f});
    actor_at(a)->angle = static_cast<i32>(c.angle);
    placed_frame p{};
    ASSERT_EQ(placed_frame_build(a, &p), 1u);
    EXPECT_EQ(p.quadrant, c.quadrant) << std::hex << c.angle;
    EXPECT_EQ(p.box_x0, fx(c.expect.x0)) << std::hex << c.angle;
    EXPECT_EQ(p.box_y0, fx(c.expect.y0)) << std::hex << c.angle;
    EXPECT_EQ(p.box_x1, fx(c.expect.x1)) << std::hex << c.angle;
    EXPECT_EQ(p.box_y1, fx(c.expect.y1)) << std::hex << c.angle;
  }
}

// A flip negates both edges and swaps them: x -8..4 becomes -4..8, and y 20..30 becomes -30..-20.
TEST_F(Placed, FlipsMirrorTheBoxBeforeTheTurn) {
  const u32 a = world().actor(0, 0, {world().frame({-8, 20, 4, 30})}, kActorFlipX);
  placed_frame p{};
  ASSERT_EQ(placed_frame_build(a, &p), 1u);
  EXPECT_EQ(p.flip_x, 1u);
  EXPECT_EQ(p.flip_y, 0u);
  EXPECT_EQ(p.box_x0, fx(-4));
  EXPECT_EQ(p.box_x1, fx(8));
  // This replaces the flags, so the x flip is gone and only the y flip acts in the second build.
  actor_at(a)->flags = kActorFlipY;
  ASSERT_EQ(placed_frame_build(a, &p), 1u);
  EXPECT_EQ(p.box_y0, fx(-30));
  EXPECT_EQ(p.box_y1, fx(-20));
}

// The x positions along the chain add up to 10 + 100 + 1000 = 1110 and the y positions to 0 + 50 +
// 0. The parent's flip and both ancestors' angles must leave no trace in the child.
TEST_F(Placed, AncestorsAddTheirPositionsOnly) {
  const u32 f = world().frame({0, 0, 1, 1});
  const u32 grand = world().actor(1000, 0, {f});
  const u32 parent = world().actor(100, 50, {f}, kActorFlipX);
  const u32 child = world().actor(10, 0, {f});
  actor_at(parent)->parent = grand, actor_at(child)->parent = parent;
  actor_at(parent)->angle = 0x400000, actor_at(grand)->angle = 0x123456;
  placed_frame p{};
  ASSERT_EQ(placed_frame_build(child, &p), 1u);
  EXPECT_EQ(p.world_x, fx(1110));
  EXPECT_EQ(p.world_y, fx(50));
  EXPECT_EQ(p.box_x0, fx(1110));
  EXPECT_EQ(p.flip_x, 0u);
}

TEST_F(Placed, RotateWithoutFrameTouchesNothing) {
  placed_frame p{};
  p.box_x0 = 5;
  // Not a whole quarter, so rounding it would show as a changed value.
  p.quadrant = 0x3FFFFF;
  EXPECT_EQ(placed_frame_rotate(&p), 0u);
  EXPECT_EQ(p.box_x0, 5);
  EXPECT_EQ(p.quadrant, 0x3FFFFFu);
}

// The angle 64 << 16 is 0x400000, a quarter turn, and the scales are 2.0 across and 0.5 down.
// Scaling must come first: turning (-1, -2) first gives (2, -1), which would then scale to (4,
// -0.5) instead of ending at (1, -2).
TEST_F(Placed, TransformScalesThenTurnsAboutTheCentre) {
  collision_quad q{};
  q.in[0] = {fx(-1), fx(-2)};
  q.in[1] = {fx(3), fx(-2)};
  q.in[2] = {fx(3), fx(4)};
  q.in[3] = {fx(-1), fx(4)};
  collision_transform_quad(&q, fx(500), fx(600), fx(10), fx(20), 64 << 16, 0x20000, 0x8000);
  // Scaled to (-2, -1), then turned a quarter: (1, -2) about the centre.
  EXPECT_EQ(q.out[0].x, fx(10 + 1));
  EXPECT_EQ(q.out[0].y, fx(20 - 2));
  // The input corners are the unscaled box moved to the world position.
  EXPECT_EQ(q.in[0].x, fx(499));
  EXPECT_EQ(q.in[2].y, fx(604));
}

// Corners of each quad are tried against the other, so containment counts in both directions and a
// shared corner counts as inside. The cross shares area but has no corner inside either box, and
// its answer is 0.
TEST_F(Placed, QuadsOverlapOnlyByACornerInside) {
  const auto box = [](i32 x0, i32 y0, i32 x1, i32 y1) {
    collision_quad q{};
    q.in[0] = {fx(x0), fx(y0)}, q.in[1] = {fx(x1), fx(y0)}, q.in[2] = {fx(x1), fx(y1)},
    q.in[3] = {fx(x0), fx(y1)};
    // Both corner sets are filled alike, so the boxes mean the same in world and in turned
    // coordinates.
    for (int i = 0; i < 4; ++i) q.out[i] = q.in[i];
    return q;
  };
  struct row {
    collision_quad a, b;
    u32 result;
  };
  const row rows[] = {
      {box(0, 0, 10, 10), box(5, 5, 20, 20), 1},    // corner inside
      {box(0, 0, 10, 10), box(10, 10, 20, 20), 1},  // shared corner
      {box(0, 0, 10, 10), box(11, 0, 20, 10), 0},   // apart
      {box(0, 4, 30, 6), box(14, -10, 16, 20), 0},  // a cross: no corner inside
      {box(0, 0, 30, 30), box(10, 10, 12, 12), 1},  // b inside a
      {box(10, 10, 12, 12), box(0, 0, 30, 30), 1},  // a inside b
  };
  for (const row& r : rows) EXPECT_EQ(collision_quad_overlap(&r.a, &r.b), r.result);
}

TEST_F(Placed, FrameQuadFailsWithoutAFrame) {
  const u32 a = world().actor(0, 0, {world().frame({4, 0, 2, 8})});
  collision_quad q{};
  EXPECT_EQ(collision_frame_quad(a, 0, 0, 0, &q), 0u) << "x1 < x0";
  actor_at(a)->frame = -1;
  EXPECT_EQ(collision_frame_quad(a, 0, 0, 0, &q), 0u);
  const u32 b = world().actor(7, 8, {world().frame({-2, -8, 6, -4})}, kActorFlipX);
  // The flip turns x -2..6 into -6..2. The input corners are placed at the actor, (7, 8), and the
  // output corners about the centre passed in, (1, 2), so the same left edge reads 1 in one set
  // and -5 in the other.
  ASSERT_EQ(collision_frame_quad(b, fx(1), fx(2), 0, &q), 1u);
  EXPECT_EQ(q.in[0].x, fx(7 - 6));
  EXPECT_EQ(q.in[2].x, fx(7 + 2));
  EXPECT_EQ(q.out[0].x, fx(1 - 6));
  EXPECT_EQ(q.out[0].y, fx(2 - 8));
}

}  // namespace
}  // namespace collision_test
