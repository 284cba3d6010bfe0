// Splashes, bubbles, voices, breaking blocks, the orientation code and the wall grab.
#include <gtest/gtest.h>

#include "game/actors/actor_words.h"
#include "game/collision/tile_map.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/platform/pad.h"
#include "game/platform/switch_cases.h"
#include "game/player/player.h"
#include "movement_fixture.h"

namespace movement_test {
namespace {

// Exercises the player's reactions to its surroundings: a test lays out tiles, button bytes and
// guest tables, calls one function, and reads the actor or the log of recorded calls. Tiles are 32
// px, so a pixel position divided by 32 gives its column and row. Canned answers take the place of
// collision and camera results where a case depends on them. The grab tests build on the same
// set-up and clear the buttons for every row, because guest memory keeps its values between rows.
constexpr u16 kWaterTile = 10, kClimb = 11;

class Senses : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    world().entry(kWaterTile, 1, 0, 0, 0, 0);
    world().entry(kClimb, 0xC0000000u, 0, 0, 0, 0);
    world().actors().type(92, 3);
    for (u32 b = 0; b < 32; ++b) wr8(button_bytes + b, 0);
  }
};

TEST_F(Senses, SplashMarksTheWaterSurface) {
  splash_sprite_set = 0x5000;
  const u32 a = player(100, 110);  // own tile: row 3 (96 .. 127)
  struct row {
    const char* name;
    u32 water_rows;  // rows 3, 2, 1 ... downward from the own tile
    bool spawned;
    i32 y;
  };
  // The splash sits 4 px below the top of the highest wet row. With one water tile that is row 3,
  // whose top is 96, so y is 64 + 36 = 100. With a dry own tile the row beneath counts, giving 128
  // + 4 = 132.
  const row rows[] = {
      {"own tile dry: below it", 0, true, 96 + 36},
      {"own tile water, above dry", 1, true, 64 + 36},
      {"two water tiles", 2, true, 32 + 36},
      {"own and two above water: no surface", 3, false, 0},
  };
  for (const row& c : rows) {
    calls().clear();
    // r climbs from the player's own row 3 to row 0. Rows past water_rows are written dry, which
    // wipes the water of the previous case.
    for (u32 r = 0; r < 4; ++r) world().cell(3, 3 - r, 0, r < c.water_rows ? kWaterTile : 0);
    // Every spawned splash is linked straight after the player, so the link from before the call
    // is what an unsuccessful spawn must leave in place.
    const u32 before = actor_at(a)->next;
    player_spawn_splash(a);
    if (!c.spawned) {
      EXPECT_EQ(count_of("sfx_play_at_actor_fixed"), 0u) << c.name;
      EXPECT_EQ(actor_at(a)->next, before) << c.name;
      continue;
    }
    ASSERT_EQ(count_of("sfx_play_at_actor_fixed"), 1u) << c.name;
    // The sound is played at the splash, so the first recorded argument yields the new actor's
    // address.
    const u32 splash = calls_of("sfx_play_at_actor_fixed")[0].args[0];
    EXPECT_EQ(calls_of("sfx_play_at_actor_fixed")[0].args[1], 254u);
    EXPECT_EQ(at(splash)->y, fx(c.y)) << c.name;
    EXPECT_EQ(at(splash)->x, fx(100));
    EXPECT_EQ(at(splash)->state, 48);
    EXPECT_EQ(at(splash)->local0, 3);
    EXPECT_EQ(at(splash)->sprite_set, 0x5000u);
    EXPECT_EQ(actor_at(a)->next, splash) << c.name << ": placed after the player";
  }
  calls().clear();
  // The last row left three water tiles, for which no splash appears. Drying the own tile makes a
  // surface available again, so that the flags alone decide the two calls below.
  world().cell(3, 3, 0, 0);
  at(a)->flags2 = kActor2InWater | kActor2WasInWater;
  player_water_transition(a);
  EXPECT_EQ(count_of("sfx_play_at_actor_fixed"), 0u) << "no change: no splash";
  // In water before but not now counts as a change, so leaving the water splashes.
  at(a)->flags2 = kActor2WasInWater;
  player_water_transition(a);
  EXPECT_EQ(count_of("sfx_play_at_actor_fixed"), 1u);
}

