// The chain boss's actors, its build and resets, and one lunge with the chain that follows it.
#include "game/objects/boss_a.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"  // sine_quarter_wave
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/collision/fixed.h"
#include "game/objects/angles.h"
#include "game/objects/vectors.h"
#include "game/platform/switch_cases.h"
#include "graphics/game_words.h"  // camera_position_y
#include "runtime/hle.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"

// The accessors below use the record's local words while the header gives byte offsets; these
// checks keep both on the same fields.
static_assert(offsetof(actor, local1) == boss_a_fields::member);
static_assert(offsetof(actor, local2) == boss_a_fields::pose);
static_assert(offsetof(actor, local5) == boss_a_fields::build_kind);

namespace {

constexpr i32 kHeadAnimation = 4;
constexpr i32 kParticleAnimation = 3;
constexpr i32 kMarginFar = 0x30000000;
constexpr i32 kEffectShadow = static_cast<i32>(0x82000081);
constexpr u32 kShadowNoMotionShift = 0x1000000;
constexpr u32 kArenaList = 9;
// By the selection's cases in the order game/switch_cases.h lists them (the head's case last).
constexpr i32 kMemberAnimations[] = {2, 6, 1, 0, 5};
// With the head's case at position 5, positions 0-4 index the table directly.
static_assert(switch_cases::position_of(switch_cases::chain_member_head) == std::size(kMemberAnimations));
constexpr u32 kSoundArrive = 318, kSoundEmerge = 319, kSoundMember2 = 320;
constexpr i32 kMinSpeed = 0x8000, kBrake = -0x6000, kAngleReach = 0xA0000;
constexpr i32 kFinalCameraLimit = 0x26D00000;
constexpr i32 kFinalTopSpeed = 0xF0000, kFinalCloseUp = 0xC0000;

boss_a_block* st() { return boss_a_state_block(); }

i32& member_index(actor* r) { return r->local1; }
i32& pose(actor* r) { return r->local2; }

u32 image_word(u32 at, const char* routine) {
  if (!pe_image_holds(at, 4)) hle_fatal("%s: table word 0x%08X lies outside the executable", routine, at);
  return rd32(at);
}

// The frame of a pose from one of the four tables.
i32 frame_of(u32 table, i32 p, const char* routine) {
  // Each table is read by pose, so a pose outside 0-9 would fetch a word that belongs to something
  // else.
  if (p < 0 || p >= static_cast<i32>(kBossAPoses)) hle_fatal("%s: pose %d is none of the boss's", routine, p);
  return static_cast<i32>(image_word(table + 4 * static_cast<u32>(p), routine));
}

// The animations of members 1-7 from the labels of the game's selection: a label the
// routine-address file names gives its case's animation; without it, the five labels other than
// the head's, in ascending order, are taken to stand for animations 2, 6, 1, 0 and 5 (an
// assumption).
std::vector<i32> member_animations() {
  constexpr const char* kRoutine = "boss_a_controller_notify";
  constexpr auto kSelection = switch_cases::case_switch::boss_a_member_selection;
  u32 labels[kBossAMembers];
  for (u32 k = 0; k < kBossAMembers; ++k) labels[k] = image_word(boss_a_member_selection + 4 * k, kRoutine);
  // Label 0 is the head's and is left out, because the ranks below count only the other members'
  // labels.
  std::vector<u32> distinct(labels + 1, labels + kBossAMembers);
  std::sort(distinct.begin(), distinct.end());
  distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
  const u32 head = switch_cases::position_of(switch_cases::chain_member_head);
  bool ranked = false;
  for (u32 k = 1; k < kBossAMembers; ++k) {
    const u32 named = switch_cases::case_of(kSelection, labels[k]);
    if (labels[k] == labels[0] || named == head)
      hle_fatal("%s: a member of the selection at 0x%08X jumps to the head's label 0x%08X", kRoutine,
                boss_a_member_selection, labels[k]);
    ranked = ranked || named == switch_cases::kNoCase;
  }
  // Ranking works only with exactly five distinct labels; with any other number a rank could pick
  // the wrong animation or run past the table.
  if (ranked && distinct.size() != std::size(kMemberAnimations))
    hle_fatal("%s: the member selection at 0x%08X has %zu labels apart from the head's, not %zu", kRoutine,
              boss_a_member_selection, distinct.size(), std::size(kMemberAnimations));
  std::vector<i32> out(kBossAMembers, kHeadAnimation);
  for (u32 k = 1; k < kBossAMembers; ++k) {
    const u32 named = switch_cases::case_of(kSelection, labels[k]);
    // Without a named case the label's rank in the sorted list is the index: the third lowest has
    // rank 2 and takes animation 1.
    out[k] = kMemberAnimations[named != switch_cases::kNoCase
                                   ? named
                                   : std::lower_bound(distinct.begin(), distinct.end(), labels[k]) -
                                         distinct.begin()];
  }
  return out;
}

i32 abs_difference(i32 n, i32 o) {
  // The subtraction is done in 64 bits so that it can't overflow, and the result is capped to fit
  // an i32.
  return static_cast<i32>(std::min<i64>(std::llabs(i64{n} - o), 0x7FFFFFFF));
}

// The direction of a member's last step, a quarter turn back; `o` is kept when it is far off.
i32 step_angle(const actor* m, i32 o) {
  const i32 n = angle_minus_quarter(vector_direction_lookup(wsub(m->x, m->prev_x), wsub(m->y, m->prev_y)));
  // 0xA0000 is 10/256 of a turn, about 14 degrees; a larger jump leaves the angle as it was.
  return abs_difference(n, o) > kAngleReach ? o : n;
}

// Eight members or none: a chain with holes would be driven with stale words. A spawn that
// fails takes the members already made with it and leaves the chain words as they were.
bool build_chain(const actor* c) {
  const std::vector<i32> anims = member_animations();
  u32 made[kBossAMembers] = {};
  for (u32 k = 0; k < kBossAMembers; ++k) {
    made[k] = actor_spawn(kBossAType, c->x, c->y, c->sprite_set);
    if (made[k] == 0) {
      for (u32 j = 0; j < k; ++j) actor_remove(made[j]);
      return false;
    }
  }
  // Linking starts only once all eight spawns have succeeded, so the failure path above has no
  // chain words to undo. It runs from the head on because each member is placed relative to the
  // one before it.
  for (u32 k = 0; k < kBossAMembers; ++k) {
    const u32 m = made[k];
    boss_a_chain.set(k, m);
    actor* r = actor_at(m);
    member_index(r) = static_cast<i32>(k);
    r->anim = anims[k];
    if (k == 0) {
      st()->head = m;
      if (player_actor != 0) actor_place_after(m, player_actor);
    }
    r->frame = 0;
    r->update = 0;
    if (k >= 1) actor_place_before(m, made[k - 1]);
  }
  return true;
}

}  // namespace

