/*
 * Runs cutscene props that bob, burst, release an item or break into flying pieces, and draws
 * actors through the scripted camera. A prop's local0 word holds its role, and the update handlers
 * branch on it. Contact and update meet in shared words: an accepted hit raises prop_burst_flag
 * and starts a countdown in local2, and later updates consume both. The release and ready words
 * form a two-sided handshake between props whose local1 is 0 or 2.
 */
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "game/actors/sequence.h"
#include "game/actors/staging.h"
#include "game/collision/fixed.h"
#include "game/collision/projection.h"
#include "game/collision/script_camera.h"
#include "game/flow/loader.h"      // player_common_set
#include "game/objects/burning.h"  // kBurnDrawEntry
#include "game/objects/static_noise.h"
#include "game/platform/crt.h"
#include "game/render/sprites.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kItemType = 234, kPieceType = 232, kSparkType = 92;
constexpr u32 kBobPhases = 10;
constexpr i32 kBobFrames = 3;
constexpr u32 kPlayerClass = 2, kAttackBox = 1;
constexpr i32 kNoLimit = 0x7FFF0000;
// A piece flies while it stays in this part of the world; there is no top bound.
constexpr i32 kPieceLeft = 0xE00000, kPieceRight = 0x5800000, kPieceBottom = 0x2A00000;

actor* rec(u32 a) { return actor_at(a); }

// The lookup writes its results to guest addresses, so two words are borrowed from the guest stack
// and given back on both outcomes. dx and dy keep their old values when the hot spot is not found.
bool hot_spot(u32 a, u32 index, i32& dx, i32& dy) {
  g_esp -= 8;
  const u32 out = g_esp;
  const bool found = actor_frame_hot_spot(a, 0, index, out, out + 4) != 0;
  if (found) dx = guest_read<i32>(out), dy = guest_read<i32>(out + 4);
  g_esp += 8;
  return found;
}

// One bob step every three frames: the next phase's y step of the table.
void bob_step(u32 a) {
  actor* r = rec(a);
  r->local6 = wsub(r->local6, 1);
  if (r->local6 >= 1) return;
  r->local6 = kBobFrames;
  // A phase an initialiser put outside the table restarts it.
  const i32 next = wadd(r->local5, 1);
  r->local5 = next >= 0 && next < static_cast<i32>(kBobPhases) ? next : 0;
  r->y = wadd(r->y, px(prop_bob_table.get(static_cast<u32>(r->local5))));
}

// Spawns the item at the prop's position and passes the turn to the other side. With no free actor
// record the item is skipped, but the handshake still advances.
void release_item(u32 a) {
  actor* r = rec(a);
  if (const u32 i = actor_spawn(kItemType, r->x, r->y, r->sprite_set)) {
    actor* q = rec(i);
    q->anim = 2;
    q->frame = 0;
    // The copied flags include the prop's list number, which holds because the item is then linked
    // right behind the prop in the same list.
    q->flags = rec(a)->flags | kActorGrabbable;
    actor_place_after(i, a);
  }
  rec(a)->frame = 0;
  actor_start_static_draw(a);
  // A clear prop_release_b means side a was served, so side b becomes ready next, and the reverse
  // otherwise.
  if (prop_release_b == 0) {
    prop_ready_b = 1;
    prop_ready_a = 0;
  } else {
    prop_ready_a = 1;
    prop_ready_b = 0;
  }
  prop_release_b = 0;
  prop_release_a = 0;
}

// local2 counts down once per update and keeps falling below zero. After a hit sets it to 20, the
// 20th update shows frame 1 and the 21st leaves -1, from where a new hit is accepted.
void burst_prop_update(u32 a) {
  actor* r = rec(a);
  const i32 was = r->local2;
  r->local2 = wsub(was, 1);
  if (was == 1) r->frame = 1;
  bob_step(a);
  r = rec(a);
  const bool a_asks = prop_release_a != 0 && r->local1 == 0 && prop_ready_a != 0;
  const bool b_asks = prop_release_b != 0 && r->local1 == 2 && prop_ready_b != 0;
  if (a_asks || b_asks) release_item(a);
}