TEST_F(Senses, ProximityVoiceNeedsTheActorFacingThePlayerFromClose) {
  const u32 p = player(200, 200);
  struct row {
    i32 dx, dy;
    bool flipped, plays;
  };
  // dx and dy run from the player to the actor. The voice needs |dx| below 60 and |dy| below 40,
  // an unflipped actor to the right of the player or a flipped one to the left. At dx 0 neither
  // facing qualifies.
  const row rows[] = {
      {59, 0, false, true},  {60, 0, false, false},  {-59, 0, true, true},   {-59, 0, false, false},
      {10, 39, false, true}, {10, 40, false, false}, {10, -39, false, true}, {10, -40, false, false},
      {0, 0, false, false},  {0, 0, true, false},    {10, 0, true, false},
  };
  voice_enabled = 0;  // not consulted
  for (const row& c : rows) {
    calls().clear();
    const u32 a =
        world().actor(200 + c.dx, 200 + c.dy, {world().frame({0, 0, 1, 1})}, c.flipped ? kActorFlipX : 0);
    player_proximity_voice(a, 17);
    EXPECT_EQ(count_of("voice_play"), c.plays ? 1u : 0u) << c.dx << "," << c.dy << " flip " << c.flipped;
  }
  (void)p;
  calls().clear();
  // Unlike the proximity voice above, this call obeys the voice switch.
  player_play_voice(3);
  EXPECT_EQ(count_of("voice_play"), 0u) << "the voice switch is off";
  voice_enabled = 1;
  player_play_voice(3);
  EXPECT_EQ(count_of("voice_play"), 1u);
}

TEST_F(Senses, BubbleLeavingWaterVanishesUnseen) {
  // The words serve as vertical step, vertical target, horizontal step, settling band, random
  // range and base of the wobble timer. Here the speed goes from -1 px by a 1 px step to -2 px, so
  // the first draw moves the bubble from 98 to 96, still in row 3.
  const i32 tuning[] = {fx(1), -fx(2), 0x800, 0x2000, 10, 20};
  for (u32 i = 0; i < 6; ++i) wr32(bubble_tuning + 4 * i, static_cast<u32>(tuning[i]));
  world().cell(3, 3, 0, kWaterTile);  // 96 .. 127 px
  answer("camera_cull_actor", 0);
  const u32 b = world().actor(100, 98, {world().frame({0, 0, 1, 1})});
  at(b)->vy = -fx(1);
  bubble_draw(b);
  EXPECT_EQ(at(b)->y, fx(96)) << "one step towards the target, then the move";
  EXPECT_EQ(count_of("sprite_draw_actor_simple"), 1u);
  // Another 2 px brings the bubble to 94, in the dry row 2. The removal is decided after the move
  // and before the sprite is drawn.
  bubble_draw(b);
  EXPECT_EQ(count_of("sprite_draw_actor_simple"), 1u) << "left the water: not drawn";
  EXPECT_NE(at(b)->flags & kActorRemoved, 0u);

  player_create_word2 = 4;  // the live bubbles
  bubble_removed(b, 1);
  EXPECT_EQ(player_create_word2, 3u);
}

TEST_F(Senses, BubbleSlowsThenWobbles) {
  // A vertical step of 0 leaves the bubble at rest in the water, so three draws can follow one
  // another without its removal.
  const i32 tuning[] = {0, 0, 0x800, 0x1000, 1, 5};
  for (u32 i = 0; i < 6; ++i) wr32(bubble_tuning + 4 * i, static_cast<u32>(tuning[i]));
  world().cell(3, 3, 0, kWaterTile);
  answer("camera_cull_actor", 0);
  const u32 b = world().actor(100, 110, {world().frame({0, 0, 1, 1})});
  at(b)->vx = 0x1800;
  bubble_draw(b);
  // 0x1800 less the step of 0x800 lands on the band's edge, but the settled mark in local0 is set
  // by the following draw.
  EXPECT_EQ(at(b)->vx, 0x1000);
  EXPECT_EQ(at(b)->local0, 0);
  bubble_draw(b);
  EXPECT_EQ(at(b)->local0, 1) << "inside the band: settled";
  // With one frame left the timer runs out in the next draw, which reloads it and picks a new
  // horizontal speed. That speed is random, so the checks allow multiples of 0x4000 from -0x10000
  // to 0x10000.
  at(b)->local1 = 1;
  bubble_draw(b);
  EXPECT_EQ(at(b)->local1, 5) << "reloaded from the base (range 1)";
  EXPECT_EQ(at(b)->vx % 0x4000, 0);
  EXPECT_LE(at(b)->vx, 0x10000);
  EXPECT_GE(at(b)->vx, -0x10000);
}