u32 boss_a_member(u32 k) {
  const u32 m = boss_a_chain.get(k);
  if (m == 0) return 0;
  // The word may outlive its actor, so the address is checked against the pool before the record
  // is read. Type and index then rule out a record that now serves another actor.
  const actor* r = actor_in_pool(m) ? actor_at(m) : nullptr;
  if (r == nullptr || (r->flags & kActorRemoved) != 0 || r->type != static_cast<i32>(kBossAType) ||
      r->local1 != static_cast<i32>(k)) {
    boss_a_chain.set(k, 0);
    return 0;
  }
  return m;
}

bool boss_a_chain_live() {
  bool any = false;
  // The |= doesn't stop at the first live member, so every chain word is checked and stale ones
  // are cleared.
  for (u32 k = 0; k < kBossAMembers; ++k) any |= boss_a_member(k) != 0;
  return any;
}

// Folds the turn onto table entries 0-64: t = 100 reads entry 28, t = 200 gives minus entry 56,
// and a negative t is mirrored with its sign changed.
i32 boss_a_sine(i32 t) {
  const auto q = [](i32 n) { return guest_read<i32>(sine_quarter_wave + 4 * static_cast<u32>(n)); };
  if (t < 0) return wneg(boss_a_sine(wneg(t)));
  if (t <= 64) return q(t);
  if (t <= 128) return q(128 - t);
  if (t <= 192) return wneg(q(t - 128));
  return wneg(q(256 - t));
}

