// The player on solid actors and surfaces: riding, clinging, the contact lines of its
// orientation and the hold test through the game's switch tables.
#include "game/movement/surface.h"

#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/collision/contact_words.h"
#include "game/collision/fixed.h"
#include "game/collision/pending.h"
#include "game/collision/solid.h"
#include "game/platform/pad.h"
#include "game/platform/switch_cases.h"
#include "game/routine_addresses.h"

namespace collision_test {
namespace {

constexpr i32 kClingState = 7;

// The player stands at (100, 100) px in a state that may cling. Most tests call the player
// routines directly, so they set up the carrier, the button byte and the switch cases that a
// routine reads; one test goes through the whole contact step instead.
class Surface : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    feet_ = world().frame({-4, -8, 4, 0});
    player_ = world().actor(100, 100, {feet_});
    player_actor = player_;
    actor_at(player_)->state = kClingState;
    // The flags are one 32-bit word per state, so state 7 has its word at byte offset 28.
    wr32(player_state_flags + 4 * kClingState, kStateMayCling);
  }
  // A carrier with a w x 10 px box from (x, y) px, moved by (dx, dy) px this frame.
  u32 carrier(i32 x, i32 y, i32 dx = 0, i32 dy = 0, i32 w = 40) {
    // Unlike the boxes of the players, this one starts at the actor's origin: x is its left side,
    // y its top and y + 10 its underside.
    const u32 c = world().actor(x, y, {world().frame({0, 0, w, 10})});
    actor_at(c)->prev_x = fx(x - dx), actor_at(c)->prev_y = fx(y - dy);
    return c;
  }
  // A contact record whose solid box is the carrier's.
  u32 record_of(u32 solid) {
    // The record is a snapshot of both boxes, written to guest memory because the routine takes an
    // address. It must be built again once the player or the solid has moved.
    contact_record rec{};
    placed_frame_build(solid, &rec.own);
    placed_frame_build(player_, &rec.partner);
    const u32 at = scratch(sizeof rec);
    guest_write(at, rec);
    return at;
  }
  // Case `index` of a switch names `word`, a case word known as `action`.
  static void name_case(const surface_switch& sw, u32 index, u32 word_index, u32 word,
                        surface_action action) {
    // A case is found in two steps, byte table first and word table second. Index 4 with word
    // index 2 writes 2 to byte 4 and the case word to offset 8; the last call then ties that word
    // to an action.
    wr8(sw.bytes + index, static_cast<u8>(word_index));
    wr32(sw.words + 4 * word_index, word);
    switch_cases::set_case_address(surface_case(sw, action), word);
  }
  u32 feet_ = 0, player_ = 0;
};

TEST_F(Surface, RidingMovesOncePerFrame) {
  frame_counter = 1;
  player_carrier = carrier(80, 100, 3, -2);
  player_ride_platform(player_);
  player_ride_platform(player_);
  EXPECT_EQ(actor_at(player_)->x, fx(103));
  EXPECT_EQ(actor_at(player_)->y, fx(98));
  // The carrier's motion is unchanged, so a new frame number alone lets the same 3 px be added
  // again, 103 to 106.
  frame_counter = frame_counter + 1;
  player_ride_platform(player_);
  EXPECT_EQ(actor_at(player_)->x, fx(106));
  player_carrier = 0;
  frame_counter = frame_counter + 1;
  player_ride_platform(player_);
  EXPECT_EQ(actor_at(player_)->x, fx(106));
}