TEST_F(Senses, HotSpotsShatterInOrder) {
  // Spots are offsets from the actor at (100, 100), so (1, 2) is tested at (101, 102). The two
  // empty lists in between add no calls.
  const u32 f = world().actors().frame({{{fx(1), fx(2)}}, {}, {}, {{fx(3), fx(4)}, {fx(5), fx(6)}}});
  const u32 a = world().actor(100, 100, {f});
  // Just the middle spot shatters. The result is still 1 and the third spot is still tried, so one
  // success neither ends the walk nor gets overwritten by a later 0.
  answers()["tile_block_shatter"] = [](const std::vector<u32>& xy) { return xy[0] == fx(103) ? 1u : 0u; };
  EXPECT_EQ(player_touch_map_items(a), 1u);
  const auto c = calls_of("tile_block_shatter");
  ASSERT_EQ(c.size(), 3u);
  EXPECT_EQ(c[0].args, (std::vector<u32>{static_cast<u32>(fx(101)), static_cast<u32>(fx(102))}));
  EXPECT_EQ(c[1].args, (std::vector<u32>{static_cast<u32>(fx(103)), static_cast<u32>(fx(104))}));
  EXPECT_EQ(c[2].args, (std::vector<u32>{static_cast<u32>(fx(105)), static_cast<u32>(fx(106))}));
  answer("tile_block_shatter", 0);
  EXPECT_EQ(player_touch_map_items(a), 0u);
}

TEST_F(Senses, OrientationCode) {
  EXPECT_EQ(player_orientation(), 6u) << "no player";
  const u32 a = player(100, 100);
  // The mode selects an address from this table, and that address selects the case. Modes 0, 1 and
  // 2 therefore reach facing, index16 and quadrant in this order.
  for (u32 m = 0; m < 3; ++m) wr32(orientation_mode_table + 4 * m, 0x420800 + 16 * m);
  switch_cases::set_case_address(switch_cases::orientation_facing, 0x420800);
  switch_cases::set_case_address(switch_cases::orientation_index16, 0x420810);
  switch_cases::set_case_address(switch_cases::orientation_quadrant, 0x420820);
  for (u32 q = 0; q < 4; ++q) wr32(camera_quadrant_table + 4 * q, 20 + q);
  struct row {
    u32 mode;
    i32 angle;
    bool flipped;
    u32 expect;
  };
  // Mode 1 counts eighths of a turn and adds 8 when flipped: 0x600000 / 0x200000 = 3, flipped 11.
  // Whole turns drop out, also for negative angles: -0x1A00000 plus two turns is 0x600000. Mode 2
  // reads the quadrant table, so 0xC00000 is quadrant 3 and gives 23. Modes 3 and 6 give the
  // default 6.
  const row rows[] = {
      {0, 0, true, 10},          {0, 0, false, 6},          {1, 0x600000, true, 11},
      {1, 0x2600000, false, 3},  {1, -0x1A00000, false, 3}, {2, 0xC00000, false, 23},
      {2, 0x2400000, false, 21}, {3, 0, false, 6},          {6, 0, true, 6},
  };
  for (const row& c : rows) {
    // The mode occupies the top four bits of the flags word of state 0.
    state_flags(0, c.mode << 28);
    at(a)->angle = c.angle;
    at(a)->flags = c.flipped ? kActorFlipX : 0;
    EXPECT_EQ(player_orientation(), c.expect) << "mode " << c.mode << " angle " << std::hex << c.angle;
  }
}

TEST_F(Senses, FacesTile87) {
  world().entry(87, 0, 0, 0, 0, 0);
  const u32 a = player(100, 100);
  // Entries are 8 bytes, x then y. Index 9 is 8 for the flip plus 1 for 0x200000. The offset (40,
  // -32) leads from (100, 100) to (140, 68), which is column 4, row 2, where tile 87 is placed.
  wr32(orientation_offset_table + 8 * 9, static_cast<u32>(fx(40)));  // x-flipped, an eighth turned
  wr32(orientation_offset_table + 8 * 9 + 4, static_cast<u32>(-fx(32)));
  world().cell(4, 2, 0, 87);
  at(a)->flags = kActorFlipX, at(a)->angle = 0x200000;
  EXPECT_EQ(player_faces_tile87(a), 1u);
  // Angle 0 selects entry 8 instead of the one written above.
  at(a)->angle = 0;
  EXPECT_EQ(player_faces_tile87(a), 0u);
}

class Grab : public Senses {
 protected:
  static void hold(u32 n) { wr8(button_bytes + n, 1); }
};