namespace {

// Reduced to one turn as the game does: only beyond a whole turn either way.
i32 one_turn(i32 t) {
  // 256 itself passes unchanged, since the sine accepts it. 300 becomes 44 and -300 becomes -44.
  if (t > 256) return t & 255;
  if (t < -256) return wneg(static_cast<i32>(static_cast<u32>(wneg(t)) & 255));
  return t;
}
i32 sine8(i32 n) { return boss_a_sine(one_turn(n)); }

}  // namespace

void boss_a_build(u32 a) {
  actor* c = actor_at(a);
  st()->tick = 0;
  c->draw = 0, c->contact = 0, c->cull_margin = kMarginFar;
  // Without its chain there is no encounter; a missing shadow or arena actor only leaves the
  // encounter without it.
  if (!build_chain(c)) return;
  // Must follow build_chain: the reset finds the records through boss_a_member, which needs the
  // chain words, types and indices in place.
  boss_a_chain_reset(c->x, c->y);
  boss_a_phase = kBossAPhaseFirst;
  if (const u32 s = actor_spawn(kBossAType, c->x, c->y, c->sprite_set); s != 0) {
    if (player_actor != 0) actor_place_before(s, player_actor);
    actor* r = actor_at(s);
    r->cull_margin = kMarginFar;
    r->update = 0, r->contact = 0;
    r->draw = kBossAShadowDrawEntry;
    r->effect_value = kEffectShadow;
    r->flags2 |= kShadowNoMotionShift;
  }
  if (const u32 arena = actor_spawn(kBossAType, c->x, c->y, c->sprite_set); arena != 0) {
    actor_move_to_list(arena, kArenaList);
    actor* r = actor_at(arena);
    r->cull_margin = kMarginFar;
    r->update = kBossAArenaUpdateEntry;
    r->draw = 0, r->contact = 0;
  }
}

// Only the level's controller (per-type word 3) builds; every actor the build makes has 0 there.
void boss_a_controller_notify(u32 a, u32) {
  if (actor_at(a)->local5 == kBossABuildKind) boss_a_build(a);
}
RECOMP_CDECL(0x43A240, boss_a_controller_notify);

void boss_a_chain_reset(i32 x, i32 y) {
  boss_a_block* s = st();
  for (u32 k = 0; k < kBossAMembers; ++k) {
    s->poses[k][0] = s->poses[k][1] = s->poses[k][2] = 0;
    // Both stored positions start at the same point, so followers that read their predecessor's
    // history begin there and not at coordinates of an earlier lunge. The block is filled even for
    // a member that is gone.
    s->positions[k][0] = x, s->positions[k][1] = y, s->positions[k][2] = x, s->positions[k][3] = y;
    s->heights[k][0] = s->heights[k][1] = s->heights[k][2] = 0;  // a3 is shifted over before it is read
    const u32 m = boss_a_member(k);
    if (m == 0) continue;
    actor* r = actor_at(m);
    pose(r) = 0;
    r->frame = 0;
    r->prev_x = x, r->prev_y = y;
    r->x = x, r->y = y;
  }
}
RECOMP_CDECL(0x4395B0, boss_a_chain_reset);

void boss_a_motion_reset() {
  boss_a_block* s = st();
  // The lunge angle has 256 steps per turn and the actor's has 0x1000000, hence the shift: 64
  // becomes 0x400000, a quarter turn.
  if (const u32 head = boss_a_member(0); head != 0)
    actor_at(head)->angle = static_cast<i32>(static_cast<u32>(s->lunge_angle) << 16);
  s->speed = 0;
  s->reach = 0;
  s->acceleration = kMinSpeed;
}
RECOMP_CDECL(0x4397C0, boss_a_motion_reset);

