// The four shots, the burning away, the shock and the freezing of their victims.
#include "game/objects/shots.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/placed_frame.h"
#include "game/flow/sprite_set.h"
#include "game/objects/burning.h"
#include "game/objects/effects.h"
#include "game/objects/freeze.h"
#include "game/objects/static_noise.h"
#include "game/objects/tree_walk.h"
#include "objects_fixture.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "support/actor_world.h"

namespace objects_test {

// The neighbours the shots ask, answered by the shots' tests while active.
struct shot_neighbours {
  // While this is false every wrapper below forwards to the real function; the fixture's SetUp
  // turns it on. It lives in the same struct as the answers and recordings, so replacing the
  // struct also switches it off.
  bool active = false;
  // These three are handed back as the result of the matching neighbour call. A nonzero cull also
  // removes the actor that was asked about.
  u32 side = 0, ground = 0, cull = 0;
  // An empty function is allowed and answers 0 for every tile, so tests that don't care about the
  // level can leave it unset.
  std::function<u32(i32, i32)> tile_flags;
  // The reregistered list is flat: each call appends two entries, the actor and then its class, so
  // one call leaves {actor, class}.
  std::vector<u32> scored, solid_steps, reregistered;
  std::vector<std::vector<u32>> registered;  // actor, mask, class, handler
};
// A function-local static is built on first use, so the wrappers and the reset hook can reach it
// whatever order the translation units are initialised in.
shot_neighbours& neighbours() {
  static shot_neighbours n;
  return n;
}
namespace {
// Assigning a fresh struct drops the recordings, the scripted answers and the active flag
// together, so afterwards the wrappers forward to the real functions again.
void clear_neighbours() { neighbours() = shot_neighbours{}; }
TOV_ON_RESET(clear_neighbours);
}  // namespace

}  // namespace objects_test

using objects_test::neighbours;
// Outside the shots' tests every neighbour is the real one.
extern "C" {
// The __real_ and __wrap_ prefixes follow the linker's --wrap convention: a call to the symbol
// lands in __wrap_, and __real_ reaches the genuine function. The rest of each name is the mangled
// C++ symbol, so extern "C" is needed to stop it being mangled a second time. A changed parameter
// list changes the mangled name, and both declarations and the link options must then follow.
u32 __real__Z22collision_contact_sidejj(u32 a, u32 c);
u32 __real__Z17tile_ground_aheadj(u32 a);
u32 __real__Z17camera_cull_actorj(u32 a);
void __real__Z23score_award_type_pointsjj(u32 a, u32 b);
u32 __real__Z19level_tile_flags_atii(i32 x, i32 y);
void __real__Z18solid_contact_stepjj(u32 a, u32 c);
void __real__Z20collision_reregisterjj(u32 a, u32 cls);
void __real__Z18collision_registerjjjj(u32 a, u32 mask, u32 cls, u32 handler);

u32 __wrap__Z22collision_contact_sidejj(u32 a, u32 c) {
  return neighbours().active ? neighbours().side : __real__Z22collision_contact_sidejj(a, c);
}
u32 __wrap__Z17tile_ground_aheadj(u32 a) {
  if (!neighbours().active) return __real__Z17tile_ground_aheadj(a);
  return static_cast<u32>(neighbours().ground);
}
// A scripted cull must have the side effect as well as the result: the actor is removed here, so a
// test can see the shot flagged as removed and not merely told that it was culled.
u32 __wrap__Z17camera_cull_actorj(u32 a) {
  if (!neighbours().active) return __real__Z17camera_cull_actorj(a);
  if (neighbours().cull != 0) actor_remove(a);
  return neighbours().cull;
}
// Only the actor is recorded; the second argument is dropped, so the tests can say who was scored
// but not with which value.
void __wrap__Z23score_award_type_pointsjj(u32 a, u32 b) {
  if (!neighbours().active) return __real__Z23score_award_type_pointsjj(a, b);
  neighbours().scored.push_back(a);
}
u32 __wrap__Z19level_tile_flags_atii(i32 x, i32 y) {
  if (!neighbours().active) return __real__Z19level_tile_flags_atii(x, y);
  return neighbours().tile_flags ? neighbours().tile_flags(x, y) : 0;
}
// In active mode the step is recorded and not carried out, so the contacting actor is not moved by
// it.
void __wrap__Z18solid_contact_stepjj(u32 a, u32 c) {
  if (!neighbours().active) return __real__Z18solid_contact_stepjj(a, c);
  neighbours().solid_steps.push_back(a);
}
void __wrap__Z20collision_reregisterjj(u32 a, u32 cls) {
  if (!neighbours().active) return __real__Z20collision_reregisterjj(a, cls);
  neighbours().reregistered.push_back(a), neighbours().reregistered.push_back(cls);
}
// Each call becomes one four-word row, which lets a test compare a whole registration at once and
// filter rows by their first word.
void __wrap__Z18collision_registerjjjj(u32 a, u32 mask, u32 cls, u32 handler) {
  if (!neighbours().active) return __real__Z18collision_registerjjjj(a, mask, cls, handler);
  neighbours().registered.push_back({a, mask, cls, handler});
}
}

namespace objects_test {
namespace {

constexpr i32 kVictimType = 50;
constexpr u32 kPieceBase = 0;

class Shots : public ObjectsTest {
 protected:
  // The order matters: the fresh struct has active false, so the flag has to be set after the
  // assignment. The base fixture comes first because the type is declared in the world it
  // provides.
  void SetUp() override {
    ObjectsTest::SetUp();
    neighbours() = shot_neighbours{};
    neighbours().active = true;
    world().actors().type(kVictimType, 2);
  }
  tov_test::actor_world& aw() { return world().actors(); }