TEST_F(Grab, Ceiling) {
  // Box top 94 px: t = 90 px (row 2). Own column 3, x - 24 = 88 (column 2), x + 24 = 136 (4).
  struct row {
    const char* name;
    bool flipped, hold_up;
    i32 vy;
    bool left, right;
    u32 result;
    i32 x;
    i32 angle;
  };
  // With one side climbable the player shifts 9 px towards it: 112 + 9 = 121, or 112 - 9 = 103.
  // The angle comes from the facing, and a refusal leaves both x and angle alone.
  const row rows[] = {
      {"facing right: 0x400000, R only", false, true, 0, false, true, 1, 121, 0x400000},
      {"flipped: 0xC00000, L only", true, true, 0, true, false, 1, 103, 0xC00000},
      {"both sides: x stays", false, true, 0, true, true, 1, 112, 0x400000},
      {"falling never grabs", false, true, 1, true, true, 0, 112, 0},
      {"not held up", false, false, 0, true, true, 0, 112, 0},
  };
  for (const row& c : rows) {
    calls().clear();
    for (u32 b = 0; b < 32; ++b) wr8(button_bytes + b, 0);
    if (c.hold_up) hold(2);
    world().cell(3, 2, 0, kClimb);
    world().cell(2, 2, 0, c.left ? kClimb : 0);
    world().cell(4, 2, 0, c.right ? kClimb : 0);
    const u32 a = player(112, 110);
    at(a)->flags = c.flipped ? kActorFlipX : 0;
    at(a)->vy = c.vy;
    probe_points = 2, probe_blocked_points = 1;
    EXPECT_EQ(player_try_wall_grab(a), c.result) << c.name;
    EXPECT_EQ(at(a)->x, fx(c.x)) << c.name;
    EXPECT_EQ(at(a)->angle, c.angle) << c.name;
    EXPECT_EQ(count_of("player_enter_state55"), c.result) << c.name;
    // The grab point is kept: 4 px above the box top of 94.
    if (c.result != 0) EXPECT_EQ(at(a)->probe_y, fx(90)) << c.name;
  }
}

TEST_F(Grab, Wall) {
  // The right edge at 120 px (column 3), tested at 110 - 56 and 110 - 8 px (rows 1 and 3).
  struct row {
    const char* name;
    i32 speed;
    u32 held;
    i32 d_low, d_high;  // the ground distances measured 2 px back (0x7FFFFFFF: real)
    u32 result;
    i32 x;
  };
  const i32 real = 0x7FFFFFFF;
  // Byte 1 is right and byte 0 left; the held one must agree with the sign of the hit speed. A
  // distance from -48 to 0 at the lower point refuses the grab, as does one from 0 to 48 at the
  // upper point. A grab moves the player 8 px, to the wall's edge.
  const row rows[] = {
      {"right held, moving right", fx(3), 1, real, real, 1, 120},
      {"left held, moving left", -fx(3), 0, real, real, 1, 104},
      {"speed 0", 0, 1, real, real, 0, 112},
      {"held away from the wall", fx(3), 0, real, real, 0, 112},
      {"ground 48 px below", fx(3), 1, -fx(48), real, 0, 112},
      {"ground at the foot", fx(3), 1, 0, real, 0, 112},
      {"ground 1 px into the foot", fx(3), 1, 1, real, 1, 120},
      {"ground 48 px above the head point", fx(3), 1, real, fx(48), 0, 112},
      {"ground at the head point", fx(3), 1, real, 0, 0, 112},
      {"ground 49 px above", fx(3), 1, real, fx(49), 1, 120},
  };
  for (const row& c : rows) {
    calls().clear();
    for (u32 b = 0; b < 32; ++b) wr8(button_bytes + b, 0);
    wr8(button_bytes + c.held, 1);
    for (u32 x = 2; x <= 3; ++x)
      for (u32 y = 1; y <= 3; ++y) world().cell(x, y, 0, kClimb);
    const u32 a = player(112, 110);
    const i32 low = c.d_low, high = c.d_high;
    // The height being probed tells which measurement is asked for: 102 px is the lower point, any
    // other the upper. The default 0x81000000 is a huge negative distance, outside both refusing
    // ranges.
    answers()["actor_ground_distance"] = [low, high](const std::vector<u32>& xy) {
      const i32 d = static_cast<i32>(xy[1]) == fx(102) ? low : high;
      return static_cast<u32>(d == 0x7FFFFFFF ? static_cast<i32>(0x81000000u) : d);
    };
    probe_points = probe_blocked_points = 3;
    player_bump_value = 0;
    player_wall_hit_speed = c.speed;
    EXPECT_EQ(player_try_wall_grab(a), c.result) << c.name;
    EXPECT_EQ(at(a)->x, fx(c.x)) << c.name;
    if (c.result != 0) EXPECT_EQ(at(a)->probe_x, fx(c.x)) << c.name;
    EXPECT_EQ(at(a)->y, fx(110)) << c.name << ": the probes put it back";
  }
}

}  // namespace
}  // namespace movement_test