// The sine of pi (c - a) / (b - a): 0 at a, the peak halfway, 0 again at b.
i32 sine_arc(i32 a, i32 b, i32 c) {
  // An empty range would divide by zero below.
  if (b == a) return boss_a_sine(0);
  // 128 steps are half a turn. With a = 0, b = 0x800000 and c = 0x400000 the quotient is 64, the
  // peak of the sine.
  const i32 n = wmul(wsub(c, a), 128), d = wsub(b, a);
  // Dividing the lowest i32 by -1 overflows, so that divisor is replaced by a wrapping negation.
  const i32 t = (d == -1) ? wneg(n) : n / d;
  return boss_a_sine(one_turn(t));
}
RECOMP_CDECL(0x4391D0, sine_arc);

// Records a member's pose, position and height, then moves a follower onto its predecessor's
// history. Members must be stepped in ascending order, once per update, because each reads the
// rows that the one before it has just shifted. The head only records here; the lunge update moves
// it.
void boss_a_chain_step(u32 m) {
  actor* r = actor_at(m);
  const i32 k = member_index(r);
  if (k < 0 || k >= static_cast<i32>(kBossAMembers))
    hle_fatal("boss_a_chain_step: actor 0x%08X has member index %d, outside the chain", m, k);
  boss_a_block* s = st();
  i32* h = s->poses[k];
  h[2] = h[1], h[1] = h[0], h[0] = pose(r);
  i32* p = s->positions[k];
  // Oldest first: each pair is copied on before it is overwritten, and the current position is
  // saved last.
  p[2] = p[0], p[3] = p[1], p[0] = r->prev_x, p[1] = r->prev_y;
  r->prev_x = r->x, r->prev_y = r->y;
  i32* height = s->heights[k];
  i32 next;
  if (k == 0)
    next = s->phase == kBossAPhaseFinal
               ? std::min(s->reach, 0x600000)
               : wmul(3, static_cast<i32>(static_cast<u32>(sine_arc(0, s->length, s->reach)) << 5 &
                                          0xFFFFE000u));
  else
    next = s->heights[k - 1][3];
  // A follower's new height is its predecessor's oldest entry, so a height travels down the chain
  // three steps per member.
  height[3] = height[2], height[2] = height[1], height[1] = height[0], height[0] = next;
  if (k == 0) return;
  // The final phase takes the newer of the two stored positions, so followers trail one stored
  // step less.
  const i32* before = s->positions[k - 1];
  if (s->phase == kBossAPhaseFinal)
    r->x = before[0], r->y = before[1];
  else
    r->x = before[2], r->y = before[3];
  // The predecessor's oldest recorded pose is taken over, which passes each pose of the head down
  // to the tail with a delay.
  pose(r) = s->poses[k - 1][2];
}
RECOMP_CDECL(0x439640, boss_a_chain_step);

void boss_a_particle_spawn(u32 a) {
  // The sign is drawn before the size, giving -(n - 1) to n - 1. Changing the order of the draws
  // changes what each value receives from the random sequence.
  const auto signed_below = [](u32 n) {
    const bool negative = random_below(2) == 0;
    const i32 v = static_cast<i32>(random_below(n));
    return negative ? wneg(v) : v;
  };
  const i32 dy = px(signed_below(8));
  const i32 dx = px(signed_below(8));
  const actor* r = actor_at(a);
  const u32 p = actor_spawn(kBossAType, wadd(r->x, dx), wadd(r->y, dy), r->sprite_set);
  if (p == 0) return;
  actor* q = actor_at(p);
  q->update = kBossAParticleUpdateEntry;
  q->vx = signed_below(0x50000);
  q->vy = signed_below(0x50000);
  q->anim = kParticleAnimation;
  actor_place_after(p, a);
}
RECOMP_CDECL(0x4394B0, boss_a_particle_spawn);

