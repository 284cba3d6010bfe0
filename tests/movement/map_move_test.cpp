// The map-bound movers: speed steps, ground following, walls, classes and the rising head.
#include "game/collision/map_move.h"

#include <gtest/gtest.h>

#include "movement_fixture.h"

namespace movement_test {
namespace {

// kWall, kWall4 and kWall8 share the bit 0x00800000 that blocks; the 4 and 8 variants add
// 0x04000000 or 0x08000000. kClass4 and kClass8 carry only that second bit, so they change the
// contact class without being walls.
constexpr u16 kWall = 2, kWall4 = 3, kWall8 = 4, kClass4 = 6, kClass8 = 7;

class Movers : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    world().entry(kWall, 0x00800000u, 0, 0, 0, 0);
    world().entry(kWall4, 0x04800000u, 0, 0, 0, 0);
    world().entry(kWall8, 0x08800000u, 0, 0, 0, 0);
    world().entry(kClass4, 0x04000000u, 0, 0, 0, 0);
    world().entry(kClass8, 0x08000000u, 0, 0, 0, 0);
  }
  // A script actor with the 16 x 16 box, both map tests on, off the ground.
  u32 mover(i32 x, i32 y) {
    const u32 a = world().actor(x, y, {world().frame({-8, -16, 8, 0})}, kMoveTestX | kMoveTestY);
    at(a)->ground_distance = 1;
    return a;
  }
};

// The speed takes the acceleration first and is then held to 3 px either way: fx(3) + 5 returns to
// fx(3), while fx(1) + 7 stays below the limit and is kept. The position moves by the clamped
// speed.
TEST_F(Movers, StepsClampBothWays) {
  struct row {
    i32 v, accel, expect;
  };
  for (const row& c : {row{fx(3), 0, fx(3)}, row{fx(3), 5, fx(3)}, row{-fx(3), 0, -fx(3)},
                       row{-fx(3), -5, -fx(3)}, row{fx(1), 7, fx(1) + 7}}) {
    const u32 a = mover(300, 40);
    at(a)->flags = 0;
    at(a)->vx = at(a)->vy = c.v, at(a)->ax = at(a)->ay = c.accel;
    at(a)->vx_limit = at(a)->vy_limit = fx(3);
    map_move_step_x(a);
    map_move_step_y(a);
    EXPECT_EQ(at(a)->vx, c.expect);
    EXPECT_EQ(at(a)->vy, c.expect);
    EXPECT_EQ(at(a)->x, fx(300) + c.expect);
  }
}

// Moving right, the edge goes from 126 to 130 px, into cell 4, and the snap to x = 120 puts it on
// the border at 128. Moving left, it goes from 98 to 94 px, into cell 2, and x = 104 puts it on
// 96.
TEST_F(Movers, HorizontalContacts) {
  struct row {
    const char* name;
    i32 x0, dx;
    u32 cx;
    u16 wall, own;
    u32 flags2, preset;
    u32 expect_class;
    i32 expect_x;
  };
  const row rows[] = {
      {"blocked right: class 2, snapped", 118, 4, 4, kWall, 0, 0, 0, 2, 120},
      {"blocked left: class 1, snapped", 106, -4, 2, kWall, 0, 0, 0, 1, 104},
      {"right into a class-4 foot: nothing", 118, 4, 4, kWall4, 0, 0, 0, 0, 122},
      {"left into a class-8 foot: nothing", 106, -4, 2, kWall8, 0, 0, 0, 0, 102},
      {"0x2000: class without snapping", 118, 4, 4, kWall, 0, kMoveNoSnap, 0, 2, 122},
      {"a set class skips the map test", 118, 4, 4, kWall, 0, 0, 7, 7, 122},
      {"open: moved right", 118, 4, 4, 0, 0, 0, 0, 6, 122},
      {"open: moved left", 106, -4, 2, 0, 0, 0, 0, 5, 102},
      {"open but own class 4: nothing", 118, 4, 4, 0, kClass4, 0, 0, 0, 122},
      {"class 4 below the edge: 13", 118, 4, 4, kClass4, 0, 0, 0, 13, 122},
      {"class 8 below the edge: 14", 118, 4, 4, kClass8, 0, 0, 0, 14, 122},
  };
  for (const row& c : rows) {
    // Row 3 is rewritten for each case: the tile under test at cx, the actor's own tile in cell 3,
    // and empty tiles elsewhere.
    for (u32 x = 1; x < 6; ++x) world().cell(x, 3, 0, x == c.cx ? c.wall : x == 3 ? c.own : 0);
    const u32 a = mover(c.x0, 100);
    at(a)->flags2 = c.flags2;
    // The contact class lives in the top byte of flags, so 7 << 24 reads back as class 7.
    at(a)->flags |= c.preset << 24;
    map_move_horizontal(a, fx(c.dx));
    EXPECT_EQ(actor_contact_class(a), c.expect_class) << c.name;
    EXPECT_EQ(at(a)->x, fx(c.expect_x)) << c.name;
    EXPECT_EQ(at(a)->y, fx(100)) << c.name;
  }
}

// Standing in a class-4 or class-8 tile takes precedence over the wall ahead: the actor gets class
// 10 or 9 and is set on the surface at 105 px, and x runs on to 122 where the wall would have
// stopped it at 120. With kMoveNoSnap the class is still set but y stays at 110.
TEST_F(Movers, OwnClassTilesHoldTheActorOnTheirGround) {
  world().shape(1, std::vector<u8>(32, 10));  // at y = 110 the surface is 5 px up
  struct row {
    u16 own;
    u32 flags2, expect_class;
    i32 expect_y;
  };
  for (const row& c :
       {row{kClass4, 0, 10, 105}, row{kClass8, 0, 9, 105}, row{kClass4, kMoveNoSnap, 10, 110}}) {
    world().cell(3, 3, 1, c.own);
    world().cell(4, 3, 0, kWall);
    const u32 a = mover(118, 110);
    at(a)->flags2 = c.flags2;
    map_move_horizontal(a, fx(4));
    EXPECT_EQ(actor_contact_class(a), c.expect_class);
    EXPECT_EQ(at(a)->y, fx(c.expect_y));
    EXPECT_EQ(at(a)->x, fx(122)) << "no wall snap";
  }
}