// The actor drawn through the scripted camera's projection, its own position and scale put
// back after.
template <bool Clipped>
void draw_projected(u32 a) {
  actor* r = rec(a);
  const i32 x = r->x, y = r->y, sx = r->scale_x, sy = r->scale_y;
  camera_apply_projection(a);
  r = rec(a);
  // The bounds are tested on the projected position; left and top are inclusive, right and bottom
  // exclusive.
  if (!Clipped || (script_view_left <= r->x && r->x < script_view_right && script_view_top <= r->y &&
                   r->y < script_view_bottom))
    sprite_draw_actor(a);
  r = rec(a);
  r->x = x, r->y = y, r->scale_x = sx, r->scale_y = sy;
}

// Moves a flying piece and drops one spark per update from one of its first four hot spots. The
// random number is drawn even when that hot spot is missing.
void piece_update(u32 a) {
  const i32 r = crt_rand();
  const u32 p = static_cast<u32>(r % 4);
  actor* q = rec(a);
  q->flags2 |= kActor2Transform;
  q->vx = wadd(q->vx, q->ax);
  q->x = wadd(q->x, q->vx);
  q->vy = wadd(q->vy, q->ay);
  q->y = wadd(q->y, q->vy);
  // The mask wraps the angle at 256 whole units, also for a negative spin: 2 - 5 gives 253.
  q->angle = static_cast<i32>((static_cast<u32>(q->angle) + static_cast<u32>(q->local5)) & 0xFF0000);
  i32 dx = 0, dy = 0;
  if (hot_spot(a, p, dx, dy)) {
    q = rec(a);
    if (const u32 s = actor_spawn(kSparkType, wadd(q->x, dx), wadd(q->y, dy), player_common_set)) {
      actor* k = rec(s);
      k->flags |= kActorMoveY;
      k->vy_limit = kNoLimit;
      k->vy = 0;
      k->ay = 0xA000;
      k->anim = 27;
      k->local0 = 3;
      k->state = 48;
      k->flags2 |= kActor2Transform;
      actor_place_after(s, a);
    }
  }
  q = rec(a);
  if (q->y > kPieceBottom || q->x > kPieceRight || q->x < kPieceLeft) actor_despawn(a);
}

// The prop's break: one piece from each of six hot spots, each with one random draw.
void break_apart(u32 a) {
  for (u32 i = 0; i < 6; ++i) {
    i32 dx = 0, dy = 0;
    if (!hot_spot(a, i, dx, dy)) continue;
    const actor* r = rec(a);
    const u32 q = actor_spawn(kPieceType, wadd(r->x, dx), wadd(r->y, dy), r->sprite_set);
    if (q == 0) continue;
    const i32 v = crt_rand();
    actor* p = rec(q);
    p->anim = 3;
    p->frame = static_cast<i32>(i + 1);
    p->local0 = kPieceRole;
    // Even draws give a spin of -6 to 8, odd ones 9 to 23: 14 gives -6 and 5 gives 13.
    p->local5 = px((v & 1) == 0 ? 8 - v % 16 : 8 + v % 16);
    p->ay = 0x10000;
    // Half the height offset after adding 20 pixels. At dy = -40 pixels m is -10, and a draw of 27
    // gives -10 + 7 = -3. Zero is kept away from the remainder, which would divide by it.
    const i32 m = wadd(dy, 0x140000) >> 17;
    p->vy = m != 0 ? px(m + v % m) : 0;
    p->ax = 0;
    // A quarter of the sideways offset, rounded down: 40 pixels give 10, and a draw of 27 makes
    // the speed 17.
    const i32 n = dx >> 18;
    p->vx = n != 0 ? px(n + v % n) : 0;
    p->draw = kBurnDrawEntry;
    p->flags2 |= kActor2Transform;
    actor_place_after(q, a);
  }
}

}  // namespace