  // A victim on animation `anim` (frame 0) at (x, y) px, shot_vulnerable unless told.
  u32 victim(i32 anim, i32 x, i32 y, bool vulnerable = true) {
    // The animation and frame are set before anything else because frame_of looks up the record of
    // the actor's current frame; calling it on a victim without them would reach a different
    // record.
    const u32 v = world().actor(kVictimType, x, y);
    actor_at(v)->anim = anim;
    actor_at(v)->frame = 0;
    if (vulnerable) actor_at(v)->flags |= kActorShotVulnerable;
    return v;
  }
  // The victim's current frame record with this box (px) and hit rectangles (px, {x0,y0,x1,y1}).
  u32 frame_of(u32 a, std::vector<i32> box, const std::vector<std::vector<i32>>& rects = {}) {
    // The record belongs to the animation frame, not to the actor. In the tree test the parts on
    // animation 12 share the box that is written for the root.
    const u32 f = actor_current_frame(a);
    // The box fills the first four words of the record in the order x0, y0, x1, y1, converted from
    // pixels.
    for (u32 i = 0; i < 4; ++i) wr32(f + 4 * i, static_cast<u32>(fx(box[i])));
    if (!rects.empty()) {
      std::vector<u32> w;
      for (const auto& r : rects)
        for (const i32 v : r) w.push_back(static_cast<u32>(fx(v)));
      // The list is read four words at a time, so the end marker takes the place of a rectangle's
      // first word and three zeros pad it to a full entry.
      w.push_back(kHitboxListEnd), w.push_back(0), w.push_back(0), w.push_back(0);
      // The word right after the box holds the address of the hit rectangle list. It is left
      // untouched when no rectangles are given, so a test that needs a null list writes it itself.
      wr32(f + 16, aw().words(w));
    }
    return f;
  }
  // A first piece for the frame whose palette has 16 or 256 colours, entry j = base + j.
  u32 piece_with_palette(u32 frame, u32 colours, u16 base = 0x4000) {
    // The returned address points past a four-byte header; the byte at its start says whether the
    // palette has 256 colours (1) or 16 (0). Code given only the palette address finds it at pal -
    // 4.
    const u32 pal = aw().alloc(4 + 2 * colours) + 4;
    wr8(pal - 4, colours == 256 ? 1 : 0);
    // Entry values start at 0x4000 while ramp colours start at 0x100, so a test can tell from a
    // value alone whether an entry came from the palette or from the ramp.
    for (u32 j = 0; j < colours; ++j) wr16(pal + 2 * j, static_cast<u16>(base + j));
    const u32 piece = aw().alloc(20);
    // The palette address sits at byte 12 of the piece, and the frame points to a list of piece
    // addresses closed by 0.
    wr32(piece + 12, pal);
    wr32(frame + offsetof(sprite_frame, pieces), aw().words({piece, 0}));
    return pal;
  }
  // Ramp of n colours 0x100 + i, ended by -1, as mode m.
  u32 ramp(u32 n, u32 mode = 0) {
    // The size is a four-byte header, two bytes per colour and two for the end marker. With n = 21
    // the marker lands at colour index 21, the first index after the last real colour.
    const u32 r = aw().alloc(4 + 2 * n + 2);
    for (u32 i = 0; i < n; ++i) wr16(r + 4 + 2 * i, static_cast<u16>(0x100 + i));
    wr16(r + 4 + 2 * n, kBurnRampEnd);
    burn_ramp_table.set(mode, r);
    return r;
  }
  // A contact record with its first word set, the shot touching `partner` through a rectangle
  // of this kind.
  u32 contact(u32 shot, u32 partner, u32 kind) {
    // The contact is spread over two places: the returned record, whose nonzero first word says
    // that there is a contact, and the shot's own partner and contact_info fields. The helper
    // therefore changes the shot, and the record is only meaningful together with that shot.
    const u32 rec = scratch(96);
    wr32(rec, 1);
    actor_at(shot)->partner = partner;
    actor_at(shot)->contact_info = aw().words({kind, 0, 0, 0});
    return rec;
  }
  u32 shot(u32 init_entry, i32 x, i32 y) {
    // The shot is made by running its init routine through its entry address on a plain actor of
    // type 60, so the init's registration is exercised along with its effect.
    const u32 s = world().actor(60, x, y);
    recomp_icall(init_entry, {s, 0});
    return s;
  }
  static u32 effects() { return static_cast<u32>(of_type(kEffectType).size()); }
  static std::vector<i32> effect_anims() {
    std::vector<i32> out;
    for (const u32 e : of_type(kEffectType)) out.push_back(actor_at(e)->anim);
    return out;
  }
  // Removal only sets a flag; the record stays readable until actor_free_removed runs. That is why
  // the tests can still check fields of a removed shot or victim.
  static bool removed(u32 a) { return (actor_at(a)->flags & kActorRemoved) != 0; }
  // Going through the actor's own draw word means that a handler swapped by a conversion, or by
  // the previous draw, is the one that runs.
  static void draw(u32 a) { recomp_icall(actor_at(a)->draw, {a}); }
  static i32 word(u32 a, u32 off) { return static_cast<i32>(rd32(a + off)); }
};

// --- the shots' flight

TEST_F(Shots, InitsSetTheirAnimationsMarginsAndTrailTimers) {
  struct row {
    u32 entry;
    i32 anim;
    u32 margin;
    i32 ground, trail_lo, trail_hi;
  } rows[] = {{0x431DC0, 26, kShotCullMargin, kShotGroundDistance, 1, 5},
              {0x432650, 29, kShotCullMargin, kShotGroundDistance, 0, 0},
              {0x432A70, 31, kShotCullMargin, kShotGroundDistance, 2, 5},
              {0x433380, 26, kPlainShotCullMargin, 0x7FFFFFFF, 1, 5}};  // left as spawned
  for (const row& r : rows) {
    // The trail timer may differ from one spawn to the next, so the init is repeated and only the
    // bounds are checked. Where both bounds are 0 the check is exact.
    for (int n = 0; n < 20; ++n) {
      const u32 s = shot(r.entry, 10, 10);
      EXPECT_EQ(actor_at(s)->anim, r.anim);
      EXPECT_EQ(actor_at(s)->cull_margin, static_cast<i32>(r.margin));
      EXPECT_EQ(actor_at(s)->ground_distance, r.ground);
      EXPECT_EQ(word(s, shot_fields::look_ahead), 2);
      EXPECT_GE(word(s, shot_fields::trail_timer), r.trail_lo);
      EXPECT_LE(word(s, shot_fields::trail_timer), r.trail_hi);
      // The shot is flagged and then freed on each pass, so the twenty spawns per row don't pile
      // up in the pool.
      actor_remove(s);
      actor_free_removed();
    }
  }
}

TEST_F(Shots, TrailsFollowTheirTimersAndTheFrameStepsEverySecondUpdate) {
  // Burning every 1..5 updates, rising; freeze every 2..5 at an eighth of the speed; plain none.
  struct row {
    u32 init, update;
    i32 anim, lo, hi;
  } rows[] = {{0x431DC0, 0x431E00, 27, 1, 5}, {0x432A70, 0x432AB0, 32, 2, 5}, {0x433380, 0x4333C0, -1, 0, 0}};
  for (const row& r : rows) {
    const u32 s = shot(r.init, 100, 100);
    actor* a = actor_at(s);
    // The limits are raised far above the speeds so that clamping can't alter them, and the
    // position check below can expect exactly one full velocity step per update.
    a->vx = 0x40000, a->vy = -0x20000, a->vx_limit = a->vy_limit = 0x7FFF0000;
    std::vector<int> gaps;
    int last = 0;
    for (int n = 1; n <= 60; ++n) {
      const u32 before = effects();
      recomp_icall(r.update, {s});
      // A trail is noticed by the rise in the number of effects. Nothing updates the effects here,
      // so the earlier ones stay and the count grows.
      if (effects() > before) {
        gaps.push_back(n - last), last = n;
        const actor* e = actor_at(a->next);  // placed just after the shot
        EXPECT_EQ(e->type, static_cast<i32>(kEffectType));
        EXPECT_EQ(e->anim, r.anim);
        EXPECT_EQ(e->state, kEffectAnimateOnce);
        // The freeze trail inherits an eighth of the shot's velocity: 0x40000 / 8 = 0x8000 across
        // and -0x20000 / 8 = -0x4000 up. It needs both move flags to travel that way.
        if (r.anim == 32) {
          EXPECT_EQ(e->vx, 0x8000);
          EXPECT_EQ(e->vy, -0x4000);
          EXPECT_EQ(e->flags & (kActorMoveX | kActorMoveY), kActorMoveX | kActorMoveY);
        } else {
          // The burning trail starts with an upward or zero speed and a positive vertical
          // acceleration, which slows the rise. Only vertical movement is enabled, so it stays at
          // the x where the shot dropped it.
          EXPECT_LE(e->vy, 0);
          EXPECT_GT(e->vy, -0x40000);
          EXPECT_EQ(e->ay, 0x4000);
          EXPECT_EQ(e->flags & (kActorMoveX | kActorMoveY), kActorMoveY);
          EXPECT_EQ(e->x, a->x);
        }
      }
      // Integer division gives the rhythm: after update 1 the frame is 0, after 2 and 3 it is 1,
      // after 4 it is 2.
      EXPECT_EQ(a->frame, n / 2);
      EXPECT_EQ(a->x, fx(100) + n * 0x40000);
    }
    if (r.anim < 0) {
      EXPECT_TRUE(gaps.empty());
      // The plain shot's timer starts between 1 and 5 and loses one per update without being
      // renewed, so sixty updates take it well below zero.
      EXPECT_LT(word(s, shot_fields::trail_timer), 0);  // only counted down
    } else {
      // With gaps of at most 5, sixty updates give at least twelve trails. Asserting a minimum
      // keeps the loop below from passing on an empty list.
      ASSERT_GT(gaps.size(), 8u);
      for (const int g : gaps) EXPECT_TRUE(g >= r.lo && g <= r.hi) << g;
    }
    for (const u32 e : of_type(kEffectType)) actor_remove(e);
    actor_remove(s);
    actor_free_removed();
  }
}

TEST_F(Shots, TheUpdateFrameSnapshotsCullsAndEndsWithTheSupportWords) {
  const u32 s = shot(0x431DC0, 50, 60);
  actor* a = actor_at(s);
  a->vx = 0x10000, a->vx_limit = 0x7FFF0000;
  a->flags2 |= kActor2InWater;
  // A support2 of -1 stands for a support that nobody has renewed; the update's last step then
  // clears support. With 0 the support survives, and the word goes back to -1 ready for the next
  // update.
  a->support = 0x1234, a->support2 = -1;
  recomp_icall(0x431E00, {s});
  EXPECT_EQ(a->prev_x, fx(50));
  EXPECT_EQ(a->snapshot[kSnapshotAnim], 26);
  // The water bit is moved, not copied: the current one is cleared and the previous one set, so
  // water has to be reported anew on each update.
  EXPECT_EQ(a->flags2 & (kActor2InWater | kActor2WasInWater), kActor2WasInWater);
  EXPECT_EQ(a->support, 0u);  // not confirmed this frame
  a->support = 0x1234, a->support2 = 0;
  recomp_icall(0x431E00, {s});
  EXPECT_EQ(a->support, 0x1234u);  // confirmed
  EXPECT_EQ(a->support2, -1);
  // Culled: nothing moves, the end step still runs.
  neighbours().cull = 1;
  const i32 x = a->x, frame = a->frame;
  // Support still holds 0x1234 from the confirmed update, so finding it 0 after the culled call
  // proves that the end step ran even though the movement and the frame step were skipped.
  a->support2 = -1;
  recomp_icall(0x431E00, {s});
  EXPECT_TRUE(removed(s));
  EXPECT_EQ(a->x, x);
  EXPECT_EQ(a->frame, frame);
  EXPECT_EQ(a->support, 0u);
}

TEST_F(Shots, OnTheGroundEachKindBurstsItsWayAndIsRemoved) {
  // The scripted answer makes each shot find ground on its first update, so the burst can be
  // checked after a single call.
  neighbours().ground = 1;
  struct row {
    u32 init, update;
    std::vector<i32> anims;
  } rows[] = {{0x431DC0, 0x431E00, std::vector<i32>(6, 27)},
              {0x432A70, 0x432AB0, std::vector<i32>(6, 32)},
              {0x432650, 0x432680, {30}},
              {0x433380, 0x4333C0, {}}};
  for (const row& r : rows) {
    const u32 s = shot(r.init, 80, 90);
    // A timer of 50 can't run out in one update, so all effects counted afterwards come from the
    // burst.
    wr32(s + shot_fields::trail_timer, 50);  // no trail this update
    recomp_icall(r.update, {s});
    EXPECT_TRUE(removed(s));
    EXPECT_EQ(effect_anims(), r.anims);
    if (r.anims.size() == 1) {  // the shock's ground spark
      const actor* e = actor_at(of_type(kEffectType)[0]);
      EXPECT_EQ(e->timer, 6);
      EXPECT_EQ(e->state, 65);
      EXPECT_EQ(e->scale_x, 0x8000);
      EXPECT_EQ(e->angle, 0x10000);
      EXPECT_EQ(e->effect_value, 0x1F800000);
      EXPECT_EQ(word(of_type(kEffectType)[0], effect_fields::spin_speed), 0x320000);
    }
    EXPECT_EQ(actor_at(s)->frame, 0) << "the frame step finishes on the removed record";
    // The counter stands at 1 after one update and the frame is still 0, since the frame only
    // moves on every second update.
    EXPECT_EQ(word(s, shot_fields::frame_step), 1);
    for (const u32 e : of_type(kEffectType)) actor_remove(e);
    actor_free_removed();
  }
}

// --- contacts

struct contact_row {
  // The name is only used for the failure trace; the fields after it are the inputs, and the row
  // of flags from mark onwards holds the expected results.
  const char* name;
  u32 kind;
  bool vulnerable;
  bool proof;  // flags2 0x10000
  u32 side;
  // What follows: victim marked, sound, points, conversion, sparks, burst, shot removed.
  bool mark, sound, points, converted, sparks, burst, gone;
};

TEST_F(Shots, BurningShotContacts) {
  const contact_row rows[] = {
      {"kind 0 vulnerable", 0, true, false, 0, true, true, true, true, true, true, true},
      {"kind 2 vulnerable", 2, true, false, 0, true, true, true, true, true, true, true},
      {"kind 1", 1, true, false, 0, false, false, false, false, false, true, true},
      {"kind 5", 5, true, false, 0, false, false, false, false, false, true, true},
      {"not vulnerable", 0, false, false, 0, true, false, false, false, false, true, true},
      {"burn-proof", 0, true, true, 0, true, false, false, false, false, true, true},
      {"side 1", 0, true, false, 1, false, false, false, false, false, false, false},
  };
  for (const contact_row& c : rows) {
    SCOPED_TRACE(c.name);
    // Replacing the struct empties the list of scored actors left by the previous row; active has
    // to be set again because the fresh struct has it off.
    neighbours() = shot_neighbours{};
    neighbours().active = true;
    neighbours().side = c.side;
    const u32 v = victim(5, 100, 100, c.vulnerable);
    frame_of(v, {-8, -16, 8, 0}, {{-4, -4, 4, 4}});
    if (c.proof) actor_at(v)->flags2 |= kActor2BurnProof;
    const u32 s = shot(0x431DC0, 90, 100);
    // The list is cleared after the spawn, so that only sounds made by the contact itself are
    // counted.
    objects_calls().at_actor.clear();
    recomp_icall(0x432390, {s, contact(s, v, c.kind)});
    EXPECT_EQ((actor_at(v)->flags2 & kActor2ShotHitMark) != 0, c.mark);
    EXPECT_EQ(objects_calls().at_actor.size(), c.sound ? 1u : 0u);
    if (c.sound) EXPECT_EQ(objects_calls().at_actor[0], (std::pair<u32, u32>{s, kSoundBurnHit}));
    EXPECT_EQ(neighbours().scored.size(), c.points ? 1u : 0u);
    // A victim counts as converted when its draw handler has become the burn's. A marked victim
    // need not be converted: the burn-proof and the not vulnerable rows expect the mark alone.
    EXPECT_EQ(actor_at(v)->draw == kBurnDrawEntry, c.converted);
    size_t sparks = 0, burst = 0;
    // Both kinds are effects of the same type, so animation 28 separates the sparks over the
    // victim from the pieces of the burst.
    for (const u32 e : of_type(kEffectType)) (actor_at(e)->anim == 28 ? sparks : burst) += 1;
    EXPECT_EQ(sparks, c.sparks ? 3u : 0u);  // one 8 x 8 px rectangle: 3 sparks
    EXPECT_EQ(burst, c.burst ? 6u : 0u);
    EXPECT_EQ(removed(s), c.gone);
    actor_remove(v);
    for (const u32 e : of_type(kEffectType)) actor_remove(e);
    actor_remove(s);
    actor_free_removed();
  }
  // No contact at all: nothing.
  const u32 v = victim(5, 100, 100);
  const u32 s = shot(0x431DC0, 90, 100);
  const u32 rec = contact(s, v, 0);
  // Partner and kind are set up as for a hit, and only the record's first word is cleared. This
  // shows that the word alone decides whether there is a contact.
  wr32(rec, 0);
  shot_burn_contact(s, rec);
  EXPECT_FALSE(removed(s));
  EXPECT_EQ(actor_at(v)->flags2 & kActor2ShotHitMark, 0u);
}

// Directions run 256 to a turn in steps of 32. The angle's upper 16 bits are cut down to a
// multiple of 32 and added to 64: 0x1F gives 64 + 0, 0x20 gives 64 + 32 = 96, and 0xE0 gives 64 +
// 224 = 288, which wraps to 32. A flipped shot is turned by half, 64 + 128 = 192.
TEST_F(Shots, TheBurnGetsTheDirectionOfTravel) {
  struct row {
    i32 angle;
    bool flip;
    i32 dir;
  } rows[] = {
      {0, false, 64}, {0, true, 192}, {0x1F0000, false, 64}, {0x200000, false, 96}, {0xE00000, false, 32}};
  for (const row& r : rows) {
    const u32 v = victim(5, 100, 100);
    const u32 s = shot(0x431DC0, 90, 100);
    actor_at(s)->angle = r.angle;
    if (r.flip) actor_at(s)->flags |= kActorFlipX;
    shot_burn_contact(s, contact(s, v, 0));
    EXPECT_EQ(word(v, burn_fields::direction), r.dir) << r.angle << " " << r.flip;
  }
}

// Unlike the burning shot, this one leaves no hit mark in any row and throws no effects on
// contact. A hit that doesn't convert the victim still uses up the shot, except on side 1, where
// the contact is ignored.
TEST_F(Shots, ShockShotContacts) {
  const contact_row rows[] = {
      {"kind 0 vulnerable", 0, true, false, 0, false, true, true, true, false, false, true},
      {"kind 2 vulnerable", 2, true, false, 0, false, true, true, true, false, false, true},
      {"kind 1", 1, true, false, 0, false, false, false, false, false, false, true},
      {"not vulnerable", 0, false, false, 0, false, false, false, false, false, false, true},
      {"side 1", 0, true, false, 1, false, false, false, false, false, false, false},
  };
  for (const contact_row& c : rows) {
    SCOPED_TRACE(c.name);
    neighbours() = shot_neighbours{};
    neighbours().active = true;
    neighbours().side = c.side;
    const u32 v = victim(5, 100, 100, c.vulnerable);
    const u32 s = shot(0x432650, 90, 100);
    objects_calls().at_actor.clear();
    recomp_icall(0x4329F0, {s, contact(s, v, c.kind)});
    EXPECT_EQ(actor_at(v)->flags2 & kActor2ShotHitMark, 0u);
    EXPECT_EQ(objects_calls().at_actor.size(), c.sound ? 1u : 0u);
    if (c.sound) EXPECT_EQ(objects_calls().at_actor[0], (std::pair<u32, u32>{s, kSoundShockHit}));
    EXPECT_EQ(neighbours().scored.size(), c.points ? 1u : 0u);
    EXPECT_EQ(actor_at(v)->draw == kShockDrawEntry, c.converted);
    EXPECT_EQ(effects(), 0u);
    EXPECT_EQ(removed(s), c.gone);
    actor_remove(v);
    actor_remove(s);
    actor_free_removed();
  }
}

// The plain shot marks a victim but never changes its draw handler and makes no effects. Kind 5
// leaves it flying, whereas the burning shot bursts on the same kind.
TEST_F(Shots, PlainShotContacts) {
  struct row {
    u32 kind, side;
    bool mark, gone;
  } rows[] = {{0, 0, true, true},
              {2, 0, true, true},
              {1, 0, false, true},
              {5, 0, false, false},
              {0, 1, false, false}};
  for (const row& r : rows) {
    neighbours().side = r.side;
    const u32 v = victim(5, 100, 100);
    const u32 s = shot(0x433380, 90, 100);
    recomp_icall(0x433520, {s, contact(s, v, r.kind)});
    EXPECT_EQ((actor_at(v)->flags2 & kActor2ShotHitMark) != 0, r.mark) << r.kind;
    EXPECT_EQ(removed(s), r.gone) << r.kind;
    EXPECT_EQ(effects(), 0u);
    EXPECT_EQ(actor_at(v)->draw, 0u);
    actor_remove(v);
    actor_remove(s);
    actor_free_removed();
  }
}

// The expected counts fit (width + 8) * (height + 8) / 64, rounded down and held to 3. A 4 x 4 px
// rectangle gives 144 / 64 = 2 and an 8 x 8 one gives 256 / 64 = 4, cut to 3. The limit applies
// per rectangle, so the list of three yields 1 + 2 + 3 = 6.
TEST_F(Shots, SparksPerRectangleMirroredWithTheVictim) {
  struct row {
    std::vector<std::vector<i32>> rects;
    bool flip;
    u32 count;
  } rows[] = {{{}, false, 0},
              {{{0, 0, 0, 0}}, false, 1},  // 0 x 0 px: (8 x 8) / 64
              {{{0, 0, 4, 4}}, false, 2},
              {{{0, 0, 8, 8}}, false, 3},
              {{{0, 0, 40, 40}}, false, 3},
              {{{0, 0, 0, 0}, {0, 0, 4, 4}, {0, 0, 8, 8}}, false, 6},
              {{{2, -10, 6, -6}}, true, 2}};
  for (const row& r : rows) {
    const u32 v = victim(7, 100, 100);
    frame_of(v, {0, 0, 0, 0}, r.rects);
    // With an empty list the helper leaves the address word alone, so it is zeroed by hand to test
    // a frame that has no hit list at all.
    if (r.rects.empty()) wr32(actor_current_frame(v) + 16, 0);
    if (r.flip) actor_at(v)->flags |= kActorFlipX | kActorFlipY;
    shot_sparks_over_hitboxes(v);
    const std::vector<u32> sparks = of_type(kEffectType);
    EXPECT_EQ(sparks.size(), r.count);
    for (const u32 e : sparks) {
      const actor* p = actor_at(e);
      EXPECT_EQ(p->anim, 28);
      EXPECT_EQ(p->vy, -0x3000);
      EXPECT_EQ(p->vy_limit, 0x7FFFFFFF);
      EXPECT_LT(p->frame, 8);
      if (r.flip) {  // left -6 px, top -(-6) = 6 px, plus 5 px down
        EXPECT_GE(p->x, fx(94));
        // The rectangle from 2 to 6 px mirrors to -6 to -2, so around x = 100 the four pixel
        // columns are 94 to 97. Vertically -10 to -6 becomes 6 to 10, and with the 5 px shift the
        // rows are 111 to 114.
        EXPECT_LE(p->x, fx(97));
        EXPECT_GE(p->y, fx(111));
        EXPECT_LE(p->y, fx(114));
      }
    }
    for (const u32 e : sparks) actor_remove(e);
    actor_remove(v);
    actor_free_removed();
  }
}

// --- burning away

TEST_F(Shots, BurnEndsWhenTheRampEndEntersTheWindowForOddAndEvenRamps) {
  // On draw k the step S is k - 1 and the window t is k, so S + t goes 1, 3, 5 and on by two. It
  // is 19 on the tenth draw and 21 on the eleventh, which is why ends at 20 and at 21 are both
  // found on the same draw.
  for (const u32 n : {21u, 20u}) {
    SCOPED_TRACE(n);
    ramp(n);
    const u32 v = victim(9, 100, 100);
    piece_with_palette(frame_of(v, {-8, -8, 8, 8}), 16);
    burn_tree_start(v, 0);
    int frames = 0;
    objects_calls().draws.clear();
    // The bound of 40 stops the loop if the end of the ramp is never noticed; the exact count is
    // then checked below.
    while (!removed(v) && frames < 40) {
      draw(v);
      ++frames;
      if (frames == 3) {
        EXPECT_EQ(word(v, burn_fields::step), 3);
        EXPECT_EQ(word(v, burn_fields::window), 3);
      }
    }
    EXPECT_EQ(frames, 11);  // frame 11 has S 10, t 11: the end at index 20 or 21 is reached
    // The draw that meets the end removes the victim without drawing it, and it does not advance
    // the step either. The vertical scale, however, has shrunk by 256 on all eleven calls.
    EXPECT_EQ(objects_calls().draws.size(), 10u);
    EXPECT_EQ(word(v, burn_fields::step), 10);
    EXPECT_EQ(actor_at(v)->scale_y, 0x10000 - 11 * 256);
    actor_free_removed();
  }
}

TEST_F(Shots, SixteenColourOverrideChangesOnlyEntriesOneToFifteen) {
  // Sixty colours are enough for the twenty draws made here: the last has S + t = 39, so the end
  // marker stays out of reach and the victim is not removed.
  ramp(60);
  const u32 v = victim(9, 100, 100);
  const u32 pal = piece_with_palette(frame_of(v, {-8, -8, 8, 8}), 16);
  burn_tree_start(v, 0);
  auto entry = [v](u32 j) { return rd16(v + kOwnOverrideColours + 2 * j); };
  for (int k = 0; k < 3; ++k) draw(v);  // the third draw: S 2, t 3
  EXPECT_EQ(actor_at(v)->colour_table, v + kOwnOverrideColours);
  EXPECT_EQ(rd32(v + kOwnOverrideHeader), kOverride16Header);
  EXPECT_EQ(entry(0), 0);
  // Entry 1 takes ramp colour S, entry 2 colour S + 1, and so on for t - 1 entries. With S = 2 and
  // t = 3 only entries 1 and 2 change; the rest are copies of the piece's palette.
  EXPECT_EQ(entry(1), 0x102);
  EXPECT_EQ(entry(2), 0x103);
  for (u32 j = 3; j < 16; ++j) EXPECT_EQ(entry(j), rd16(pal + 2 * j));
  for (int k = 3; k < 20; ++k) draw(v);  // S 19, t 20: the window covers all fifteen
  for (u32 j = 1; j < 16; ++j) EXPECT_EQ(entry(j), 0x100 + 19 + j - 1);
  // Byte 32 is where a seventeenth entry would be, so this catches a window that keeps growing
  // past the end of the victim's own table.
  EXPECT_EQ(rd16(v + kOwnOverrideColours + 32), 0) << "nothing past the sixteen";
}

TEST_F(Shots, TwoHundredFiftySixColourOverrideFillsEachBlockOfThirtyTwo) {
  ramp(60);
  const u32 v = victim(9, 100, 100);
  const u32 pal = piece_with_palette(frame_of(v, {-8, -8, 8, 8}), 256);
  burn_tree_start(v, 0);
  for (int k = 0; k < 3; ++k) draw(v);
  // The larger table is a shared one outside the actor, unlike the sixteen colours kept in the
  // victim's record. Its contents belong to the latest draw that used it, so it has to be read
  // before another victim is drawn.
  EXPECT_EQ(actor_at(v)->colour_table, burn_shared_override.addr);
  EXPECT_EQ(rd32(burn_shared_override.addr - 4), kOverride256Header);
  for (u32 b = 0; b < 256; b += 32)
    for (u32 j = 0; j < 32; ++j) {
      // The ramp restarts in each block of 32, and here entry j takes colour S + j with no shift
      // by one: at S = 2 entries 32, 33 and 34 get 0x102, 0x103 and 0x104. Entry 0 of the whole
      // table stays 0, though entry 0 of later blocks is coloured.
      const u16 want = b + j == 0 ? 0 : j < 3 ? static_cast<u16>(0x102 + j) : rd16(pal + 2 * (b + j));
      EXPECT_EQ(burn_shared_override.get(b + j), want) << b + j;
    }
}

TEST_F(Shots, FramesWithoutPiecesOrPaletteAndTheKeepFlag) {
  ramp(21);
  // No pieces: undrawn, not removed, the step goes on; a drawn frame then finds the end.
  const u32 v = victim(9, 100, 100);
  const u32 f = frame_of(v, {-8, -8, 8, 8});
  burn_tree_start(v, 0);
  for (int k = 0; k < 20; ++k) draw(v);
  EXPECT_FALSE(removed(v));
  EXPECT_TRUE(objects_calls().draws.empty());
  // With this ramp the end would be met on the eleventh draw, but a frame without pieces isn't
  // checked against it. The step therefore runs on to 20, beyond the usual last value of 10.
  EXPECT_EQ(word(v, burn_fields::step), 20);
  piece_with_palette(f, 16);
  draw(v);
  EXPECT_TRUE(removed(v));
  // A first piece without a palette draws without an override.
  const u32 w = victim(10, 100, 100);
  const u32 g = frame_of(w, {-8, -8, 8, 8});
  wr32(g + offsetof(sprite_frame, pieces), aw().words({aw().alloc(20), 0}));
  burn_tree_start(w, 0);
  draw(w);
  // One recorded draw is enough proof because the first victim never added any: its frames had no
  // pieces, and its last call ended the burn.
  ASSERT_EQ(objects_calls().draws.size(), 1u);
  EXPECT_EQ(objects_calls().draws[0].colours, 0);
  // flags2 0x20000: kept, but no longer drawn.
  const u32 k = victim(11, 100, 100);
  piece_with_palette(frame_of(k, {-8, -8, 8, 8}), 16);
  actor_at(k)->flags2 |= kActor2KeepAfterBurn;
  burn_tree_start(k, 0);
  objects_calls().draws.clear();
  // The result turns to 1 on the eleventh call, n = 10, and stays 1 on later calls because the
  // kept victim remains in its finished state. The ten earlier calls are the ten recorded draws.
  for (int n = 0; n < 30; ++n) EXPECT_EQ(burn_draw_ramp(k, 0), n >= 10 ? 1u : 0u) << n;
  EXPECT_FALSE(removed(k));
  EXPECT_EQ(objects_calls().draws.size(), 10u);
}

TEST_F(Shots, SparksOnlyInModeZero) {
  // Over eighty draws S + t reaches 159, so a ramp of 200 colours doesn't end, and both modes get
  // the full number of chances to make sparks.
  ramp(200, 0);
  ramp(200, 1);
  for (const u32 mode : {0u, 1u}) {
    const u32 v = victim(9, 100, 100);
    piece_with_palette(frame_of(v, {-8, -8, 8, 8}), 16);
    burn_tree_start(v, 0);
    // The ramp routine is called directly with the mode, because drawing through the victim's
    // handler would not let the test choose it.
    for (int n = 0; n < 80; ++n) burn_draw_ramp(v, mode);
    const std::vector<u32> sparks = of_type(kEffectType);
    if (mode == 1) {
      EXPECT_TRUE(sparks.empty());
    } else {
      EXPECT_GT(sparks.size(), 3u);
      for (const u32 e : sparks) {
        // The box spans -8 to 8 px around x = 100, which gives sixteen columns, 92 to 107; the
        // right edge itself is not used.
        EXPECT_GE(actor_at(e)->x, fx(92));
        EXPECT_LE(actor_at(e)->x, fx(107));
        EXPECT_EQ(actor_at(e)->anim, 27);
      }
    }
    for (const u32 e : sparks) actor_remove(e);
    actor_remove(v);
    actor_free_removed();
  }
}

TEST_F(Shots, TreeStartsVisitDeepestLastSiblingFirstAndKeepABox) {
  for (const bool shock : {false, true}) {
    objects_calls().unregistered.clear();
    // Children hold positions relative to their parent. The last part gets animation -1 so that it
    // has no frame, which tests the zero box.
    const u32 root = victim(12, 100, 100), c1 = victim(12, 5, 0), c2 = victim(12, 7, 0), g = victim(-1, 1, 1);
    actor_at(root)->first_child = c1;
    actor_at(c1)->parent = root, actor_at(c1)->next_sibling = c2;
    actor_at(c2)->parent = root, actor_at(c2)->first_child = g;
    actor_at(g)->parent = c2;
    frame_of(root, {-10, -20, 6, 2});
    actor_at(root)->flags |= kActorFlipX;
    if (shock)
      shock_tree_start(root);
    else
      burn_tree_start(root, 96);
    // The order is fixed by the walk: the last sibling's subtree comes first, each part follows
    // its own children, and the root is last.
    EXPECT_EQ(objects_calls().unregistered, (std::vector<u32>{g, c2, c1, root}));
    // The sum of the chain is 100 + 7 + 1 = 108. The root is flipped here, yet the expected value
    // is not mirrored.
    EXPECT_EQ(actor_at(g)->x, fx(108)) << "absolute";
    if (shock) {
      // The overlay sits at the middle of the box's height: -20 + 22 / 2 = -9 px. The added 1
      // rounds the half up by the smallest fixed-point unit.
      EXPECT_EQ(word(root, shock_fields::overlay_y), fx(-20) + ((fx(22) + 1) >> 1));
      EXPECT_EQ(word(g, shock_fields::overlay_y), 0) << "a frameless part has a zero box";
      EXPECT_EQ(actor_at(root)->flags & kActorShotVulnerable, 0u);
    } else {
      // Flipped: left -6, right 10 px.
      EXPECT_EQ(word(root, burn_fields::half_width), (fx(16) + 1) >> 1);
      // The flip turns the box -10 to 6 into -6 to 10. Its width of 16 px gives a half width of 8
      // and a centre of -6 + 8 = 2 px.
      EXPECT_EQ(word(root, burn_fields::centre_x), fx(-6) + ((fx(16) + 1) >> 1));
      EXPECT_EQ(word(root, burn_fields::centre_y), fx(-20) + ((fx(22) + 1) >> 1));
      for (const u32 off : {burn_fields::centre_x, burn_fields::centre_y, burn_fields::half_width})
        EXPECT_EQ(word(g, off), 0) << "a frameless part has a zero box";
      EXPECT_EQ(word(c1, burn_fields::direction), 96);
    }
    for (const u32 a : {root, c1, c2, g}) {
      EXPECT_EQ(actor_at(a)->update, 0u);
      actor_remove(a);
    }
    actor_free_removed();
  }
}

// --- shock

TEST_F(Shots, ShockFlickersShowsOwnColoursEveryFourthAndVanishesAfterThirty) {
  const u32 v = victim(13, 100, 100);
  frame_of(v, {-8, -8, 8, 8});
  shock_tree_start(v);
  EXPECT_EQ(actor_at(v)->draw, kShockDrawEntry);
  for (i32 left = 30; left >= 1; --left) {
    objects_calls().draws.clear();
    // Both words are read before the draw because the draw changes them: the phase flips only when
    // the flicker counter was already negative on entry.
    const i32 phase_before = word(v, shock_fields::phase), flicker = word(v, shock_fields::flicker);
    draw(v);
    const i32 phase = word(v, shock_fields::phase);
    EXPECT_EQ(phase != phase_before, flicker < 0);
    ASSERT_EQ(objects_calls().draws.size(), 2u);
    const auto& overlay = objects_calls().draws[0];
    const auto& body = objects_calls().draws[1];
    EXPECT_EQ(overlay.how, "simple");
    EXPECT_EQ(overlay.anim, 30);
    EXPECT_EQ(overlay.y, fx(100));
    EXPECT_EQ(static_cast<u32>(overlay.colours), phase == 0 ? shock_colours_b : shock_colours_a);
    // Body and overlay use opposite colour tables, so they swap together when the phase flips.
    // When the draws left are divisible by four, as at 28 or 4, the body gets 0 and shows its own
    // colours, while the overlay keeps its table.
    const u32 want = left % 4 == 0 ? 0 : phase == 0 ? shock_colours_a : shock_colours_b;
    EXPECT_EQ(static_cast<u32>(body.colours), want) << left;
    EXPECT_EQ(body.actor, v);
    // The thirtieth draw still shows both pictures and hands over to the vanishing handler as it
    // finishes, so the new handler first runs on the following draw.
    EXPECT_EQ(actor_at(v)->draw == kShockDrawEntry, left > 1) << left;
  }
  EXPECT_EQ(actor_at(v)->draw, kStaticVanishBlendEntry);
}

// --- freezing and the frost block

class Freeze : public Shots {
 protected:
  // The tables are filled with known values, four words per particle and two per fragment. Most
  // words depend on the index k, so rows other than the first can be told apart.
  void SetUp() override {
    Shots::SetUp();
    std::vector<i32> particles, fragments;
    for (i32 k = 0; k < 8; ++k) particles.insert(particles.end(), {fx(k), fx(-k), 0x100 * k, -0x100 * k});
    for (i32 k = 0; k < 15; ++k) fragments.insert(fragments.end(), {0x1000 * k, -0x2000});
    world().table(frost_particle_table.addr, particles);
    world().table(frost_fragment_table.addr, fragments);
  }
  // A victim root with one attached child (relative 6, -4 px), frozen by a freeze shot.
  struct frozen {
    // These are actor addresses. The block is the same actor as the shot that hit, converted in
    // place, so no separate shot is left to clean up.
    u32 root, child, block;
  };
  frozen freeze(i32 type = kVictimType) {
    frozen f{};
    world().actors().type(static_cast<u32>(type), 2);
    f.root = world().actor(static_cast<u32>(type), 200, 100);
    actor_at(f.root)->flags |= kActorShotVulnerable | 0x230;  // mask 3, class 2
    actor_at(f.root)->anim = 14, actor_at(f.root)->frame = 0;
    frame_of(f.root, {-8, -30, 9, 0});
    // The handlers are recognisable numbers, so a later test can show that exactly these values
    // come back when the block releases the tree.
    actor_at(f.root)->update = 0x1111, actor_at(f.root)->draw = 0x2222, actor_at(f.root)->contact = 0x3333;
    actor_at(f.root)->collision_mask = 3, actor_at(f.root)->collision_handler = 0x4444;
    f.child = world().actor(kVictimType, 6, -4);
    // Both links are needed: the walk goes down through first_child, while the search for the root
    // goes up through parent.
    actor_at(f.child)->parent = f.root, actor_at(f.root)->first_child = f.child;
    // The child's flags carry 5 in the digit that is 3 in the root's, but its collision_mask word
    // is not set. The release test expects mask 0 and class 1 for it, so the mask comes from the
    // word and the class from the flags.
    actor_at(f.child)->flags |= 0x150;
    actor_at(f.child)->update = 0x5555;
    f.block = shot(0x432A70, 190, 100);
    shot_freeze_contact(f.block, contact(f.block, f.root, 0));
    neighbours().registered.clear();  // the spawns' own
    return f;
  }
  // The collision registrations of the tree's actors (spawned effects register too).
  static std::vector<std::vector<u32>> tree_registrations(const frozen& f) {
    std::vector<std::vector<u32>> out;
    // Effects spawned when the block breaks register too, so rows are picked by their actor; the
    // order of the remaining rows is kept.
    for (const auto& r : neighbours().registered)
      if (r[0] == f.root || r[0] == f.child) out.push_back(r);
    return out;
  }
};

TEST_F(Freeze, TheShotBecomesABlockAtTheVictimsCentreAfterItsDeepestChild) {
  const frozen f = freeze();
  const actor* b = actor_at(f.block);
  EXPECT_FALSE(removed(f.block));
  EXPECT_EQ(objects_calls().voices_played, std::vector<u32>{kVoiceFreezeHit});
  EXPECT_EQ(objects_calls().at_actor, (std::vector<std::pair<u32, u32>>{{f.root, kSoundFreezeHit}}));
  // World box x -8..9, y -30..0 px around (200, 100): centre x0 + (x1 - x0 + 1) / 2.
  EXPECT_EQ(b->x, fx(192) + (fx(17) + 1) / 2);
  EXPECT_EQ(b->y, fx(70) + (fx(30) + 1) / 2);
  EXPECT_EQ(b->update, kFrostBlockUpdateEntry);
  EXPECT_EQ(b->draw, kFrostBlockDrawEntry);
  EXPECT_EQ(b->contact, kFrostBlockContactEntry);
  EXPECT_EQ(b->anim, 33);
  EXPECT_EQ(b->effect_value, static_cast<i32>(kFrostEffect));
  EXPECT_EQ(word(f.block, frost_fields::countdown), 120);
  EXPECT_EQ(word(f.block, frost_fields::victim), static_cast<i32>(f.root));
  EXPECT_EQ(neighbours().reregistered, (std::vector<u32>{f.block, 3}));
  const std::vector<u32> order = members(actor_at(f.block)->flags & kActorListMask);
  const auto at = [&](u32 a) { return std::find(order.begin(), order.end(), a) - order.begin(); };
  // The place in the list is checked against the child, not the root: the block has to follow the
  // tree's deepest part, here directly.
  EXPECT_EQ(at(f.block), at(f.child) + 1);
  // The frozen tree: handlers kept, frozen draw, no collision; positions absolute.
  EXPECT_EQ(objects_calls().unregistered, (std::vector<u32>{f.child, f.root}));
  EXPECT_EQ(actor_at(f.root)->draw, kFrozenDrawEntry);
  EXPECT_EQ(actor_at(f.root)->saved_handlers[kFrozenKeptDraw], 0x2222u);
  EXPECT_EQ(actor_at(f.child)->x, fx(206));
  // Eight particles at the block's place plus their offsets.
  const std::vector<u32> parts = of_type(kEffectType);
  ASSERT_EQ(parts.size(), 8u);
  for (const u32 e : parts) EXPECT_EQ(actor_at(e)->anim, 32);
}

TEST_F(Freeze, TypeThirtySevenGetsTheBlockRightAfterItself) {
  // This type is the exception to the rule tested above: the block goes between the root and its
  // child instead of after the child.
  const frozen f = freeze(37);
  const std::vector<u32> order = members(actor_at(f.block)->flags & kActorListMask);
  const auto at = [&](u32 a) { return std::find(order.begin(), order.end(), a) - order.begin(); };
  EXPECT_EQ(at(f.block), at(f.root) + 1);
}

TEST_F(Freeze, AMissStillThrowsEightParticlesAndRemovesTheShot) {
  for (const bool vulnerable : {true, false}) {
    const u32 v = victim(15, 100, 100, vulnerable);
    const u32 s = shot(0x432A70, 90, 100);
    // The two passes miss for different reasons: a vulnerable victim touched through kind 1, and a
    // victim that isn't vulnerable touched through kind 0.
    shot_freeze_contact(s, contact(s, v, vulnerable ? 1 : 0));
    EXPECT_TRUE(removed(s));
    EXPECT_EQ(effects(), 8u);
    EXPECT_EQ(actor_at(v)->draw, 0u);
    for (const u32 e : of_type(kEffectType)) actor_remove(e);
    actor_remove(v);
    actor_free_removed();
  }
}

TEST_F(Freeze, TheBlockShakesBelowTwentyThenReleasesTheTreeExactly) {
  const frozen f = freeze();
  // Freezing the victim has already recorded a sound, and the checks below compare the whole list.
  objects_calls().at_actor.clear();
  std::vector<i32> xs;
  // The block starts with a countdown of 120, so these updates bring it to exactly 0, and xs[n] is
  // the shift seen when 119 - n updates are left.
  for (int n = 0; n < 120; ++n) {
    frost_block_update(f.block);
    xs.push_back(actor_at(f.root)->x - fx(200));
  }
  EXPECT_EQ(xs[99], 0);       // countdown 20
  // The shake is a shift of one pixel on odd counts below twenty and none on even ones. It leaves
  // the root at its true place at 0, so the release starts from an unshifted position.
  EXPECT_EQ(xs[100], fx(1));  // 19, odd
  EXPECT_EQ(xs[101], 0);      // 18
  EXPECT_EQ(xs[119], 0);      // 0
  EXPECT_EQ(objects_calls().at_actor, (std::vector<std::pair<u32, u32>>{{f.block, kSoundFrostShake}}));
  EXPECT_FALSE(removed(f.block));
  frost_block_update(f.block);  // the countdown was 0: break and release
  EXPECT_TRUE(removed(f.block));
  EXPECT_EQ(objects_calls().at_actor.back(), (std::pair<u32, u32>{f.block, kSoundFrostBreak}));
  EXPECT_EQ(actor_at(f.root)->update, 0x1111u);
  EXPECT_EQ(actor_at(f.root)->draw, 0x2222u);
  EXPECT_EQ(actor_at(f.root)->contact, 0x3333u);
  EXPECT_EQ(actor_at(f.child)->update, 0x5555u);
  // The release undoes the change to absolute coordinates: the child goes from 206 px back to its
  // offset of 6 px from the parent.
  EXPECT_EQ(actor_at(f.child)->x, fx(6));
  EXPECT_EQ(actor_at(f.child)->y, fx(-4));
  EXPECT_EQ(tree_registrations(f),
            (std::vector<std::vector<u32>>{{f.child, 0, 1, 0}, {f.root, 3, 2, 0x4444}}));
  // Each fragment writes its timer into the slot given by its frame, 1 to 15, and at() throws on a
  // frame outside that range. The expected timers run 25, 23 and down to -3 and are all odd, so a
  // slot that stays 0 reveals a missing fragment.
  std::vector<i32> lifetimes(15);
  for (const u32 e : of_type(kEffectType))
    if (actor_at(e)->anim == 33)
      lifetimes.at(static_cast<size_t>(actor_at(e)->frame - 1)) = actor_at(e)->timer;
  std::vector<i32> want;
  for (i32 k = 0; k < 15; ++k) want.push_back(25 - 2 * k);
  EXPECT_EQ(lifetimes, want);
}

TEST_F(Freeze, AttackOrSolidTopShattersOnceAndDefeatsTheVictim) {
  struct row {
    const char* name;
    u32 kind;
    bool player;
    // The index refers to the list of points in the lambda below: 0 is the top left, 1 the top
    // right, 2 the top middle.
    int solid_point;  // which of the three top points is solid, -1 none
    bool shatters;
  } rows[] = {{"attack rectangle", 1, false, -1, true},
              {"player, solid left", 0, true, 0, true},
              {"player, solid middle", 0, true, 2, true},
              {"player, no solid", 0, true, -1, false},
              {"not the player", 0, false, 0, false}};
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    neighbours().scored.clear(), neighbours().solid_steps.clear();
    const frozen f = freeze();
    const u32 player = world().actor(kVictimType, 0, 0);
    // The block compares its partner with this global. With 0 in it the same partner is no longer
    // the player, and a solid tile at the top doesn't break the block.
    player_actor = r.player ? player : 0;
    placed_frame pf{};
    actor_at(f.block)->anim = 16;
    frame_of(f.block, {-10, -10, 10, 10});
    // The placed box is computed by the program's own routine, so the expected points match the
    // coordinates the contact code asks about to the last bit.
    ASSERT_NE(placed_frame_build(f.block, &pf), 0u);
    std::vector<std::pair<i32, i32>> asked;
    neighbours().tile_flags = [&](i32 x, i32 y) -> u32 {
      asked.push_back({x, y});
      const std::pair<i32, i32> pts[] = {{pf.box_x0, pf.box_y0},
                                         {pf.box_x1, pf.box_y0},
                                         {pf.box_x0 + ((pf.box_x1 - pf.box_x0) >> 1), pf.box_y0}};
      // Solid is the top bit of the tile flags. Only an exact match of both coordinates answers
      // solid, so a query at any other point counts as free.
      return r.solid_point >= 0 && pts[r.solid_point] == std::pair<i32, i32>{x, y} ? 0x80000000u : 0;
    };
    const u32 rec = contact(f.block, player, r.kind);
    frost_block_contact(f.block, rec);
    EXPECT_EQ(removed(f.block), r.shatters);
    EXPECT_EQ(neighbours().scored, r.shatters ? std::vector<u32>{f.root} : std::vector<u32>{});
    EXPECT_EQ(actor_at(f.root)->draw == kStaticVanishBlendEntry, r.shatters);
    // A contact that doesn't break the block goes on to the ordinary solid step exactly once; a
    // breaking one skips it.
    EXPECT_EQ(neighbours().solid_steps.size(), r.shatters ? 0u : 1u);
    // When only the middle is solid, all three points must have been asked, since neither corner
    // could settle the matter.
    if (r.solid_point == 2) EXPECT_EQ(asked.size(), 3u);
    // A second break in the same frame does nothing.
    const size_t sounds = objects_calls().at_actor.size(), parts = of_type(kEffectType).size();
    if (r.shatters) {
      frost_block_shatter(f.block);
      EXPECT_EQ(objects_calls().at_actor.size(), sounds);
      EXPECT_EQ(of_type(kEffectType).size(), parts);
      EXPECT_EQ(neighbours().scored.size(), 1u);
    }
    player_actor = 0;
    for (const u32 e : of_type(kEffectType)) actor_remove(e);
    for (const u32 a : {f.root, f.child, f.block, player}) actor_remove(a);
    actor_free_removed();
  }
}

TEST_F(Freeze, AVictimNoLongerLiveLetsTheBlockBreakWithoutARelease) {
  const frozen f = freeze();
  // The root is removed and freed while the block still holds its address, so the block has to
  // notice that its victim is gone before it uses it.
  actor_remove(f.root);
  actor_free_removed();
  // The count is the 120 updates of the countdown and one more for the break.
  for (int n = 0; n < 121; ++n) frost_block_update(f.block);
  EXPECT_TRUE(removed(f.block));
  for (const auto& r : neighbours().registered) EXPECT_EQ(r[2], 0u) << "only the fragments' own";
}

TEST_F(Freeze, FrozenDrawAddsTheFrostOverlayAndKeepsItsWords) {
  const frozen f = freeze();
  // The words are given distinctive values so that two things show: the first of the two draws
  // uses them, and they are back in place after the overlay has used its own.
  actor_at(f.root)->effect_value = 7, actor_at(f.root)->colour_table = 0x99;
  objects_calls().draws.clear();
  draw(f.root);
  ASSERT_EQ(objects_calls().draws.size(), 2u);
  EXPECT_EQ(objects_calls().draws[0].effect, 7);
  EXPECT_EQ(objects_calls().draws[1].effect, static_cast<i32>(kFrozenOverlayEffect));
  EXPECT_EQ(static_cast<u32>(objects_calls().draws[1].colours), frost_colours);
  EXPECT_EQ(actor_at(f.root)->effect_value, 7);
  EXPECT_EQ(actor_at(f.root)->colour_table, 0x99u);
}

// --- hostile data

TEST_F(Shots, HostileHitListsAndTreesAreRefused) {
  const u32 v = victim(17, 100, 100);
  const u32 f = frame_of(v, {0, 0, 0, 0});
  // The list is placed in the last 16 bytes of the data area: one zero rectangle with no end
  // marker after it. Reading on to the next entry goes past the end, which must stop the program
  // with exit code 10.
  const u32 edge = tov_test::actor_world::kDataBase + tov_test::actor_world::kDataSize - 16;
  for (u32 i = 0; i < 4; ++i) wr32(edge + 4 * i, 0);
  wr32(f + 16, edge);
  // An exit test runs its statement in a separate process, so this one carries on with the actors
  // unchanged.
  EXPECT_EXIT(shot_sparks_over_hitboxes(v), ::testing::ExitedWithCode(10), "leaves guest memory");
  wr32(f + 16, 0);
  // Links a script wrote that name bytes which are no actor of the pool (here a copy of a real
  // victim) are not followed: the walk converts the pool's actors only, the root search stops.
  {
    const u32 c = victim(17, 5, 0);
    const u32 stray = aw().alloc(kActorBytes);
    guest_write(stray, guest_read<actor>(c));
    // The copy is kept to prove afterwards, byte for byte, that the walk didn't convert the stray
    // record.
    const actor copy = guest_read<actor>(stray);
    actor_at(v)->first_child = c;
    actor_at(c)->parent = v, actor_at(c)->next_sibling = stray;
    objects_calls().unregistered.clear();
    testing::internal::CaptureStderr();
    shock_tree_start(v);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no actor of the pool; not followed"),
              std::string::npos);
    EXPECT_EQ(objects_calls().unregistered, (std::vector<u32>{c, v}));
    const actor after = guest_read<actor>(stray);
    EXPECT_EQ(std::memcmp(&after, &copy, sizeof copy), 0);
    actor_at(c)->parent = stray;
    testing::internal::CaptureStderr();
    // The search stops at the last genuine actor on the way up and returns it, here c itself,
    // because its parent is not in the pool.
    EXPECT_EQ(object_tree_root(c, "freeze_from_root"), c);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("taken as root"), std::string::npos);
    // The links to the stray record are undone first, so that the cycle built next is the only
    // thing wrong with the tree.
    actor_at(v)->first_child = 0;
    actor_at(c)->parent = actor_at(c)->next_sibling = 0;
  }
  const u32 w = victim(17, 50, 50);
  actor_at(v)->first_child = w, actor_at(w)->first_child = v;
  // A script can link such a tree: refused like damaged level data.
  const auto refused = testing::ExitedWithCode(10);
  EXPECT_EXIT(burn_tree_start(v, 0), refused, "\\[objects\\] burn_tree_start: the tree of actors is a cycle");
  EXPECT_EXIT(shock_tree_start(v), refused, "\\[objects\\] shock_tree_start: the tree of actors is a cycle");
  EXPECT_EXIT(freeze_tree_start(v), refused,
              "\\[objects\\] freeze_tree_start: the tree of actors is a cycle");
  // The tests above use a loop through the child links. The search for the root climbs the parent
  // links instead, so it needs a loop of its own.
  actor_at(v)->parent = w, actor_at(w)->parent = v;
  EXPECT_EXIT(freeze_from_root(v), refused, "is a cycle");
}

TEST_F(Shots, EntriesAreRegistered) {
  // Handlers are stored in actors as these addresses and called through them, as the draw and init
  // helpers above do, so each one must resolve to a function.
  for (const u32 va :
       {0x431DC0u, 0x431E00u, 0x431F90u, 0x432390u, 0x432650u, 0x432680u, 0x4327E0u, 0x4329F0u,
        0x432A70u, 0x432AB0u, 0x432C80u, 0x433170u, 0x433380u, 0x4333C0u, 0x4334C0u, 0x433520u,
        0x433370u, 0x4322A0u, 0x4322B0u, 0x431FA0u, 0x4327F0u, 0x432930u, 0x433140u, 0x4330C0u,
        0x433070u, 0x432D10u, 0x432C90u, 0x432D40u, 0x432F30u, 0x432FA0u, 0x432F40u, 0x432E60u})
    EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
}

}  // namespace
}  // namespace objects_test