void boss_a_particle_update(u32 p) {
  actor* r = actor_at(p);
  // The frame advances on even boss ticks only, while the position moves on every update.
  if (st()->tick % 2 == 0) {
    r->frame = wadd(r->frame, 1);
    if (r->frame == 5) {
      actor_despawn(p);
      // The record is given up here, so it must not be moved afterwards.
      return;
    }
  }
  r->x = wadd(r->x, r->vx);
  r->y = wadd(r->y, r->vy);
}
RECOMP_CDECL(kBossAParticleUpdateEntry, boss_a_particle_update);

namespace {

i32 head_pose(i32 r, i32 length) {
  // The arrival test comes first and wins on short lunges. The others work in bands of 15 px from
  // either end: with a length of 256 px, a reach of 32 px gives pose 4, 242 px gives 8 and 254 px
  // gives 9.
  if (r >= wsub(length, 0x20000)) return 9;
  if (r < 0xF0000) return 2;
  if (r < 0x1E0000) return 3;
  if (r < 0x2D0000) return 4;
  if (r > wsub(length, 0xF0000)) return 8;
  if (r > wsub(length, 0x1E0000)) return 7;
  if (r > wsub(length, 0x2D0000)) return 6;
  return 5;
}

// Speed, reach, pose and frame of a moving head.
void head_advance(u32 head, boss_a_block* s) {
  actor* h = actor_at(head);
  // The floor keeps the head moving forward while it brakes, so it still reaches the end.
  s->speed = std::max(wadd(s->speed, s->acceleration), kMinSpeed);
  if (s->phase == kBossAPhaseFinal) {
    camera_position_y = std::min(wsub(h->y, 0xA00000), kFinalCameraLimit);
    s->speed = std::min(s->speed, kFinalTopSpeed);
  }
  const i32 r = s->reach, next = wadd(r, s->speed), arrive = wsub(s->length, 0x20000);
  // True only on the update that crosses the point 2 px before the end, the same threshold at
  // which head_pose gives 9.
  if (r < arrive && arrive <= next) sfx_play_at_actor_fixed(head, kSoundArrive);
  s->reach = next;
  pose(h) = head_pose(next, s->length);
  if (pose(h) == 2) sfx_play_at_actor_fixed(head, kSoundEmerge);
  // Past halfway the head slows by 0x6000 per update; the final lunge keeps accelerating up to its
  // top speed.
  if (next > (s->length >> 1) && s->phase != kBossAPhaseFinal) s->acceleration = kBrake;
  h->frame = frame_of(boss_a_head_frames, pose(h), "boss_a_lunge_update");
}

// The head along the lunge angle, or in the final lunge down a sideways wave that narrows by
// a pixel every 256 px.
void head_place(actor* h, const boss_a_block* s) {
  // Only whole pixels are multiplied by the sine, which keeps the product small. At angle 0 the
  // head moves along y alone.
  const i32 whole = s->reach >> 16;
  h->x = wsub(s->origin_x, wmul(sine8(s->lunge_angle), whole));
  h->y = wadd(s->origin_y, wmul(sine8(wadd(s->lunge_angle, 64)), whole));
  if (s->phase != kBossAPhaseFinal) return;
  const i32 d = wsub(h->y, s->origin_y);
  // At 300 px down, d >> 24 is 1 and the low 8 bits of the pixel count are 44, so the offset is 14
  // times the sine of step 44.
  h->x = wadd(s->origin_x, wmul(wsub(15, d >> 24), sine8((d >> 16) & 255)));
}

}  // namespace

