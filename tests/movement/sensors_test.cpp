// The sensor ring, its map and actor samples, the side tests and the surface contact.
#include <gtest/gtest.h>

#include <string>

#include "game/collision/solid.h"
#include "game/collision/tile_map.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/player/player.h"
#include "movement_fixture.h"

namespace movement_test {
namespace {

// Samples the ring of sensor points round a player and reads its sixteen bytes back as four groups
// of digits. Solid actors pick out individual points, while filled tile maps test many at once.
// The side, enclosure and surface contact tests then build on those bytes. The bytes persist
// between calls, so a test that samples actors directly clears them first.
constexpr u16 kBlock = 20, kUpperLeft = 21;

class Sensors : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    wr32(player_state_body_offset, static_cast<u32>(fx(8)));  // state 0: centre 24 px above y
    world().entry(kBlock, 0xF0000, 0, 0, 0, 0);
    world().entry(kUpperLeft, 0x80000, 0, 0, 0, 0);
  }
  // The sixteen bytes: top, bottom, left, right.
  static std::string bytes() {
    std::string s;
    for (const auto& side :
         {player_sensor_top, player_sensor_bottom, player_sensor_left, player_sensor_right}) {
      for (u32 i = 0; i < 4; ++i) s += side.get(i) != 0 ? '1' : '0';
      s += side.addr == player_sensor_right.addr ? "" : " ";
    }
    return s;
  }
  void fill(u16 attribute, u16 shape = 0) {
    for (u32 y = 0; y < 16; ++y)
      for (u32 x = 0; x < 32; ++x) world().cell(x, y, shape, attribute);
  }
  // The empty box makes the solid a single position, so it can touch no more than one place of the
  // ring.
  u32 solid_at(i32 x, i32 y) { return world().actor(x, y, {world().frame({0, 0, 0, 0})}); }
};

TEST_F(Sensors, PointsOfTheRing) {
  const u32 a = player(200, 200);  // centre (200, 176)
  struct row {
    i32 angle, dx, dy;
    const char* expect;
  };
  // Upright, the ring reaches 16 px sideways and 24 px up and down; at 0x200000 these swap. A
  // corner belongs to two sides, so (-16, -24) sets the first byte of top and of left. Angles
  // wrap: -0x600000 acts as 0xA00000, a sideways ring.
  const row rows[] = {
      {0, -16, -24, "1000 0000 1000 0000"},       {0, 0, -24, "0100 0000 0000 0000"},
      {0, 16, 24, "0000 0010 0000 0001"},         {0, -16, -8, "0000 0000 0100 0000"},
      {0, 16, 8, "0000 0000 0000 0010"},          {0, 8, -24, "0000 0000 0000 0000"},
      {0x1FFFFF, 16, 24, "0000 0010 0000 0001"},  {0x600000, -16, -8, "0000 0000 0100 0000"},
      {0x200000, 24, -16, "0001 0000 0000 1000"}, {0x200000, -8, 16, "0000 0100 0000 0000"},
      {0x200000, -24, 0, "0000 0000 0100 0000"},  {0x2200000, -24, 0, "0000 0000 0100 0000"},
      {-0x600000, 24, 16, "0000 0001 0000 0010"}, {-0x200000, 16, 24, "0000 0010 0000 0001"},
  };
  for (const row& c : rows) {
    at(a)->angle = c.angle;
    const u32 s = solid_at(200 + c.dx, 176 + c.dy);
    player_sensor_clear();
    player_sensor_sample_actor(a, s);
    EXPECT_EQ(bytes(), c.expect) << std::hex << c.angle << std::dec << " " << c.dx << "," << c.dy;
  }
}