TEST_F(Surface, UndersideClingKeepsXOnlyInsideTheMiddle) {
  // A 40-px solid from 0 px: x is kept only inside (x1 - 24, x0 + 24) = (16, 24) px.
  struct row {
    i32 x, want;  // 16.16
  };
  // The bounds themselves are outside: 16 goes to 25 like 2 does, 25 px from the left side, and 24
  // goes to 15 like 39 does, 25 px from the right side.
  const row rows[] = {
      {fx(17), fx(17)}, {fx(23), fx(23)}, {fx(16), fx(25)},
      {fx(24), fx(15)}, {fx(2), fx(25)},  {fx(39), fx(15)},
  };
  const u32 s = carrier(0, 200);
  wr8(button_bytes + 2, 1);
  for (const row& r : rows) {
    actor_at(player_)->x = r.x;
    calls().clings.clear();
    player_cling_to_solid(s, record_of(s), 2);
    EXPECT_EQ(actor_at(player_)->x, r.want) << (r.x >> 16);
    // The direct call needs no overlap: the player's y is 100 on the first row and still ends at
    // the solid's underside, 200 + 10.
    EXPECT_EQ(actor_at(player_)->y, fx(210));
    EXPECT_EQ(actor_at(player_)->angle, 0x400000);
    EXPECT_EQ(player_carrier, s);
    EXPECT_EQ(calls().clings.size(), 1u);
  }
  actor_at(player_)->flags |= kActorFlipX;
  player_cling_to_solid(s, record_of(s), 2);
  EXPECT_EQ(actor_at(player_)->angle, 0xC00000);
}

TEST_F(Surface, ClingNeedsItsButtonTheStateFlagAndNoBar) {
  const u32 s = carrier(0, 0);
  struct row {
    u32 side, button;
    i32 x;
    bool flipped;
  };
  for (const row& r : {row{1, 1, 0, true}, row{0, 0, 40, false}}) {
    calls().clings.clear();
    player_cling_to_solid(s, record_of(s), r.side);
    EXPECT_TRUE(calls().clings.empty()) << "without the button";
    wr8(button_bytes + r.button, 1);
    player_cling_to_solid(s, record_of(s), r.side);
    EXPECT_EQ(calls().clings.size(), 1u);
    EXPECT_EQ(actor_at(player_)->x, fx(r.x));
    EXPECT_EQ((actor_at(player_)->flags & kActorFlipX) != 0, r.flipped);
    // Released again, so that the next row starts without any button held.
    wr8(button_bytes + r.button, 0);
  }
  wr8(button_bytes + 1, 1);
  calls().clings.clear();
  player_cling_disabled = 1;
  player_cling_to_solid(s, record_of(s), 1);
  // The bar is lifted before the state flag is cleared, so each of the two refusals has a single
  // cause while the button stays held.
  player_cling_disabled = 0;
  wr32(player_state_flags + 4 * kClingState, 0);
  player_cling_to_solid(s, record_of(s), 1);
  EXPECT_TRUE(calls().clings.empty());

  // A solid in states 61-82 asks the state switch; an unknown case word goes on.
  wr32(player_state_flags + 4 * kClingState, kStateMayCling);
  actor_at(s)->state = 65;
  player_cling_to_solid(s, record_of(s), 1);
  EXPECT_EQ(calls().clings.size(), 1u);
  // State 65 is entry 4 counted from state 61. Once its word is known as cling_stop, the next call
  // adds no cling and the count stays at 1.
  name_case(cling_state_cases, 65 - kClingFirstState, 2, 0x421F40, surface_action::cling_stop);
  player_cling_to_solid(s, record_of(s), 1);
  EXPECT_EQ(calls().clings.size(), 1u);
}

TEST_F(Surface, TheResolverClingsThroughTheUnderside) {
  const u32 s = carrier(80, 100);
  actor_at(s)->path_flags = kSolidSides | kSolidClingable;
  actor_at(s)->contact = routine_address::solid_contact_step;
  // This fixture does not fill the side table in its set-up, so the test does it, with the
  // underside as the one case besides landing. The player's box was at 122..130 px, below the
  // carrier's bottom at 110.
  for (u32 m = 0; m < 32; ++m) solid_side_table.set(m, (m & 8) != 0 ? 3 : 0);
  actor* p = actor_at(player_);
  p->y = fx(116), p->prev_y = fx(130);
  wr8(button_bytes + 2, 1);
  collision_hitbox_test(s, player_);
  EXPECT_EQ(calls().clings.size(), 1u);
  EXPECT_EQ(player_carrier, s);
  EXPECT_EQ(side_contact_kind, 3u);
}