// Runs one update of a lunge and returns 1 once the tail has taken pose 9, otherwise 0. The head
// goes through poses 0 and 1 before it moves; each follower then copies its trail.
u32 boss_a_lunge_update() {
  const u32 head = boss_a_member(0);
  if (head == 0) return 0;
  boss_a_block* s = st();
  actor* h = actor_at(head);
  // Must come before the head is placed, since it saves the position that the new step is measured
  // from.
  boss_a_chain_step(head);
  if (pose(h) == 0) {
    if (player_actor != 0) actor_place_before(head, player_actor);
    h->frame = 1;
    pose(h) = 1;
    return 0;
  }
  if (pose(h) == 1) {
    // One frame per five ticks: from frame 1 the third advance ends the emergence, and the head
    // starts to move on the next update. On the ticks between, the code below still runs with the
    // reach unchanged.
    if (s->tick % 5 == 0) {
      h->frame = wadd(h->frame, 1);
      if (h->frame > 3) {
        h->frame = 4;
        pose(h) = 2;
        if (const u32 first = boss_a_member(1); first != 0) actor_place_after(head, first);
      }
      return 0;
    }
  } else {
    head_advance(head, s);
  }
  head_place(h, s);
  const i32 o = h->angle;
  // Needs the new position from head_place and the previous one from the chain step; the old angle
  // is kept in `o` for the followers.
  h->angle = step_angle(h, o);

  for (u32 k = 1; k < kBossAMembers; ++k) {
    const u32 m = boss_a_member(k);
    if (m == 0) continue;
    actor* r = actor_at(m);
    boss_a_chain_step(m);
    // Above 12 px per update the stored positions lie too far apart, so y is set 24 px less than
    // the predecessor's.
    if (s->phase == kBossAPhaseFinal && s->speed > kFinalCloseUp) {
      if (const u32 before = boss_a_member(k - 1); before != 0) r->y = wsub(actor_at(before)->y, 0x180000);
    }
    const i32 q = pose(r);
    if (k == 2) {
      // During poses 3-7 member 2 loops through frames 3-11, with a sound at each wrap; other
      // poses take their frame from the table.
      if (q >= 3 && q <= 7) {
        r->frame = wadd(r->frame, 1);
        if (r->frame == 12) {
          r->frame = 3;
          sfx_play_at_actor_fixed(head, kSoundMember2);
        }
      } else {
        r->frame = frame_of(boss_a_member2_frames, q, "boss_a_lunge_update");
      }
    } else if (k == kBossATail) {
      r->frame = frame_of(boss_a_tail_frames, q, "boss_a_lunge_update");
      if (q >= 2 && q <= 8) boss_a_particle_spawn(m);
      // The tail is last to receive the arrival pose, so the whole chain has come in by now.
      if (q == 9) return 1;
    } else {
      r->frame = frame_of(boss_a_body_frames, q, "boss_a_lunge_update");
    }
    // Below pose 2 the member has no step of its own to take a direction from and uses the head's
    // angle.
    r->angle = q < 2 ? h->angle : step_angle(r, o);
  }
  return 0;
}
RECOMP_CDECL(0x4397F0, boss_a_lunge_update);

namespace {
// The lunge update runs whole from its own entry, so control arriving at one of the addresses
// registered below stops with a message.
[[noreturn]] void lunge_interior(u32 entry) {
  hle_fatal("boss_a_lunge_update: interior entry 0x%08X entered from outside its routine", entry);
}
}  // namespace
RECOMP_ENTRY(0x4399C3, lunge_interior);
RECOMP_ENTRY(0x439C30, lunge_interior);
RECOMP_ENTRY(0x439C3D, lunge_interior);
RECOMP_ENTRY(0x439C3F, lunge_interior);
RECOMP_ENTRY(0x439DC7, lunge_interior);
RECOMP_ENTRY(0x439DD4, lunge_interior);
RECOMP_ENTRY(0x439DD6, lunge_interior);
RECOMP_ENTRY(0x439F86, lunge_interior);
RECOMP_ENTRY(0x439F8D, lunge_interior);
RECOMP_ENTRY(0x439F8F, lunge_interior);
RECOMP_ENTRY(0x43A017, lunge_interior);
RECOMP_ENTRY(0x43A0E8, lunge_interior);
RECOMP_ENTRY(0x43A146, lunge_interior);
