// The player's speed integration, water, the pull point, conveyors, the probe callbacks and the
// bump reaction.
#include <gtest/gtest.h>

#include "game/collision/tile_map.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/platform/switch_cases.h"
#include "game/player/player.h"
#include "game/routine_addresses.h"
#include "movement_fixture.h"

namespace movement_test {
namespace {

// Puts a player at (100, 110) px for the tests to drive straight through the movement routines.
// Its speed limits are 100 px a frame on both axes, so only rows that aim at the limit meet it.
class Core : public MovementTest {
 protected:
  void SetUp() override {
    MovementTest::SetUp();
    a_ = player(100, 110);  // cell (3, 3); 8 px above is the same cell
  }
  actor* p() { return at(a_); }
  u32 a_ = 0;
};

// The order within one frame is what counts here: friction or acceleration changes the speed, the
// limit clamps it, and the position then moves by the result.
TEST_F(Core, FrictionStopsAtZeroAndLimitsFollowAcceleration) {
  struct row {
    const char* name;
    u32 flags;
    i32 vx, ax, expect_vx;
  };
  // Friction takes 0x2000 off the speed while state flag 0x40 is set and the acceleration is 0. A
  // speed of 0x1000 is smaller than one step, so it must end at 0 and not cross to -0x1000. In the
  // limit row, fx(100) - 5 + 10 would be 5 over and is cut back to fx(100).
  const row rows[] = {
      {"0x1000 right ends at 0", 0x40, 0x1000, 0, 0},
      {"0x1000 left ends at 0", 0x40, -0x1000, 0, 0},
      {"friction steps 1/8 px", 0x40, fx(1), 0, fx(1) - 0x2000},
      {"no friction flag", 0, 0x1000, 0, 0x1000},
      {"accelerating: no friction", 0x40, fx(1), 1, fx(1) + 1},
      {"limit after same-frame acceleration", 0, fx(100) - 5, 10, fx(100)},
      {"limit left", 0, -fx(100) + 5, -10, -fx(100)},
      {"speed at the limit stays", 0, fx(100), 0, fx(100)},
  };
  for (const row& c : rows) {
    state_flags(0, c.flags);
    p()->x = fx(100), p()->vx = c.vx, p()->ax = c.ax;
    player_move_horizontal(a_);
    EXPECT_EQ(p()->vx, c.expect_vx) << c.name;
    // The position uses this frame's new speed, not the one it started with.
    EXPECT_EQ(p()->x, fx(100) + c.expect_vx) << c.name;
  }
  // -fx(100) + 1 - 2 lies one unit past the limit and is clamped back to it.
  p()->vy = -fx(100) + 1, p()->ay = -2;
  player_move_vertical(a_);
  EXPECT_EQ(p()->vy, -fx(100)) << "the vertical limit holds both ways";
}

// Water shortens the distance moved and leaves vx and vy alone, so a player that comes out moves
// at full speed again at once.
TEST_F(Core, WaterScalesTheMoveButNotTheSpeed) {
  struct row {
    const char* name;
    u16 attribute;
    bool was_in_water;
    i32 vx, vy, dx, dy;
  };
  // The scale depends on the direction: falling 8 px becomes 1 px in deep water and 4 px in water,
  // while rising 16 px becomes 3 px and 12 px. The last row has water in the cell but no flag from
  // the frame before, so the move stays whole.
  const row rows[] = {
      {"deep water: an eighth", kDeepWater, true, fx(8), fx(8), fx(1), fx(1)},
      {"water: a half", kWater, true, fx(8), fx(8), fx(4), fx(4)},
      {"deep water rising: 0.1875", kDeepWater, true, 0, -fx(16), 0, -fx(3)},
      {"water rising: 0.75", kWater, true, 0, -fx(16), 0, -fx(12)},
      {"not in water last frame", kWater, false, fx(8), fx(8), fx(8), fx(8)},
  };
  for (const row& c : rows) {
    world().cell(3, 3, 0, c.attribute);
    // A new frame makes the water be sampled again. Without it, a row would only see the bit it
    // has just overwritten in flags2.
    frame_counter = frame_counter + 1;
    p()->flags2 = c.was_in_water ? kActor2WasInWater : 0;
    p()->x = fx(100), p()->y = fx(110), p()->vx = c.vx, p()->vy = c.vy, p()->ax = p()->ay = 0;
    player_move_horizontal(a_);
    player_move_vertical(a_);
    EXPECT_EQ(p()->x - fx(100), c.dx) << c.name;
    EXPECT_EQ(p()->y - fx(110), c.dy) << c.name;
    EXPECT_EQ(p()->vx, c.vx) << c.name;
    EXPECT_NE(p()->flags2 & kActor2InWater, 0u) << c.name << ": the cell above is water";
  }
}

TEST_F(Core, WaterIsSampledOncePerFrame) {
  world().cell(3, 3, 0, kWater);
  player_in_water(a_);
  EXPECT_NE(p()->flags2 & kActor2InWater, 0u);
  // Clearing the bit by hand shows whether the next call samples again: in the same frame it stays
  // clear, and one frame later it comes back.
  p()->flags2 = 0;
  player_in_water(a_);
  EXPECT_EQ(p()->flags2 & kActor2InWater, 0u) << "the same frame only reads the bit";
  frame_counter = frame_counter + 1;
  player_in_water(a_);
  EXPECT_NE(p()->flags2 & kActor2InWater, 0u);
}

// The pull weakens with distance: 5 px divided by the whole pixels to the anchor, with the
// distance held at 48.
TEST_F(Core, PullPoint) {
  struct row {
    const char* name;
    i32 dx;
    u32 attract, flags;
    i32 move, speed;
  };
  // At 2 px the strength is 0x50000 / 2 = 0x28000, or 2.5 px. Flag 0x20 sends it to vx and leaves
  // x alone. Repelling from the same distance on speed expects 0x10000 rather than 0x28000, so
  // that case is not a plain change of sign.
  const row rows[] = {
      {"level within 1 px: nothing", 0xFFFF, 1, 0, 0, 0},
      {"1 px right attracts by 5 px", fx(1), 1, 0, fx(5), 0},
      {"past 48 px keeps 48 px strength", fx(300), 1, 0, 0x50000 / 48, 0},
      {"repel", fx(300), 0, 0, -0x50000 / 48, 0},
      {"on speed", fx(2), 1, 0x20, 0, 0x50000 / 2},
      {"repel on speed", -fx(2), 0, 0x20, 0, 0x10000},
  };
  for (const row& c : rows) {
    state_flags(0, c.flags);
    player_contact_word = 1;
    player_forced_attach_enabled = c.attract;
    p()->x = fx(100), p()->vx = 0;
    player_anchor_x = fx(100) + c.dx;
    player_pull_x(a_);
    EXPECT_EQ(p()->x - fx(100), c.move) << c.name;
    EXPECT_EQ(p()->vx, c.speed) << c.name;
  }
  // A zero contact word switches the pull off even though the anchor still lies off to one side.
  player_contact_word = 0;
  p()->x = fx(100);
  player_pull_x(a_);
  player_pull_y(a_);
  EXPECT_EQ(p()->x, fx(100)) << "inactive";
}

// The vertical pull also depends on the horizontal distance: what lies beyond a 10 px band is
// added to dy. Here 14 - 10 = 4 px joins the 6 px.
TEST_F(Core, PullPointVertical) {
  state_flags(0, 0);
  player_contact_word = 1, player_forced_attach_enabled = 1;
  player_anchor_x = fx(100) + fx(14);  // 4 px beyond the 10 px band
  player_anchor_y = fx(110) + fx(6);
  player_pull_y(a_);
  // 0x280000 is 40 px, so a distance of 10 gives 4 px and the player ends at 114 px.
  EXPECT_EQ(p()->y, fx(110) + 0x280000 / 10) << "dy 6 px plus the 4 px excess";
  state_flags(0, 0x20);
  p()->y = fx(110), p()->vy = fx(8);
  player_anchor_y = fx(110) - fx(100);
  player_pull_y(a_);
  // With flag 0x20 the speed first grows by a sixteenth of itself with the low four bits cleared,
  // here 0x8000. The anchor 100 px above counts as -48, which adds 0x280000 / -48 = -54613.
  EXPECT_EQ(p()->vy, fx(8) + ((fx(8) >> 4) & ~0xF) + 0x280000 / -48);
}

// Sets up the lookup behind a belt: the attribute selects a byte, the byte selects a word, and the
// word is matched against the addresses registered for the cases.
class Conveyor : public Core {
 protected:
  void SetUp() override {
    Core::SetUp();
    const u32 words[] = {0x421100, 0x421110, 0x421120, 0x421130, 0x421140};
    const switch_cases::switch_case cases[] = {
        switch_cases::conveyor_none, switch_cases::conveyor_fast_left, switch_cases::conveyor_fast_right,
        switch_cases::conveyor_slow_left, switch_cases::conveyor_slow_right};
    for (u32 i = 0; i < 5; ++i) {
      // The table word and the registered address must be equal, or the step finds no case for the
      // word.
      wr32(conveyor_case_words + 4 * i, words[i]);
      switch_cases::set_case_address(cases[i], words[i]);
    }
  }
  // Attribute a picks case byte `index`.
  void attribute_case(u16 a, u8 index) {
    // The byte table begins at kConveyorFirst, so an attribute below it would write in front of
    // the table.
    wr8(conveyor_case_table + a - kConveyorFirst, index);
    world().cell(3, 3, 0, a);
  }
};

// Each row calls the step twice in one frame: the second call must give the same result again
// without moving the actor or playing the voice.
TEST_F(Conveyor, ActionsMoveOncePerFrame) {
  struct row {
    const char* name;
    u8 index;
    u32 result;
    i32 dx;
    u32 voice;
  };
  const row rows[] = {
      {"none", 0, 0, 0, 0},
      {"fast left", 1, 1, -fx(3), 61},
      {"fast right", 2, 1, fx(3), 61},
      {"slow left", 3, 1, -fx(1), 25},
      {"slow right", 4, 1, fx(1), 25},
      {"past the table", 9, 0, 0, 0},
  };
  for (const row& c : rows) {
    calls().clear();
    frame_counter = 1;  // not a 64th frame
    // The rows all run in frame 1, so the cached frame is set to another number to make each row's
    // first call do the work.
    conveyor_cache_frame = 0;
    attribute_case(50, c.index);
    p()->x = fx(100);
    EXPECT_EQ(tile_conveyor_step(a_), c.result) << c.name;
    EXPECT_EQ(p()->x - fx(100), c.dx) << c.name;
    EXPECT_EQ(tile_conveyor_step(a_), c.result) << c.name;
    EXPECT_EQ(p()->x - fx(100), c.dx) << c.name << ": the second call moves nothing";
    EXPECT_EQ(count_of("voice_play"), c.voice != 0 ? 1u : 0u) << c.name;
    if (c.voice != 0) EXPECT_EQ(calls_of("voice_play")[0].args[0], c.voice) << c.name;
  }
  // The word for fast right stays in the table but no longer matches a registered case.
  switch_cases::set_case_address(switch_cases::conveyor_fast_right, 0);
  frame_counter = 2;
  attribute_case(50, 2);
  p()->x = fx(100);
  EXPECT_EQ(tile_conveyor_step(a_), 0u) << "an unknown case word acts as none";
  EXPECT_EQ(p()->x, fx(100));
}

// Frame 128 is a multiple of 64, so the fast belt queues group 61.
TEST_F(Conveyor, FastBeltsQueueTheirGroupEvery64thFrame) {
  attribute_case(45, 2);
  frame_counter = 128;
  tile_conveyor_step(a_);
  ASSERT_EQ(count_of("voice_queue_group"), 1u);
  EXPECT_EQ(calls_of("voice_queue_group")[0].args[0], 61u);
  EXPECT_EQ(tile_conveyor_step(a_), 1u);
  // The frame is still 128, so the kept result has to belong to one actor: this one stands off the
  // belt and must not get the rider's 1.
  EXPECT_EQ(tile_conveyor_step(player(50, 50)), 0u) << "another actor has its own step";
}

TEST_F(Conveyor, SlowBeltsShedEffectsThatRideThem) {
  world().actors().type(92, 3);
  effect_sprite_set = 0x6000;
  attribute_case(84, 3);
  u32 effect = 0;
  // The step acts once per frame, so each pass needs its own frame number to get another chance at
  // an effect.
  for (u32 f = 1; f < 64 && effect == 0; ++f) {  // one frame in four on average
    frame_counter = static_cast<i32>(f);
    tile_conveyor_step(a_);
    effect = p()->next != 0 && actor_at(p()->next)->type == 92 ? p()->next : 0;
  }
  ASSERT_NE(effect, 0u) << "placed after the rider";
  EXPECT_EQ(at(effect)->draw, routine_address::conveyor_effect_draw);
  EXPECT_EQ(at(effect)->y, fx(110) + fx(4));
  EXPECT_EQ(at(effect)->sprite_set, 0x6000u);

  calls().clear();
  answer("actor_land_on_ground", 1);
  frame_counter = 4;  // bit 2 set: raised by 9 px
  const i32 x = at(effect)->x;
  conveyor_effect_draw(effect);
  ASSERT_EQ(count_of("sprite_draw_actor_simple"), 1u);
  // The double logs y at the moment of drawing, 114 - 9 = 105 px. Afterwards the field reads 114
  // again, so only the log can show the raise.
  EXPECT_EQ(static_cast<i32>(calls_of("sprite_draw_actor_simple")[0].args[1]), fx(114) - fx(9));
  EXPECT_EQ(at(effect)->y, fx(114)) << "put back after drawing";
  EXPECT_EQ(at(effect)->x, x - fx(2)) << "attribute 84 carries it left";

  world().cell(3, 3, 0, kEmpty);
  conveyor_effect_draw(effect);
  // The log was not cleared, so a count of 1 is still the earlier draw.
  EXPECT_EQ(count_of("sprite_draw_actor_simple"), 1u) << "off the belt: removed, not drawn";
  EXPECT_NE(at(effect)->flags & kActorRemoved, 0u);
}

TEST_F(Core, CallbacksAndBump) {
  p()->vy = fx(3);
  player_bump_value = 0;
  EXPECT_EQ(player_land_callback(a_, 0), 1u);
  EXPECT_EQ(player_landed, 1u);
  EXPECT_EQ(p()->vy, 0);
  player_landed = 0, player_bump_value = 5, p()->vy = fx(3);
  player_land_callback(a_, 0);
  EXPECT_EQ(p()->vy, fx(3)) << "a bump keeps the speed";

  player_bump_value = 0, probe_hit = 1, p()->vx = -fx(2);
  EXPECT_EQ(player_wall_callback_left(a_, 0), 1u);
  EXPECT_EQ(player_wall_hit_speed, -fx(2));
  EXPECT_EQ(p()->vx, 0);
  // The left wall's callback stored the speed before zeroing it; the right wall's must leave a
  // leftward speed as it is.
  p()->vx = -fx(2);
  EXPECT_EQ(player_wall_callback_right(a_, 0), 1u);
  EXPECT_EQ(p()->vx, -fx(2)) << "the right wall stops only a rightward speed";

  // A positive value leads to state 12 and a negative one to state 16. The double for state 12
  // overwrites vy, so finding fx(7) afterwards proves that the reaction puts the old speed back.
  player_bump_value = 160, p()->vy = fx(7);
  EXPECT_EQ(player_bump_react(a_), 1u);
  EXPECT_EQ(count_of("player_enter_state12"), 1u);
  EXPECT_EQ(p()->vy, fx(7)) << "the speed from before the ENTER";
  EXPECT_EQ(p()->local2, 160);
  EXPECT_EQ(player_bump_value, 0u);
  player_bump_value = static_cast<u32>(-3);
  EXPECT_EQ(player_bump_react(a_), 1u);
  EXPECT_EQ(count_of("player_enter_state16"), 1u);
  // The reaction has used up the -3, so a further call finds nothing to do.
  EXPECT_EQ(player_bump_react(a_), 0u);
}

TEST_F(Core, EnterStateClearsContactsAndTakesTheCommonSet) {
  player_common_set = 0x1234;
  // The words start at 7 so that the zeros below can only come from entering the state.
  for (u32 w = 0; w < 4; ++w) p()->snapshot[w] = 7;
  player_enter_state(a_);
  EXPECT_EQ(p()->sprite_set, 0x1234u);
  for (u32 w = 0; w < 4; ++w) EXPECT_EQ(p()->snapshot[w], 0);
}

}  // namespace
}  // namespace movement_test
