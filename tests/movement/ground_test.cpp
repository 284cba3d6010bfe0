// The swept landing, the ground follower, the push-out table, the nudge and the head room.
#include <gtest/gtest.h>

#include "game/actors/map.h"
#include "game/collision/placed_frame.h"
#include "game/movement/movement.h"
#include "movement_fixture.h"

namespace movement_test {
namespace {

using Ground = MovementTest;

// The sweep runs from prev_y to y in 8 px steps and shortens the last one to end exactly on y:
// from 100 to 120 it tests 108, 116 and 120. A landing ends it early and leaves y at the tested
// height.
TEST_F(Ground, SweptLandingTestsEvery8PxAndStopsAtTheFirstLanding) {
  const u32 a = player(100, 120);
  at(a)->prev_y = fx(100);
  answer("actor_land_on_ground", 0);
  EXPECT_EQ(player_step_to_ground(world().level(), a), 0u);
  std::vector<i32> ys;
  for (const call& c : calls_of("actor_land_on_ground")) ys.push_back(static_cast<i32>(c.args[0]));
  EXPECT_EQ(ys, (std::vector<i32>{fx(108), fx(116), fx(120)}));
  EXPECT_EQ(at(a)->y, fx(120));

  calls().clear();
  // The double hands the tested y to this answer, so it can land at one chosen height.
  answers()["actor_land_on_ground"] = [](const std::vector<u32>& y) { return y[0] == fx(116) ? 1u : 0u; };
  at(a)->y = fx(120);
  EXPECT_EQ(player_step_to_ground(world().level(), a), 1u);
  EXPECT_EQ(count_of("actor_land_on_ground"), 2u);
  EXPECT_EQ(at(a)->y, fx(116)) << "the height it landed at";

  calls().clear();
  at(a)->prev_y = at(a)->y = fx(50);
  player_step_to_ground(world().level(), a);
  EXPECT_EQ(count_of("actor_land_on_ground"), 1u) << "no motion: one test";
  calls().clear();
  // 70 to 50 gives 62, 54 and 50: the same steps with the sign turned.
  at(a)->prev_y = fx(70), at(a)->y = fx(50);
  player_step_to_ground(world().level(), a);
  ASSERT_EQ(count_of("actor_land_on_ground"), 3u);
  EXPECT_EQ(static_cast<i32>(calls_of("actor_land_on_ground")[0].args[0]), fx(62)) << "rising: upwards";
}

// The distance here is 2^32 - 1 units, which does not fit in an i32. At 2^19 units (8 px) a step
// that makes 8191 full steps and a shorter last one, 8192 tests in all, and the sweep must neither
// wrap nor run past INT32_MAX.
TEST_F(Ground, SweepAcrossTheWholeRangeEnds) {
  const u32 a = player(100, 120);
  at(a)->prev_y = INT32_MIN, at(a)->y = INT32_MAX;
  answer("actor_land_on_ground", 0);
  player_step_to_ground(world().level(), a);
  EXPECT_EQ(count_of("actor_land_on_ground"), 8192u);
  EXPECT_EQ(at(a)->y, INT32_MAX);
}

// Runs through all sixteen combinations of solid corners. The mask gives each corner a hex digit:
// 1 top left, 16 top right, 256 bottom left, 4096 bottom right.
TEST_F(Ground, PushOutTable) {
  // Box corners: x0 90 (cell 2), x1 110 (cell 3), y0 80 (row 2), y1 100 (row 3).
  const u32 a = player(100, 100, {-10, -20, 10, 0});
  placed_frame f{};
  ASSERT_EQ(placed_frame_build(a, &f), 1u);
  // The mask 0x1FFFFF keeps the position within a 32 px cell. x0 = 90 is 26 px in, so 6 px right
  // reaches 96; x1 = 110 is 14 px in, so 15 px left reaches 95, in the cell before.
  const i32 right = fx(32) - (f.box_x0 & 0x1FFFFF), left = -((f.box_x1 & 0x1FFFFF) + fx(1));
  // In the same way y0 = 80 needs 16 px down to reach 96, and y1 = 100 needs 5 px up to reach 95.
  const i32 down = fx(32) - (f.box_y0 & 0x1FFFFF), up = -((f.box_y1 & 0x1FFFFF) + fx(1));
  struct row {
    u32 mask;
    i32 dx, dy;
  };
  // Two solid corners on one side push straight away from it, as 17 (the top) goes down and 4352
  // (the bottom) goes up. With all four solid there is no way out: nothing moves and a message is
  // printed.
  const row rows[] = {
      {0, 0, 0},       {1, right, 0},      {16, left, 0},      {17, 0, down},
      {256, right, 0}, {257, right, 0},    {272, right, down}, {273, right, down},
      {4096, left, 0}, {4097, left, down}, {4112, left, 0},    {4113, left, down},
      {4352, 0, up},   {4353, right, up},  {4368, left, up},   {4369, 0, 0},
  };
  answer("actor_land_on_ground", 0);  // the floor snaps fall back
  for (const row& c : rows) {
    calls().clear();
    world().cell(2, 2, 0, (c.mask & 1) ? kSolid : kEmpty);
    world().cell(3, 2, 0, (c.mask & 16) ? kSolid : kEmpty);
    world().cell(2, 3, 0, (c.mask & 256) ? kSolid : kEmpty);
    world().cell(3, 3, 0, (c.mask & 4096) ? kSolid : kEmpty);
    // The player is put back for each row, since the one before may have pushed it.
    at(a)->x = at(a)->prev_x = fx(100), at(a)->y = at(a)->prev_y = fx(100);
    player_push_out(a);
    EXPECT_EQ(at(a)->x - fx(100), c.dx) << "mask " << c.mask;
    EXPECT_EQ(at(a)->y - fx(100), c.dy) << "mask " << c.mask;
    EXPECT_EQ(count_of("app_debug_printf"), c.mask == 4369 ? 1u : 0u) << "mask " << c.mask;
  }
  // The log is cleared at the start of each row, so this finds the message only because 4369 is
  // the last row.
  ASSERT_EQ(calls_of("app_debug_printf").size(), 1u);
  EXPECT_EQ(calls_of("app_debug_printf")[0].args[0], push_out_message);
}

// Both bottom corners are solid, mask 4352, which would push the player 5 px up if the landing
// failed. A landing that succeeds must leave y to the landing routine.
TEST_F(Ground, FloorSnapLandsFirst) {
  const u32 a = player(100, 100, {-10, -20, 10, 0});
  world().cell(2, 3, 0, kSolid), world().cell(3, 3, 0, kSolid);
  answer("actor_land_on_ground", 1);
  player_push_out(a);
  EXPECT_EQ(at(a)->y, fx(100)) << "the landing settled it: no fallback";
}

// A landed player without horizontal speed is given 2 px a frame towards lower ground beside it,
// with the left side winning when both qualify.
TEST_F(Ground, EdgeNudgePrefersTheLeft) {
  world().shape(1, std::vector<u8>(32, 10));  // surface 5 px below y = 100
  // x = 132 is 4 px past the border between cells 3 and 4, so the two cells can offer ground to
  // the left and right separately.
  const u32 a = player(132, 100);
  struct row {
    const char* name;
    bool left, right;
    u32 landed;
    i32 vx0, expect;
  };
  const row rows[] = {
      {"both: left", true, true, 1, 0, -fx(2)}, {"right only", false, true, 1, 0, fx(2)},
      {"neither", false, false, 1, 0, 0},       {"not landed", true, true, 0, 0, 0},
      {"moving", true, true, 1, 5, 5},
  };
  for (const row& c : rows) {
    world().cell(3, 3, c.left ? 1 : 0, kEmpty);
    world().cell(4, 3, c.right ? 1 : 0, kEmpty);
    player_landed = c.landed;
    at(a)->vx = c.vx0, at(a)->ax = 0;
    player_edge_nudge(a);
    EXPECT_EQ(at(a)->vx, c.expect) << c.name;
  }
}

// Solid tiles in cells 5, 6 and 7 each block by themselves, while 4 and 8 lie outside the tested
// points and must not.
TEST_F(Ground, HeadroomIsTested16PxInsideTheBox) {
  // Box 160 .. 240 px: points x0 + 16 = 176 (cell 5), x1 - 16 = 224 (cell 7), x = 200 (cell 6),
  // 48 px above y = 150 (row 3).
  const u32 a = player(200, 150, {-40, -20, 40, 0});
  placed_frame f{};
  ASSERT_EQ(placed_frame_build(a, &f), 1u);
  ASSERT_EQ(f.box_x0 + fx(16), fx(176));
  struct row {
    u32 cell;
    u32 blocked;
  };
  for (const row& c : {row{5, 1}, row{6, 1}, row{7, 1}, row{4, 0}, row{8, 0}}) {
    // Rewrites the whole stretch, so exactly one cell is solid in each case.
    for (u32 x = 3; x < 10; ++x) world().cell(x, 3, 0, x == c.cell ? kSolid : kEmpty);
    EXPECT_EQ(player_headroom_blocked(a), c.blocked) << "cell " << c.cell;
  }
  // The last case left only cell 8 solid, which does not block, so the 1 below comes from the lack
  // of a frame.
  at(a)->frame = -1;
  EXPECT_EQ(player_headroom_blocked(a), 1u) << "no frame: blocked";
}

TEST_F(Ground, FollowLandingSetsTheSoundAndEndsTheBounces) {
  const u32 a = player(100, 100, {-8, -16, 8, 4});
  at(a)->prev_y = fx(100);
  player_ground_offset = fx(16);  // last frame's bottom 16 px below: w starts at 16 px, n = 4 px
  player_bounce_count = 2;
  player_pending_sound = -1;
  // Accepts only the 4 px offset, so the follower has to go on past its first try at 10 px.
  answers()["actor_snap_to_ground_offset"] = [](const std::vector<u32>& w) {
    return static_cast<i32>(w[0]) == fx(4) ? 1u : 0u;
  };
  answer("actor_land_on_ground", 0);
  EXPECT_EQ(player_follow_ground(a), 1u);
  std::vector<i32> ws;
  for (const call& c : calls_of("actor_snap_to_ground_offset")) ws.push_back(static_cast<i32>(c.args[0]));
  // The offset goes from 16 px towards 4 px in steps of 6: 10, then 4.
  EXPECT_EQ(ws, (std::vector<i32>{fx(10), fx(4)}));
  EXPECT_EQ(player_ground_offset, fx(4));
  // The scripted snap does not run the real routine, so these 4 px were added by the follower
  // itself.
  EXPECT_EQ(at(a)->y, fx(104));
  EXPECT_EQ(count_of("actor_land_on_ground"), 1u) << "not rising: the swept landing follows";
  EXPECT_EQ(player_pending_sound, 129);
  EXPECT_EQ(player_bounce_count, 0u);

  calls().clear();
  player_bounce_count = 2;
  // With each offset refused the follower reports no ground, and the bounce count must survive.
  answer("actor_snap_to_ground_offset", 0);
  EXPECT_EQ(player_follow_ground(a), 0u);
  EXPECT_EQ(player_bounce_count, 2u) << "no ground: nothing reset";
}

}  // namespace
}  // namespace movement_test