TEST_F(Surface, MarkSurfaceFillsTheWordsOfTheOrientation) {
  actor* p = actor_at(player_);
  p->angle = 0x600000;  // k = 3
  // The table has one word per orientation. Each of these two words marks two lines: 0x1001 the
  // right and the ceiling, 0x0110 the left and the floor.
  wr32(surface_mark_table + 4 * 3, 0x1001);
  wr32(surface_mark_table + 4 * 11, 0x0110);
  EXPECT_EQ(player_mark_surface(player_), 1u);
  EXPECT_EQ(contact_word(p, kContactRight), fx(100));
  EXPECT_EQ(contact_word(p, kContactCeiling), fx(100));
  EXPECT_EQ(contact_word(p, kContactLeft), 0);
  p->flags |= kActorFlipX;  // k = 11
  player_mark_surface(player_);
  EXPECT_EQ(contact_word(p, kContactLeft), fx(100));
  EXPECT_EQ(contact_word(p, kContactFloor), fx(100));
}

TEST_F(Surface, OrientationIndexStaysInsideTheTables) {
  struct row {
    i32 angle;
    bool flipped;
    u32 k;
  };
  // The index is the angle in steps of 0x200000, wrapped to 0..7, plus 8 when flipped: 0x1200000
  // is step 9 and wraps to 1, and -0x200000 wraps to 7 and gives 15 with the flip.
  for (const row& r :
       {row{0, false, 0}, row{0xE00000, true, 15}, row{0x1200000, false, 1}, row{-0x200000, true, 15}}) {
    actor_at(player_)->angle = r.angle;
    actor_at(player_)->flags = r.flipped ? kActorFlipX : 0;
    EXPECT_EQ(orientation_index(player_), r.k) << std::hex << r.angle;
  }
}

TEST_F(Surface, LastOrientationIsLostOnACarrierAndHeldWithout) {
  actor* p = actor_at(player_);
  p->flags |= kActorFlipX, p->angle = 0xE00000;  // k = 15
  EXPECT_EQ(player_stick_to_surface(player_), 1u);
  player_carrier = carrier(80, 100);
  EXPECT_EQ(player_stick_to_surface(player_), 0u);
}

TEST_F(Surface, HoldTestsOnTheCarrier) {
  // k = 2 (a quarter turn): the carrier switch's case 2 is the underside hold.
  const u32 c = carrier(60, 80, 0, 0, 60);  // box 60 .. 120 x 80 .. 90 px
  player_carrier = c;
  actor* p = actor_at(player_);
  p->angle = 0x400000;
  EXPECT_EQ(player_stick_to_surface(player_), 0u) << "an unknown case word";
  name_case(stick_carrier_cases, 2, 1, 0x422100, surface_action::underside_hold);
  struct row {
    i32 x, y;
    u32 want;
  };
  // The hold spans x 60 + 24 = 84 to 120 - 24 = 96, both ends included, unlike the cling test's
  // bounds. With the underside at 90 px, feet at 89 to 91 hold and 92 is too far.
  for (const row& r :
       {row{84, 90, 1}, row{84, 91, 1}, row{84, 92, 0}, row{83, 90, 0}, row{96, 89, 1}, row{97, 90, 0}}) {
    p->x = fx(r.x), p->y = fx(r.y);
    EXPECT_EQ(player_stick_to_surface(player_), r.want) << r.x << "," << r.y;
  }
  // Without a carrier the hold test has no box: 0.
  player_carrier = 0;
  // With no carrier the orientation switch is asked, so the action is named there too. The place
  // (84, 90) held on the carrier, so the 0 comes from the missing box.
  name_case(stick_orientation_cases, 2, 3, 0x422200, surface_action::underside_hold);
  p->x = fx(84), p->y = fx(90);
  EXPECT_EQ(player_stick_to_surface(player_), 0u);
}

TEST_F(Surface, StepsRunTheOrientationStepOnce) {
  actor* p = actor_at(player_);
  // Attribute 45 steps left; the orientation step (k = 0) steps left again, but only once.
  world().cell(3, 3, 0, 45);
  name_case(stick_attribute_cases, 0, 0, 0x422120, surface_action::step_left);
  name_case(stick_orientation_cases, 0, 0, 0x422120, surface_action::step_left);
  EXPECT_EQ(player_stick_to_surface(player_), 1u);
  // The player at (100, 100) lies in cell (3, 3), which covers 96..127 px both ways. The 6 px are
  // the sum of the attribute's step and the orientation's step; a further step would go past 94.
  EXPECT_EQ(p->x, fx(94));
}

}  // namespace
}  // namespace collision_test