void cutscene_prop_update(u32 a) {
  const i32 role = rec(a)->local0;
  if (role == kInstallerRole) {
    installer_counter = wadd(installer_counter, 1);
    actor_script_update(a);
    if (rec(a)->local1 == 1) sequence_installer = 0;
    if ((installer_counter & 7) == 0) effect_spawn_sparkle(a, 1);
  } else if (role == kBurstPropRole) {
    burst_prop_update(a);
  } else {
    prop_bob_update(a);
    if (prop_burst_flag != 0) {
      // Cleared by the first bobbing prop that sees it, so one hit changes one prop.
      prop_burst_flag = 0;
      rec(a)->anim = 1;
      rec(a)->frame = 0;
    }
  }
}
RECOMP_CDECL(0x431470, cutscene_prop_update);

void burst_prop_contact(u32 a, u32 record) {
  if (rd32(record) == 0) return;
  const actor* r = rec(a);
  // Zero is refused too, so a prop whose local2 starts at zero takes no hit before its first
  // update.
  if (r->local0 != kBurstPropRole || r->local2 >= 0) return;
  const u32 partner = r->partner, info = r->contact_info;
  // The partner and contact info are checked before anything is read through them.
  if (!actor_in_pool(partner) || info == 0 || !guest_span_ok(info, 4)) return;
  if (((rec(partner)->flags & kActorCollisionClassBits) >> 8) != kPlayerClass) return;
  if ((rd32(info) & 0xFFFF) != kAttackBox) return;
  prop_burst_flag = 1;
  for (int i = 0; i < 20; ++i) effect_spawn_sparkle(a, 0);
  actor_start_static_vanish(a);
  rec(a)->local2 = 20;
}
RECOMP_CDECL(0x431640, burst_prop_contact);

void prop_bob_start(u32 a) {
  actor* r = rec(a);
  r->flags2 |= kActor2Transform;
  r->local6 = kBobFrames;
  // A random starting phase keeps props from bobbing in step.
  r->local5 = crt_rand() % 10;
}
RECOMP_CDECL(0x430DE0, prop_bob_start);

void prop_bob_update(u32 a) {
  actor* r = rec(a);
  if (r->local0 == 1) {
    r->anim = 0;
    r->frame = 0;
  } else {
    r->frame = wadd(r->frame, 1);
    if (r->frame >= kBobFrames) r->frame = 0;
  }
  bob_step(a);
}
RECOMP_CDECL(0x430E20, prop_bob_update);

void actor_draw_projected(u32 a) { draw_projected<false>(a); }
RECOMP_CDECL(0x431220, actor_draw_projected);

void actor_draw_projected_marked(u32 a) {
  rec(a)->flags2 |= kActor2Transform;
  draw_projected<false>(a);
}
RECOMP_CDECL(0x430D70, actor_draw_projected_marked);

void actor_draw_projected_clipped(u32 a) { draw_projected<true>(a); }
RECOMP_CDECL(0x430EA0, actor_draw_projected_clipped);

void breakable_prop_update(u32 a) {
  if (rec(a)->local0 == kPieceRole) {
    piece_update(a);
    return;
  }
  rec(a)->flags2 |= kActor2Transform;
  actor_script_update(a);
  if (rec(a)->local4 == 0) return;
  // Cleared before breaking, so one request yields one set of pieces.
  rec(a)->local4 = 0;
  break_apart(a);
}
RECOMP_CDECL(0x430F20, breakable_prop_update);

// Entries inside the break's loop resume it with the guest registers as they stand, which no
// routine here keeps: they stop.
namespace {
template <u32 VA>
void breakable_inner_entry() {
  hle_fatal("entry 0x%08X inside breakable_prop_update is not available", VA);
}
#define BREAKABLE_INNER(va) \
  { va, &breakable_inner_entry<va>, "breakable_prop_update" }
// Each address has its own instance, so the fatal message names the entry that was reached.
const recomp_registrar g_breakable_inner[] = {BREAKABLE_INNER(0x4310B4), BREAKABLE_INNER(0x431161),
                                              BREAKABLE_INNER(0x431175), BREAKABLE_INNER(0x431200),
                                              BREAKABLE_INNER(0x43120A)};
#undef BREAKABLE_INNER
}  // namespace
