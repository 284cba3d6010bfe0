// The default test handler: frame boxes, hitbox pairs, the three ways of measuring, the contact
// fields and both contact handlers; and the contact side against a top profile.
#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/collision/collision.h"
#include "game/collision/hitbox_test.h"

namespace collision_test {
namespace {

// The box runs from the actor's own position to 10 px right and down, so an actor's coordinates
// are its top left corner.
class Contact : public CollisionTest {
 protected:
  void SetUp() override {
    CollisionTest::SetUp();
    box_ = world().frame({0, 0, 10, 10});
  }
  u32 box_ = 0;
};

TEST_F(Contact, SharedEdgeTouchesOneUnitApartDoesNot) {
  const u32 a = world().actor(0, 0, {box_});
  const u32 b = world().actor(10, 0, {box_});
  EXPECT_EQ(collision_hitbox_test(a, b), 1u);
  // b's left edge is now one fixed-point unit past a's right edge at 10 px. Edges count as part of
  // the box, so this is the smallest gap that separates them.
  actor_at(b)->x = fx(10) + 1;
  EXPECT_EQ(collision_hitbox_test(a, b), 0u);
  // x goes back to 0 so that the vertical gap alone decides the answer.
  actor_at(b)->x = fx(0), actor_at(b)->y = fx(10) + 1;
  EXPECT_EQ(collision_hitbox_test(a, b), 0u);
  actor_at(b)->y = fx(-10);
  EXPECT_EQ(collision_hitbox_test(a, b), 1u);
}

TEST_F(Contact, BoxesWithoutTouchingHitboxesStillCallBothHandlers) {
  const u32 fa = world().frame({0, 0, 10, 10}, {{0, 0, 2, 2}});
  const u32 fb = world().frame({0, 0, 10, 10}, {{0, 0, 2, 2}, {5, 5, 6, 6}});
  // The frame boxes overlap from 8 to 10 px, but a's hitbox ends at 2 px while b's cover 8 to 10
  // and 13 to 14 px. The return value follows the frame boxes, and the record's touching word
  // follows the hitboxes.
  const u32 a = world().actor(0, 0, {fa}), b = world().actor(8, 0, {fb});
  actor_at(a)->contact = kContact, actor_at(b)->contact = kContact;
  // The 77s are leftovers planted so that the zeros checked below must have been written by the
  // test itself.
  actor_at(a)->contact_kind = 77, actor_at(b)->contact_info = 77;
  EXPECT_EQ(collision_hitbox_test(a, b), 1u);
  ASSERT_EQ(calls().contacts.size(), 2u);
  EXPECT_EQ(calls().contacts[0].actor, a);
  EXPECT_EQ(calls().contacts[1].actor, b);
  for (const contact_call& c : calls().contacts) EXPECT_EQ(c.record.touching, 0u);
  EXPECT_EQ(actor_at(a)->contact_kind, 0u);
  EXPECT_EQ(actor_at(b)->contact_info, 0u);
  EXPECT_EQ(actor_at(a)->partner, b);
  EXPECT_EQ(actor_at(b)->partner, a);
  // Each record holds its own frame first.
  EXPECT_EQ(calls().contacts[0].record.own.box_x0, fx(0));
  EXPECT_EQ(calls().contacts[0].record.partner.box_x0, fx(8));
  EXPECT_EQ(calls().contacts[1].record.own.box_x0, fx(8));

  // Now the second hitbox of b meets a's: the first touching pair is recorded both ways.
  calls().contacts.clear();
  // b's first hitbox now covers -5 to -3 px and misses a's 0 to 2 px, while its second covers 0 to
  // 1 px and meets it.
  actor_at(b)->x = fx(-5), actor_at(b)->y = fx(-5);
  EXPECT_EQ(collision_hitbox_test(a, b), 1u);
  EXPECT_EQ(calls().contacts[0].record.touching, 1u);
  // The word at offset 16 of a frame is the address of its hitbox list, and a hitbox takes 16
  // bytes, so lb + 16 is b's second one. An actor's contact_kind points to its own touching hitbox
  // and contact_info to its partner's.
  const u32 la = rd32(fa + 16), lb = rd32(fb + 16);
  EXPECT_EQ(actor_at(a)->contact_kind, la);
  EXPECT_EQ(actor_at(a)->contact_info, lb + 16);
  EXPECT_EQ(actor_at(b)->contact_kind, lb + 16);
  EXPECT_EQ(actor_at(b)->contact_info, la);
  // The counter covers both calls: the frame boxes overlapped each time, though hitboxes met just
  // once.
  EXPECT_EQ(collision_box_overlaps, 2u);
}

TEST_F(Contact, FirstHandlerClearingTheSecondsSkipsIt) {
  const u32 a = world().actor(0, 0, {box_}), b = world().actor(5, 5, {box_});
  actor_at(a)->contact = kContact, actor_at(b)->contact = kContact;
  // The hook runs inside a's contact handler, so b's handler word must be read after a's has
  // returned for this change to count.
  calls().on_contact = [b](u32 who) {
    if (who != b) actor_at(b)->contact = 0;
  };
  EXPECT_EQ(collision_hitbox_test(a, b), 1u);
  ASSERT_EQ(calls().contacts.size(), 1u);
  EXPECT_EQ(calls().contacts[0].actor, a);
}

TEST_F(Contact, TheWayOfMeasuringFollowsAngleAndScale) {
  struct row {
    i32 angle, scale_x;
    u32 plain, quarter, turned;
  };
  // A whole turn is 0x1000000, so that angle measures like 0. The quarter turns 0x400000 and
  // 0xC00000 have their own way, and the angles between them, or a scale one unit off 0x10000, go
  // to the turned test.
  const row rows[] = {
      {0, 0x10000, 1, 0, 0},        {0x400000, 0x10000, 0, 1, 0},  {0x410000, 0x10000, 0, 0, 1},
      {0, 0x10001, 0, 0, 1},        {0x1000000, 0x10000, 1, 0, 0}, {0x1FFFFF, 0x10000, 0, 0, 1},
      {0xC00000, 0x10000, 0, 1, 0},
  };
  // A box centred on the actor covers the same area after a quarter turn, so b at (2, 2) px
  // overlaps it in each row and the counters alone tell the ways apart.
  const u32 centred = world().frame({-10, -10, 10, 10});
  for (const row& r : rows) {
    const u32 a = world().actor(0, 0, {centred}), b = world().actor(2, 2, {box_});
    actor_at(a)->angle = r.angle, actor_at(a)->scale_x = r.scale_x;
    collision_plain_tests = 0, collision_quarter_tests = 0, collision_turned_tests = 0;
    EXPECT_EQ(collision_hitbox_test(a, b), 1u) << std::hex << r.angle;
    EXPECT_EQ(collision_plain_tests, r.plain) << std::hex << r.angle;
    EXPECT_EQ(collision_quarter_tests, r.quarter) << std::hex << r.angle;
    EXPECT_EQ(collision_turned_tests, r.turned) << std::hex << r.angle;
    // Both actors go back to the pool before the next row, so the rows do not pile up.
    actor_remove(a), actor_remove(b), actor_free_removed();
  }
}

TEST_F(Contact, FlippedHitboxCoversTheMirroredSpan) {
  // (2, -8) .. (6, -4) px under x flip covers x -6 .. -2 px.
  const u32 fa = world().frame({-10, -10, 10, 10}, {{2, -8, 6, -4}});
  const u32 fb = world().frame({0, 0, 0, 0}, {{0, 0, 0, 0}});
  const u32 a = world().actor(0, 0, {fa}, kActorFlipX);
  struct row {
    i32 x;
    bool touching;
  };
  // b is a single point at y -6 px, inside a's frame box in each row, so the test returns 1
  // throughout and the touching word tells whether the hitbox was hit. The last row, x 3 px, would
  // hit the unmirrored span of 2 to 6 px.
  for (const row& r : {row{-7, false}, row{-6, true}, row{-2, true}, row{-1, false}, row{3, false}}) {
    const u32 b = world().actor(r.x, -6, {fb});
    actor_at(b)->contact = kContact;
    calls().contacts.clear();
    ASSERT_EQ(collision_hitbox_test(a, b), 1u);
    EXPECT_EQ(calls().contacts[0].record.touching, r.touching ? 1u : 0u) << r.x;
  }
}

TEST_F(Contact, QuarterTurnTurnsTheHitboxes) {
  // A hitbox to the right, (4, 0) .. (8, 2) px, turned a quarter: (-2, 4) .. (0, 8) px.
  const u32 fa = world().frame({-10, -10, 10, 10}, {{4, 0, 8, 2}});
  const u32 fb = world().frame({0, 0, 0, 0}, {{0, 0, 0, 0}});
  const u32 a = world().actor(0, 0, {fa});
  actor_at(a)->angle = 0x400000;
  // The turn takes (x, y) to (-y, x), so (4, 0) becomes (0, 4) and (8, 2) becomes (-2, 8). The
  // point (-1, 6) lies in the turned hitbox, while (6, 1) lies in the unturned one.
  const u32 below = world().actor(-1, 6, {fb}), right = world().actor(6, 1, {fb});
  actor_at(below)->contact = kContact, actor_at(right)->contact = kContact;
  collision_hitbox_test(a, below);
  collision_hitbox_test(a, right);
  ASSERT_EQ(calls().contacts.size(), 2u);
  EXPECT_EQ(calls().contacts[0].record.touching, 1u);
  EXPECT_EQ(calls().contacts[1].record.touching, 0u);
}

TEST_F(Contact, TurnedTestScalesCornersNotTheBox) {
  // a, box 0 .. 10 px scaled 2.0 at the origin: its scaled corner (20, 0) px reaches b's box
  // around (19, 1) px; but b's corners around (15, 5) px, inside the scaled box only, are tested
  // against a's unscaled one.
  const u32 a = world().actor(0, 0, {box_});
  actor_at(a)->scale_x = actor_at(a)->scale_y = 0x20000;
  const u32 small = world().frame({-2, -2, 2, 2});
  // b covers 17 to 21 px across and -1 to 3 px down, which takes in a's scaled corner at (20, 0)
  // px.
  const u32 b = world().actor(19, 1, {small});
  actor_at(a)->contact = kContact, actor_at(b)->contact = kContact;
  EXPECT_EQ(collision_hitbox_test(a, b), 1u);
  ASSERT_EQ(calls().contacts.size(), 2u);
  EXPECT_EQ(calls().contacts[0].record.turned, 1u);
  EXPECT_EQ(calls().contacts[0].record.own.frame, 0u) << "the turned test builds no placed frames";
  actor_at(b)->x = fx(15), actor_at(b)->y = fx(5);
  EXPECT_EQ(collision_hitbox_test(a, b), 0u);
  // b now starts at 23 px, beyond the scaled corner at 20 px, so neither box holds a corner of the
  // other.
  actor_at(b)->x = fx(25), actor_at(b)->y = fx(1);
  EXPECT_EQ(collision_hitbox_test(a, b), 0u);
}

TEST_F(Contact, MissingFramesReportNoContact) {
  const u32 a = world().actor(0, 0, {box_}), b = world().actor(0, 0, {box_});
  actor_at(b)->contact = kContact;
  // An animation of -1 gives the actor no frame, so there is no box to test even though both
  // actors share a position.
  actor_at(a)->anim = -1;
  EXPECT_EQ(collision_hitbox_test(a, b), 0u);
  // The left edge at 5 px lies right of the right edge at 4 px. Such a box touches nothing, and
  // the angle set below checks that the turned test agrees.
  const u32 inverted = world().frame({5, 0, 4, 10});
  const u32 c = world().actor(0, 0, {inverted});
  EXPECT_EQ(collision_hitbox_test(c, b), 0u);
  actor_at(c)->angle = 0x10000;
  EXPECT_EQ(collision_hitbox_test(c, b), 0u);
  EXPECT_TRUE(calls().contacts.empty());
}

TEST_F(Contact, ThePassUsesTheDefaultTest) {
  // Bit 1 in the mask of class 1 lets actors of class 1 be tested against each other.
  mask(1, 1u << 1);
  const u32 a = world().actor(0, 0, {box_}), b = world().actor(5, 0, {box_}),
            far = world().actor(50, 0, {box_});
  for (const u32 x : {a, b, far}) {
    actor_at(x)->contact = kContact;
    collision_register(x, 0, 1, kCollisionHitboxTestEntry);
  }
  collision_pass();
  ASSERT_EQ(calls().contacts.size(), 2u);
  // Three actors make three pairs, a-b, a-far and b-far. One of them overlaps, and its two actors
  // account for the two contacts.
  EXPECT_EQ(collision_plain_tests, 3u);
  EXPECT_EQ(collision_box_overlaps, 1u);
}

class ContactSide : public Contact {
 protected:
  // A 40-px wide actor at (100, 100) px whose profile starts at its left edge, 10 px above it,
  // with every column 4 px deep.
  u32 profiled(u32 flags = 0, i32 count = 40) {
    // The count is passed apart from the 40 stored depths, so a test can declare 0 or -1 columns
    // over the same data.
    tov_test::profile_spec p{-20, -10, count, std::vector<u8>(40, 4)};
    return world().actor(100, 100, {world().frame({-20, -10, 20, 10}, {}, &p)}, flags);
  }
  // Builds by hand the record a contact handler would receive and places it in guest memory,
  // because the routine takes an address. With turned set, the placed frames stay zero, as the
  // turned test leaves them, so the answer has to come from the actors themselves.
  u32 side(u32 a, u32 partner, u32 turned = 0) {
    actor_at(a)->partner = partner;
    contact_record rec{};
    rec.turned = turned;
    if (turned == 0) {
      placed_frame_build(a, &rec.own);
      placed_frame_build(partner, &rec.partner);
    }
    const u32 at = scratch(sizeof rec);
    guest_write(at, rec);
    return collision_contact_side(a, at);
  }
};

TEST_F(ContactSide, PartnerWithinAndBelowTheSurface) {
  const u32 a = profiled();
  const u32 foot = world().frame({-4, -8, 4, 0});
  struct row {
    i32 x, y;
    u32 want;
  };
  // (The profile flag shares the frame's x0 word: the box starts 2 units right of 80 px.)
  for (const row& r : {row{100, 94, 1}, row{100, 93, 0}, row{84, 100, 0}, row{85, 100, 1}, row{116, 100, 1},
                       row{117, 100, 0}}) {
    const u32 b = world().actor(r.x, r.y, {foot});
    EXPECT_EQ(side(a, b), r.want) << r.x << "," << r.y;
    EXPECT_EQ(side(a, b, 1), r.want) << r.x << "," << r.y << " turned";
  }
  // No profile, or one without columns: 0.
  const u32 b = world().actor(100, 100, {foot});
  EXPECT_EQ(side(world().actor(100, 100, {box_}), b), 0u);
  EXPECT_EQ(side(profiled(0, 0), b), 0u);
  EXPECT_EQ(side(profiled(0, -1), b), 0u);
}

}  // namespace
}  // namespace collision_test