// In this row a height h puts the surface at 95 + h px. Height 20 gives 115, a drop of 15 px that
// is followed; height 21 gives 116, a drop of 16 px, so the actor keeps its y and the distance is
// stored.
TEST_F(Movers, GroundStepsBelow16PxAreFollowed) {
  struct row {
    u8 height;
    i32 expect_y, expect_distance;
    bool left;
  };
  for (const row& c : {row{20, 115, 0, false}, row{21, 100, fx(16), true}}) {
    world().shape(1, std::vector<u8>(32, c.height));
    world().cell(3, 3, 1, 0);
    const u32 a = mover(100, 100);
    at(a)->flags = 0;
    // Zero means standing on the ground, which is what makes the move follow it.
    at(a)->ground_distance = 0;
    map_move_horizontal(a, fx(1));
    EXPECT_EQ(at(a)->y, fx(c.expect_y));
    EXPECT_EQ(at(a)->ground_distance, c.expect_distance);
    EXPECT_EQ((at(a)->flags2 & kMoveLeftGround) != 0, c.left);
  }
}

// Rising 4 px from 114 brings the head to 94 px, in row 2; snapping back to y = 114 leaves it at
// 98, 2 px under the tile's end at 96. The left side, x = 92, lies in cell 2, and class 3 needs a
// wall there at the trailing end and none at the leading end.
TEST_F(Movers, VerticalContacts) {
  struct row {
    const char* name;
    i32 y0, dy;
    u16 head_centre, head_side, foot_side;
    u32 flags2, expect_class;
    i32 expect_y;
  };
  // Head cells (3, 2) centre and (2, 2) left side; foot side (2, 3).
  const row rows[] = {
      {"rising head ends 2 px below the tile", 114, -4, kWall, 0, 0, 0, 31, 114},
      {"0x2000: no snap", 114, -4, kWall, 0, 0, kMoveNoSnap, 31, 110},
      {"class-4 tile never stops a head", 114, -4, kWall4, 0, 0, 0, 0, 110},
      {"class-8 tile never stops a head", 114, -4, kWall8, 0, 0, 0, 0, 110},
      {"rising past a wall's end: 3", 114, -4, 0, 0, kWall, 0, 3, 110},
      {"falling past a wall's end: 3", 106, 4, 0, kWall, 0, 0, 3, 110},
      {"falling beside a wall: nothing", 106, 4, 0, kWall, kWall, 0, 0, 110},
  };
  for (const row& c : rows) {
    world().cell(3, 2, 0, c.head_centre), world().cell(2, 2, 0, c.head_side),
        world().cell(2, 3, 0, c.foot_side);
    const u32 a = mover(100, c.y0);
    at(a)->flags2 = c.flags2;
    map_move_vertical(a, fx(c.dy));
    EXPECT_EQ(actor_contact_class(a), c.expect_class) << c.name;
    EXPECT_EQ(at(a)->y, fx(c.expect_y)) << c.name;
  }
}

// The surface is at the actor's feet, so even a move of 0 finds ground. Class 4 is plain ground,
// and the tile's own class turns it into 10 or 9. A class set earlier, as with preset 2, is not
// overwritten.
TEST_F(Movers, StandingSetsTheGroundClassOverNothingOnly) {
  world().shape(1, std::vector<u8>(32, 5));  // surface at y = 100
  struct row {
    u16 own;
    u32 preset, expect;
  };
  for (const row& c : {row{0, 0, 4}, row{kClass4, 0, 10}, row{kClass8, 0, 9}, row{0, 2, 2}}) {
    world().cell(3, 3, 1, c.own);
    const u32 a = mover(100, 100);
    at(a)->flags |= c.preset << 24;
    map_move_vertical(a, 0);
    EXPECT_EQ(actor_contact_class(a), c.expect);
    EXPECT_NE(at(a)->flags2 & kMoveFootClear, 0u) << "nothing 16 px either side";
  }
}

// Without the hot spot the head would be at 146 - 4 - 16 = 126 px, in row 3, and would miss the
// wall in row 2. The contact therefore proves that the test uses the moved point.
TEST_F(Movers, AHotSpotMovesTheTestPointOnly) {
  const u32 f = world().actors().frame({{{0, fx(-32)}}});  // hot spot 0: 32 px up
  // The frame was made from its hot spot, so the box is written into its first four words: left,
  // top, right, bottom.
  wr32(f, static_cast<u32>(fx(-8))), wr32(f + 4, static_cast<u32>(fx(-16))),
      wr32(f + 8, static_cast<u32>(fx(8)));
  wr32(f + 12, 0);
  const u32 a = world().actor(100, 146, {f}, kMoveTestY);
  at(a)->ground_distance = 1;
  at(a)->flags2 = kMoveAtHotSpot;
  world().cell(3, 2, 0, kWall);  // the head of the moved point is at 146 - 4 - 32 - 16 = 94
  map_move_vertical(a, -fx(4));
  EXPECT_EQ(actor_contact_class(a), 31u);
  EXPECT_EQ(at(a)->y, fx(142 + 4)) << "snapped to 114 at the hot spot, then the offset taken off again";
  EXPECT_EQ(at(a)->x, fx(100));
}

}  // namespace
}  // namespace movement_test