TEST_F(Sensors, MapSamples) {
  struct row {
    const char* name;
    u16 attribute;
    u8 height;  // of every column of shape 1; 255: unshaped; 254: shape 9, which has no columns
    i32 x, y;
    const char* expect;
  };
  // With y 152 the ring's heights are 104, 120, 136 and 152, that is 8, 24, 8 and 24 px into their
  // tiles. A shape of 10 px blocks at 8 but not at 24, hence 1010 on the sides. For x 1008 the
  // right column is at 1024, exactly the width of 32 tiles.
  const row rows[] = {
      {"solid all round", kBlock, 255, 200, 200, "1110 1110 1111 1111"},
      {"x = width never blocks", kBlock, 255, 1008, 200, "1100 1100 1111 0000"},
      {"attribute 126", 126, 255, 200, 200, "0000 0000 0000 0000"},
      {"attribute 0xFFFF", 0xFFFF, 255, 200, 200, "0000 0000 0000 0000"},
      {"shape 10 px: rows 0-8", kBlock, 10, 200, 152, "1110 0000 1010 1010"},
      {"shape 10 px: row 9 free", kBlock, 10, 200, 153, "0000 0000 0000 0000"},
      {"shape of height 0: unshaped", kBlock, 0, 200, 200, "1110 1110 1111 1111"},
      {"shape without columns: unshaped", kBlock, 254, 200, 200, "1110 1110 1111 1111"},
      {"upper-left quadrant only", kUpperLeft, 255, 116, 152, "1010 0000 1010 1010"},
  };
  for (const row& c : rows) {
    world().shape(1, std::vector<u8>(32, c.height >= 254 ? 0 : c.height));
    fill(c.attribute, c.height == 255 ? 0 : c.height == 254 ? 9 : 1);
    const u32 a = player(c.x, c.y);
    player_sensor_refresh(a);
    EXPECT_EQ(bytes(), c.expect) << c.name;
  }
  // Bytes are counted, not positions: the last row has two on top, two left and two right, shared
  // corners twice.
  EXPECT_EQ(player_sensor_count(), 6u);
}

TEST_F(Sensors, SidesAndEnclosure) {
  fill(kBlock);
  const u32 a = player(200, 200);
  for (const i32 angle : {0, 0x400000}) {
    at(a)->angle = angle;
    EXPECT_EQ(player_sensor_enclosed_check(a), 1u) << angle;
    EXPECT_EQ(player_sensor_count(), 14u) << "byte 3 of a three-point side stays clear";
  }
  at(a)->angle = 0;
  // The left column stands at x 184, and its points at y 168 and 184 fall in this tile. The right
  // column at x 216 is untouched.
  world().cell(5, 5, 0, 0);  // (160 .. 191, 160 .. 191): the left column's second point
  EXPECT_EQ(player_sensor_left_full(a), 0u);
  EXPECT_EQ(player_sensor_right_full(a), 1u);
  EXPECT_EQ(player_sensor_enclosed(a), 0u);
}

TEST_F(Sensors, SurfaceContact) {
  const u32 a = player(200, 200);
  const u32 s = solid_at(600, 300);  // touches no point
  // The solid has moved by (5, 3) since its previous position, which is the distance it should
  // carry the player.
  at(s)->prev_x = fx(595), at(s)->prev_y = fx(297);
  frame_counter = 5;

  player_sensor_solid = 0, player_sensor_solid2 = s;
  player_surface_contact(a);
  EXPECT_EQ(at(a)->x, fx(200)) << "the second solid alone never moves the player";

  // A contact carries once per frame, so the counter must advance before another move can be
  // expected.
  frame_counter = 6;
  player_sensor_solid = s, player_sensor_solid2 = 0;
  player_surface_contact(a);
  EXPECT_EQ(at(a)->x, fx(205)) << "0 <= 0: the solid carries the player";
  EXPECT_EQ(at(a)->y, fx(203));
  ASSERT_EQ(count_of("tile_probe_horizontal"), 1u);
  EXPECT_EQ(calls_of("tile_probe_horizontal")[0].args[3], static_cast<u32>(fx(205)));
  EXPECT_EQ(count_of("tile_probe_vertical"), 1u);
  player_surface_contact(a);
  EXPECT_EQ(at(a)->x, fx(205)) << "once per frame";

  const u32 s2 = solid_at(600, 300);
  // This solid moved by -10 px, so following it takes the player from 205 to 195; following the
  // first would give 210.
  at(s2)->prev_x = fx(610), at(s2)->prev_y = fx(300);
  frame_counter = 7;
  player_sensor_solid2 = s2;
  player_surface_contact(a);
  EXPECT_EQ(at(a)->x, fx(195)) << "the second solid explains as much: it is followed";

  fill(kBlock);
  // The map now blocks 14 points against none for either solid, so nobody is carried.
  frame_counter = 8;
  player_surface_contact(a);
  EXPECT_EQ(at(a)->x, fx(195)) << "the map blocks more than the solid";
  EXPECT_EQ(player_sensor_count(), 14u) << "the map sample is left";
}

TEST_F(Sensors, StatesOutsideTheTablesAreFatal) {
  const u32 a = player(200, 200);
  // One state above the tables and one below, so both bounds are covered.
  for (const i32 s : {90, -1}) {
    at(a)->state = s;
    EXPECT_DEATH(player_sensor_refresh(a), "player state " + std::to_string(s) + " is outside");
  }
}

}  // namespace
}  // namespace movement_test
