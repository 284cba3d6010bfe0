// Solid actors as scenarios: a solid and a partner placed for one contact, tested through the
// default test handler, which calls the solid's contact step.
#include "game/collision/solid.h"

#include <gtest/gtest.h>

#include "collision_fixture.h"
#include "game/actors/actor.h"
#include "game/collision/contact_words.h"
#include "game/collision/fixed.h"
#include "game/collision/pending.h"
#include "game/platform/pad.h"
#include "game/platform/ui_strings.h"
#include "game/routine_addresses.h"
#include "runtime/recomp.h"

namespace collision_test {
namespace {

// Each test lets a solid and a partner touch or overlap and calls collision_hitbox_test, which
// reaches solid_contact_step through the solid's contact field. The previous positions choose the
// case: where the partner was last frame decides between a side, the underside and landing.
class Solid : public CollisionTest {
 protected:
  // All 32 masks get a case, and the lowest of the tested bits wins: mask 9 has bits 0 and 3 set
  // and gives 1, while mask 4 has none of them and gives 0.
  void SetUp() override {
    CollisionTest::SetUp();
    // Side cases by the previous boxes: left of it, right of it, under it; else landing.
    for (u32 m = 0; m < 32; ++m)
      solid_side_table.set(m, (m & 1) != 0 ? 1 : (m & 2) != 0 ? 2 : (m & 8) != 0 ? 3 : 0);
    feet_ = world().frame({-4, -8, 4, 0});
  }
  // A solid 40 x 10 px whose top is at (x, y) px, moving by (dx, dy) px this frame.
  u32 solid(u32 motion, i32 dx = 0, i32 dy = 0, const tov_test::profile_spec* profile = nullptr, i32 x = 100,
            i32 y = 100) {
    // The box hangs from the actor's origin, so at the default place it covers 80..120 x 100..110
    // px. The expected positions in the tests are derived from these numbers.
    const u32 s = world().actor(x, y, {world().frame({-20, 0, 20, 10}, {}, profile)});
    actor* r = actor_at(s);
    r->path_flags = motion;
    // The solid already stands at its final place and its motion lies in the difference: x 100
    // with dx 2 gives a previous x of 98.
    r->prev_x = fx(x - dx), r->prev_y = fx(y - dy);
    r->contact = routine_address::solid_contact_step;
    return s;
  }
  // A partner 8 x 8 px standing with its feet at (x, y) px, which were at (px, py) px.
  u32 partner(i32 x, i32 y, i32 was_x, i32 was_y) {
    const u32 p = world().actor(x, y, {feet_});
    actor_at(p)->prev_x = fx(was_x), actor_at(p)->prev_y = fx(was_y);
    return p;
  }
  u32 feet_ = 0;
};

TEST_F(Solid, APlatformCarriesAndLandsItsRider) {
  const u32 s = solid(0, 2, 0);
  const u32 p = partner(100, 100, 100, 100);
  actor_at(p)->support = s;
  // The partner's box ends at y 100, where the solid's begins; sharing that edge is enough for a
  // contact.
  ASSERT_EQ(collision_hitbox_test(s, p), 1u);
  const actor* r = actor_at(p);
  EXPECT_EQ(r->x, fx(102));
  EXPECT_EQ(r->y, fx(100));
  EXPECT_EQ(contact_word(r, kContactFloor), fx(100));
  EXPECT_EQ(r->support2, 0);
  EXPECT_NE(actor_at(s)->flags2 & kLandedOn, 0u);
  EXPECT_EQ(actor_at(s)->x, fx(100)) << "the solid itself is not moved";
}

TEST_F(Solid, SideResolutionPushesOutOfItsSide) {
  const u32 s = solid(kSolidSides);
  // Was left of it, now 2 px into it.
  const u32 p = partner(78, 108, 70, 108);
  // The partner covers 74..82 px, 2 px past the solid's left side at 80, so x goes from 78 to 76.
  // The contact word records the side's line, not the partner's position.
  ASSERT_EQ(collision_hitbox_test(s, p), 1u);
  EXPECT_EQ(actor_at(p)->x, fx(76));
  EXPECT_EQ(contact_word(actor_at(p), kContactRight), fx(80));
  EXPECT_EQ(side_contact_actor, 0u) << "only the player is reported";

  // From the right the mirror; without side resolution only the landing step.
  const u32 q = partner(122, 108, 130, 108);
  collision_hitbox_test(s, q);
  EXPECT_EQ(actor_at(q)->x, fx(124));
  EXPECT_EQ(contact_word(actor_at(q), kContactLeft), fx(120));
  actor_at(s)->path_flags = 0;
  const u32 o = partner(78, 108, 70, 108);
  collision_hitbox_test(s, o);
  EXPECT_EQ(actor_at(o)->x, fx(78));
}

TEST_F(Solid, ASqueezeKillsThePlayerUnlessPushedAside) {
  for (const u32 aside : {0u, kSolidPushAside}) {
    calls().deaths = calls().push_outs = 0;
    const u32 s = solid(kSolidSides | aside);
    const u32 p = partner(78, 108, 70, 108);
    player_actor = p;
    // This line faces the kContactRight line that a push to the left writes; two opposing lines
    // make the squeeze.
    set_contact_word(actor_at(p), kContactLeft, fx(60));  // a wall behind it
    collision_hitbox_test(s, p);
    EXPECT_EQ(calls().deaths, aside != 0 ? 0u : 1u);
    EXPECT_EQ(calls().push_outs, calls().deaths) << "out of the map first";
    EXPECT_LT(actor_at(p)->x, fx(78));
    EXPECT_EQ(side_contact_actor, s);
    EXPECT_EQ(side_contact_kind, 1u);
  }
}

TEST_F(Solid, SurfaceOnlySolidsRegisterThemselves) {
  const u32 p = partner(100, 100, 100, 100);
  player_actor = p;
  u32 s[3];
  for (u32& x : s) x = solid(kSolidSurfaceOnly, 3, 0);
  actor_at(p)->support = s[0];
  for (const u32 x : s) collision_hitbox_test(x, p);
  EXPECT_EQ(player_sensor_solid, s[0]);
  // The second word ends with the last solid tested, s[2], not with s[1], while the first holds
  // the support s[0].
  EXPECT_EQ(player_sensor_solid2, s[2]);
  EXPECT_EQ(actor_at(p)->x, fx(100)) << "never carried";
}

TEST_F(Solid, TheSideResolvingCarrierOnlyHurts) {
  // Hitboxes whose kind (low 16 bits of x0) is 1 on the solid.
  const u32 list = world().actors().words({static_cast<u32>(fx(-20)) | 1, 0, static_cast<u32>(fx(20)),
                                           static_cast<u32>(fx(10)), kHitboxListEnd, 0, 0, 0});
  // solid() passes an empty hitbox list, so this solid is built by hand around the list above.
  const u32 sframe = world().frame_with_list({-20, 0, 20, 10}, list);
  const u32 s = world().actor(100, 100, {sframe});
  actor_at(s)->contact = routine_address::solid_contact_step;
  actor_at(s)->prev_x = fx(97);
  const u32 p = world().actor(100, 100, {world().frame({-4, -8, 4, 0}, {{-4, -8, 4, 0}})});
  player_actor = p;
  player_carrier = s;
  actor_at(p)->support = s;
  for (const u32 motion : {kSolidSides, 0u}) {
    actor_at(s)->path_flags = motion;
    // Both passes use the same player, so x and the hurt counter start over; the solid's 3 px (97
    // to 100) would carry it to 103.
    actor_at(p)->x = fx(100);
    calls().hurts = 0;
    collision_hitbox_test(s, p);
    EXPECT_EQ(calls().hurts, 1u);
    EXPECT_EQ(actor_at(p)->x, motion != 0 ? fx(100) : fx(103)) << "a plain carrier still carries";
  }
}

TEST_F(Solid, MovingVerticallyNeedsLeftOrRightHeld) {
  for (const bool held : {false, true}) {
    // The solid moves down 1 px in both passes. With this byte 0 the partner stays 2 px inside at
    // 78; with it 1 the push to 76 takes place.
    wr8(button_bytes, held ? 1 : 0);
    const u32 s = solid(kSolidSides | kSolidNeedsSideways, 0, 1);
    const u32 p = partner(78, 108, 70, 108);
    collision_hitbox_test(s, p);
    EXPECT_EQ(actor_at(p)->x, held ? fx(76) : fx(78));
  }
  // Not moving vertically: unaffected.
  wr8(button_bytes, 0);
  const u32 s = solid(kSolidSides | kSolidNeedsSideways, 1, 0);
  const u32 p = partner(78, 108, 70, 108);
  collision_hitbox_test(s, p);
  EXPECT_EQ(actor_at(p)->x, fx(76));
}

TEST_F(Solid, AboveTheTopOfASideOnlyTheLeftSetsSupport) {
  // The profile's ends put both sides' tops 5 px below the box top.
  const tov_test::profile_spec prof{-20, 0, 40, std::vector<u8>(40, 6)};
  const u32 s = solid(kSolidSides, 0, 0, &prof);
  // Both feet are at 103 px, inside the box but above the side tops at 100 + 5 = 105. Last frame
  // the partners were clear of the box, with their near edges at 74 and 126.
  const u32 left = partner(78, 103, 70, 103), right = partner(122, 103, 130, 103);
  for (const u32 p : {left, right}) {
    actor_at(p)->vy = -kPixel;  // rising: no landing afterwards
    collision_hitbox_test(s, p);
  }
  EXPECT_EQ(actor_at(left)->support, s);
  EXPECT_EQ(actor_at(left)->support2, static_cast<i32>(kSupportLeftTop));
  EXPECT_EQ(actor_at(right)->support, 0u);
  EXPECT_EQ(actor_at(left)->x, fx(78)) << "not pushed";
}

TEST_F(Solid, ProfileSurfaceIsHPixelsDownTheSidesHMinusOne) {
  const tov_test::profile_spec prof{-20, 0, 40, std::vector<u8>(40, 6)};
  // Landing: the surface lies 6 px below the base.
  const u32 s = solid(kSolidSides, 0, 0, &prof);
  const u32 p = partner(100, 106, 100, 106);
  actor_at(p)->ground_distance = 0;
  collision_hitbox_test(s, p);
  EXPECT_EQ(actor_at(p)->support, s);
  EXPECT_EQ(contact_word(actor_at(p), kContactFloor), fx(106));

  // The left side's top lies 5 px below it: feet at 104 px are above it, at 105 px not.
  struct row {
    i32 y;
    bool above;
  };
  for (const row& r : {row{104, true}, row{105, false}}) {
    const u32 q = partner(78, r.y + 8, 70, r.y + 8);
    actor_at(q)->y = fx(r.y);
    actor_at(q)->prev_y = fx(r.y);
    actor_at(q)->vy = -kPixel;
    collision_hitbox_test(s, q);
    EXPECT_EQ(actor_at(q)->support == s, r.above) << r.y;
    // The two checks flip together: at 104 px the partner gets support and keeps x 78, at 105 px
    // it gets no support and is pushed.
    EXPECT_EQ(actor_at(q)->x == fx(78), r.above) << r.y;
  }
}

TEST_F(Solid, SupportReachesEightPixelsBelowTheSurface) {
  const tov_test::profile_spec prof{-20, 0, 40, std::vector<u8>(40, 6)};
  const u32 s = solid(0, 0, 0, &prof);
  struct row {
    i32 y;  // 16.16
    bool lands;
  };
  // The surface is at 106 px and the reach ends just before 106 + 8 = 114: exactly 114 is refused,
  // one 16.16 unit less is lifted to 106. partner() takes whole pixels, hence actor_fixed.
  for (const row& r : {row{fx(114), false}, row{fx(114) - 1, true}, row{fx(106), true}}) {
    const u32 p = world().actor_fixed(fx(100), r.y, {feet_});
    collision_hitbox_test(s, p);
    EXPECT_EQ(actor_at(p)->y == fx(106), r.lands) << std::hex << r.y;
  }
}

TEST_F(Solid, LandingToleratesTwoPixelsBelowThePreviousSurface) {
  // The solid is at rest, so its previous surface is also at 100 px. Previous feet at 102 still
  // land; one unit (1/65536 px) more does not.
  const u32 s = solid(0);
  struct row {
    i32 prev_y;
    u32 flags;
    bool player, lands;
  };
  const row rows[] = {
      {fx(102), 0, false, true},
      {fx(102) + 1, 0, false, false},
      {fx(100), 2u << 8, false, false},  // class 2 never lands
      {fx(100), 2u << 8, true, true},    // unless it is the player
  };
  for (const row& r : rows) {
    const u32 p = partner(100, 101, 100, 0);
    actor_at(p)->prev_y = r.prev_y;
    actor_at(p)->flags |= r.flags;
    player_actor = r.player ? p : 0;
    collision_hitbox_test(s, p);
    EXPECT_EQ(actor_at(p)->y == fx(100), r.lands) << std::hex << r.prev_y << " " << r.flags;
  }
}

TEST_F(Solid, LandingTraceAboveDebugLevelTwo) {
  struct row {
    u32 level;
    bool supported;
    size_t lines;
  };
  for (const row& r : {row{2, false, 0}, row{3, false, 1}, row{3, true, 1}}) {
    calls().printed.clear();
    debug_level = r.level;
    const u32 s = solid(0);
    const u32 p = partner(100, 101, 100, 100);
    actor_at(p)->vy = 3 * kPixel;
    if (r.supported) actor_at(p)->support = s;
    collision_hitbox_test(s, p);
    // This has to be an ASSERT: printed[0] is read below and does not exist in an empty list.
    ASSERT_EQ(calls().printed.size(), r.lines) << r.level;
    if (r.lines == 0) continue;
    // y 101 px, the surface 100 px twice, y speed 3 px.
    EXPECT_EQ(calls().printed[0].args, (std::vector<u32>{101, 100, 100, 3}));
    EXPECT_EQ(calls().printed[0].text.rfind(r.supported ? "on solid" : "off solid", 0), 0u)
        << calls().printed[0].text;
  }
}

TEST_F(Solid, UndersideCase) {
  // Was below it, now 2 px into its bottom.
  const u32 s = solid(kSolidSides | kSolidPushAside);
  // The box covers 108..116 px and was at 122..130, below the bottom at 110. Moving y by 2 px to
  // 118 brings its top to 110, and x 76 brings its right edge to the solid's left side at 80.
  const u32 other = partner(90, 116, 90, 130);
  collision_hitbox_test(s, other);
  EXPECT_EQ(actor_at(other)->y, fx(118));
  EXPECT_EQ(contact_word(actor_at(other), kContactCeiling), fx(110));
  EXPECT_EQ(actor_at(other)->x, fx(76)) << "pushed aside first";

  const u32 p = partner(100, 116, 100, 130);
  player_actor = p;
  actor_at(s)->path_flags = kSolidSides | kSolidClingable;
  actor_at(p)->vy = -fx(3);
  collision_hitbox_test(s, p);
  EXPECT_EQ(actor_at(p)->y, fx(118));
  EXPECT_EQ(actor_at(p)->vy, 0);
  // The kind equals the case number of the side table: 3 for the underside here, 1 for the left
  // side in the squeeze test.
  EXPECT_EQ(side_contact_kind, 3u);
}

TEST_F(Solid, ParentedSolidsActAtTheirWorldPosition) {
  // The parent moved 10 px and the solid 2 px within it, so the rider, which stands at the solid's
  // world x of 1000 + 100, moves 12 px to 1112.
  const u32 base = world().actor(1000, 0, {feet_});
  actor_at(base)->prev_x = fx(990);
  const u32 s = solid(0, 2, 0, nullptr, 100, 100);
  actor_at(s)->parent = base;
  const u32 p = partner(1100, 100, 1100, 100);
  actor_at(p)->support = s;
  collision_hitbox_test(s, p);
  EXPECT_EQ(actor_at(p)->x, fx(1112)) << "the motion of the solid and its parent";
  // The solid's own fields stay relative to its parent: after the contact they must hold 100 and
  // 98, not the world values 1100 and 1088.
  EXPECT_EQ(actor_at(s)->x, fx(100));
  EXPECT_EQ(actor_at(s)->prev_x, fx(98));
}

TEST_F(Solid, PathRestart) {
  const u32 a = world().actor(0, 0, {feet_});
  actor* r = actor_at(a);
  r->path_flags = kSolidPathReverse | kSolidSides;
  r->path_pos = 77, r->x = fx(5);
  path_restart(a);
  EXPECT_EQ(r->path_pos, 77u) << "no path: nothing";
  r->path_start = 0x20001000;
  // The second restart goes through the routine address instead of a direct call, so the handler's
  // registration is tested along with its effect: the position becomes the start plus 4, and the
  // reverse flag goes while kSolidSides stays.
  recomp_icall(routine_address::path_restart_handler, {a});
  EXPECT_EQ(r->path_pos, 0x20001004u);
  EXPECT_EQ(r->path_flags, kSolidSides);
  EXPECT_EQ(r->x, fx(5));
}

}  // namespace
}  // namespace collision_test
