// Damaged level and sprite data: the decided answers.
#include <gtest/gtest.h>

#include "game/collision/bounce.h"
#include "game/collision/map_move.h"
#include "game/movement/movement.h"
#include "movement_fixture.h"

namespace movement_test {
namespace {

using Hostile = MovementTest;

// A level may hold attribute numbers beyond the table. Every lookup must answer 0 for them and
// movement must go on as over an empty tile, here with class 6 for an open move to the right.
TEST_F(Hostile, AttributesPastTheTableReadAsNothing) {
  for (const u16 attribute : {u16{126}, u16{0xFFFF}}) {
    world().cell(3, 3, 0, attribute);
    EXPECT_EQ(map_point_solid(fx(100), fx(100)), 0u) << attribute;
    EXPECT_EQ(map_point_attr_solid(fx(100), fx(100)), 0u) << attribute;
    EXPECT_EQ(level_tile_flags_at(fx(100), fx(100)), 0u) << attribute;
    const u32 a = world().actor(100, 100, {world().frame({-8, -16, 8, 0})}, kMoveTestX | kMoveTestY);
    at(a)->ground_distance = 1;
    tile_probe_solid_at(a, fx(100), fx(100));
    EXPECT_EQ(ground_ahead_hit, 0u);
    map_move_horizontal(a, fx(2));
    EXPECT_EQ(actor_contact_class(a), 6u) << attribute << ": open ground";
  }
}

// The actor's right edge goes from 126 to 130 px, into the wall's column, but its box top at 60 px
// lies above the wall. Only a profile that lowers the top point can make it hit, which gives class
// 2.
TEST_F(Hostile, TopProfiles) {
  world().cell(4, 2, 0, 2);
  world().entry(2, 0x00800000u, 0, 0, 0, 0);  // a wall from 128 px, rows 64 .. 95 only
  struct row {
    const char* name;
    i32 count;
    std::vector<u8> heights;
    u32 expect;
  };
  // Box top at y - 40 (row 1, open); a profile column of height 9 at base -40 puts the top point
  // 8 px lower, in the wall's row.
  const row rows[] = {
      {"count 0: no profile", 0, {9}, 6},
      {"count -1: no profile", -1, {9}, 6},
      {"one column", 1, {33}, 2},
  };
  for (const row& c : rows) {
    tov_test::profile_spec p{-8, -40, c.count, c.heights};
    const u32 a = world().actor(118, 100, {world().frame({-8, -40, 8, 0}, {}, &p)}, kMoveTestX);
    at(a)->ground_distance = 1;
    map_move_horizontal(a, fx(4));
    EXPECT_EQ(actor_contact_class(a), c.expect) << c.name;
  }
  tov_test::profile_spec p{-8, -40, 0x7FFFFFFF, {9}};
  const u32 a = world().actor(118, 100, {world().frame({-8, -40, 8, 0}, {}, &p)}, kMoveTestX);
  at(a)->ground_distance = 1;
  // The huge count ends the process with code 10; the death test runs the call in a child process,
  // so the test program itself goes on.
  EXPECT_EXIT(map_move_horizontal(a, fx(4)), testing::ExitedWithCode(10),
              "top profile .* outside guest memory");
}

TEST_F(Hostile, NoFrameSkipsOnlyTheMapTests) {
  world().cell(4, 3, 0, kSolid);
  world().entry(kSolid, 0x80800000u, 0, 0, 0, 0);
  const u32 a = world().actor(118, 100, {world().frame({-8, -16, 8, 0})}, kMoveTestX | kMoveTestY);
  at(a)->frame = -1;
  // Starts on the ground, so the following has a reason to run and can report that the ground is
  // gone.
  at(a)->ground_distance = 0;
  map_move_horizontal(a, fx(4));
  // A wall test would have stopped the actor at 120 px.
  EXPECT_EQ(at(a)->x, fx(122));
  EXPECT_EQ(actor_contact_class(a), 0u);
  EXPECT_NE(at(a)->flags2 & kMoveLeftGround, 0u) << "the ground following still ran";
  map_move_vertical(a, -fx(4));
  EXPECT_EQ(at(a)->y, fx(96));
  EXPECT_EQ(actor_contact_class(a), 0u);
}

}  // namespace
}  // namespace movement_test
