/*
 * Moves, animates and ends the player's shots. The init handlers set the animation, cull margin
 * and timers; the update handlers all go through shot_update, which moves the shot, tests for
 * ground and drops trail effects according to kind. The contact handlers look at the kind of the
 * partner's rectangle, mark or convert the victim, and remove the shot. The frame counter and
 * trail timer live in the shot's own record, so init has to run before the first update. Trails
 * and sparks are separate actors, and a failed spawn just leaves that effect out.
 */
#include "game/objects/shots.h"

#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/pending_scripts.h"  // score_award_type_points
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/collision/bounce.h"
#include "game/collision/fixed.h"
#include "game/collision/hitbox_test.h"
#include "game/collision/placed_frame.h"
#include "game/flow/loader.h"  // player_common_set
#include "game/objects/burning.h"
#include "game/objects/effects.h"
#include "game/objects/pending.h"
#include "game/objects/update_frame.h"
#include "game/render/sprites.h"
#include "runtime/recomp.h"

namespace {

i32 field(const actor* r, u32 offset) { return guest_read<i32>(guest_addr(r) + offset); }
void set_field(actor* r, u32 offset, i32 v) { guest_write<i32>(guest_addr(r) + offset, v); }

enum class shot_kind { burning, shock, freeze, plain };

// A period must be at least 1: shot_update fires when the timer reads 1 before its decrement, so a
// timer armed with 0 would run on into negative numbers without a trail.
u32 burning_trail_period() { return random_below(5) + 1; }
u32 freeze_trail_period() { return random_below(4) + 2; }

void init_common(u32 a, i32 anim, u32 cull_margin) {
  actor* r = actor_at(a);
  r->anim = anim;
  set_field(r, shot_fields::look_ahead, 2);
  r->cull_margin = static_cast<i32>(cull_margin);
}

u32 spawn_effect_after(u32 after, i32 x, i32 y) {
  const u32 e = actor_spawn(kEffectType, x, y, player_common_set);
  if (e != 0) actor_place_after(e, after);
  return e;
}

void burning_trail(u32 a) {
  const actor* s = actor_at(a);
  const u32 e = actor_spawn(kEffectType, s->x, s->y, player_common_set);
  if (e == 0) return;
  actor* r = actor_at(e);
  r->flags |= kActorMoveY;
  r->vy_limit = kEffectNoLimit;
  // The start speed is upward and below 4 px per frame (0x40000 in 16.16), and ay takes a quarter
  // pixel off it per frame: an ember starting at 2 px turns downward after 8 frames.
  r->vy = wneg(static_cast<i32>(random_below(0x40000)));
  r->ay = 0x4000;
  r->anim = 27;
  set_field(r, effect_fields::frames_per_step, 6);
  r->state = kEffectAnimateOnce;
  actor_place_after(e, a);
}

void freeze_trail(u32 a) {
  const actor* s = actor_at(a);
  const i32 dy = static_cast<i32>(random_below(7)) - 3;
  const i32 dx = static_cast<i32>(random_below(7)) - 3;
  // Two frames of motion are taken off so that the puff appears behind the shot. At a vx of 8 px
  // it starts 16 px back, give or take the random 3 px, and then drifts on at an eighth of the
  // speed, 1 px per frame.
  const i32 x = wsub(wadd(s->x, px(dx)), wmul(2, s->vx));
  const i32 y = wsub(wadd(s->y, px(dy)), wmul(2, s->vy));
  const u32 e = actor_spawn(kEffectType, x, y, player_common_set);
  if (e == 0) return;
  actor* r = actor_at(e);
  r->flags |= kActorMoveX | kActorMoveY;
  r->vx_limit = kEffectNoLimit;
  r->vy_limit = kEffectNoLimit;
  r->vx = s->vx >> 3;
  r->vy = s->vy >> 3;
  r->anim = 32;
  set_field(r, effect_fields::frames_per_step, 3);
  r->state = kEffectAnimateOnce;
  actor_place_after(e, a);
}

void shock_ground_spark(u32 a) {
  const actor* s = actor_at(a);
  const u32 e = spawn_effect_after(a, s->x, s->y);
  if (e == 0) return;
  actor* r = actor_at(e);
  r->anim = 30;
  r->timer = 6;
  set_field(r, effect_fields::spin_speed, 0x320000);
  r->state = 65;
  r->scale_x = r->scale_y = 0x8000;
  r->angle = 0x10000;
  r->effect_value = static_cast<i32>(kShockOverlayEffect);
}

void shot_update(u32 a, shot_kind kind) {
  object_update_frame(a, [a, kind] {
    actor_integrate_x(a);
    actor_integrate_y(a);
    // Tested after both moves, so the new position decides. The step does not return after the
    // removal: the animation and trail code below still runs on the record in the frame of the
    // hit.
    if (tile_ground_ahead(a) != 0) {
      if (kind == shot_kind::burning) particle_burst(a, 0);
      if (kind == shot_kind::freeze) particle_burst(a, 1);
      if (kind == shot_kind::shock) shock_ground_spark(a);
      actor_remove(a);
    }
    actor* r = actor_at(a);
    using f = shot_fields;
    // The counter goes from 0 to 1, then reaches 2 and is reset, so the picture advances on every
    // second update.
    set_field(r, f::frame_step, wadd(field(r, f::frame_step), 1));
    if (field(r, f::frame_step) > 1) {
      set_field(r, f::frame_step, 0);
      r->frame = wadd(r->frame, 1);
    }
    // Shock shots leave before the trail code, because shot_shock_init arms no trail timer.
    if (kind == shot_kind::shock) return;
    // The value before the decrement decides: 1 fires the trail and arms a new random period in
    // the same update. A plain shot counts down past 1 and leaves nothing behind.
    const i32 timer = field(r, f::trail_timer);
    set_field(r, f::trail_timer, wsub(timer, 1));
    if (timer != 1 || kind == shot_kind::plain) return;
    if (kind == shot_kind::burning) {
      set_field(r, f::trail_timer, static_cast<i32>(burning_trail_period()));
      burning_trail(a);
    } else {
      set_field(r, f::trail_timer, static_cast<i32>(freeze_trail_period()));
      freeze_trail(a);
    }
  });
}

// A contact the shots react to: a real one, on the side the collision pass says counts.
bool shot_contact_counts(u32 a, u32 contact) {
  return rd32(contact) != 0 && collision_contact_side(a, contact) == 0;
}

// The direction of travel in eighths of a turn (256 per turn) from the angle and the x flip.
u32 travel_direction(const actor* r) {
  // The angle is rounded down to an eighth of a turn, then a quarter turn is added, or three
  // quarters when flipped; the final mask wraps the sum. Angle 0x300000 is 48, rounded to 32,
  // giving 96 unflipped and 224 flipped. Angle 0xD00000 flipped gives 192 + 192 = 384, which wraps
  // to 128.
  const u32 d = ((static_cast<u32>(r->angle) >> 16) & ~31u) + ((r->flags & kActorFlipX) != 0 ? 192 : 64);
  return d & 0xE0;
}

}  // namespace

// The value for a missing rectangle also fails shot_kind_hittable, since its mask leaves 0xFFFD.
// Only kinds 0 and 2 pass that test.
u32 shot_partner_kind(u32 a) {
  const u32 rect = actor_at(a)->contact_info;
  if (rect == 0 || !guest_span_ok(rect, 4)) return 0xFFFFFFFF;
  return rd32(rect) & 0xFFFF;
}

void shot_sparks_over_hitboxes(u32 victim) {
  const u32 frame = actor_current_frame(victim);
  if (frame == 0) return;
  const u32 list = frame_box_of(frame).hitboxes;
  if (list == 0) return;
  const u32 n = hitbox_count(frame, list);
  for (u32 i = 0; i < n; ++i) {
    const hitbox_rect h = guest_read<hitbox_rect>(list + 16 * i);
    const actor* v = actor_at(victim);
    const bool fx = (v->flags & kActorFlipX) != 0, fy = (v->flags & kActorFlipY) != 0;
    // A flip mirrors the box about the actor's origin. Negating swaps which edge is the smaller,
    // so the two edges change places to keep left below right and top below bottom.
    const i32 left = fx ? wneg(h.x1) : h.x0, right = fx ? wneg(h.x0) : h.x1;
    const i32 top = fy ? wneg(h.y1) : h.y0, bottom = fy ? wneg(h.y0) : h.y1;
    // The edges are inclusive, hence the 1 added before the shift: from -0x80000 to 0x7FFFF is 16
    // px.
    const i32 w = wadd(wsub(right, left), 1) >> 16, ht = wadd(wsub(bottom, top), 1) >> 16;
    // The count grows with the area of the box enlarged by 8 px each way: 4 x 4 px gives 144 / 64
    // = 2, and 16 x 16 px gives 9, cut to 3. The limit holds for each rectangle, not for the whole
    // victim.
    i32 count = wmul(wadd(w, 8), wadd(ht, 8)) / 64;
    if (count > 3) count = 3;
    for (i32 k = 0; k < count; ++k) {
      const i32 ry = static_cast<i32>(random_below(static_cast<u32>(ht)));
      const i32 rx = static_cast<i32>(random_below(static_cast<u32>(w)));
      const actor* vv = actor_at(victim);
      const i32 x = wadd(wadd(vv->x, left), px(rx));
      const i32 y = wadd(wadd(vv->y, top), px(wadd(ry, 5)));
      const u32 e = actor_spawn(kEffectType, x, y, player_common_set);
      if (e == 0) continue;
      actor* r = actor_at(e);
      r->flags |= kActorMoveY;
      r->vy_limit = 0x7FFFFFFF;
      r->vy = -0x3000;
      r->anim = 28;
      r->frame = static_cast<i32>(random_bit() & 7);
      set_field(r, effect_fields::frames_per_step, 3);
      r->state = kEffectAnimateOnce;
      actor_place_after(e, victim);
    }
  }
}

void handler_no_op() {}
RECOMP_CDECL(0x433370, handler_no_op);

// One body serves three entry addresses, so a change here reaches the drawing behind each of them.
void shot_draw(u32 a) { sprite_draw_actor(a); }
RECOMP_CDECL(0x431F90, shot_draw);
RECOMP_CDECL(0x4327E0, shot_draw);
RECOMP_CDECL(0x432C80, shot_draw);

void shot_burn_init(u32 a, u32) {
  init_common(a, 26, kShotCullMargin);
  actor* r = actor_at(a);
  set_field(r, shot_fields::trail_timer, static_cast<i32>(burning_trail_period()));
  r->ground_distance = kShotGroundDistance;
}
RECOMP_CDECL(0x431DC0, shot_burn_init);

void shot_burn_update(u32 a) { shot_update(a, shot_kind::burning); }
RECOMP_CDECL(0x431E00, shot_burn_update);

void shot_burn_contact(u32 a, u32 contact) {
  if (!shot_contact_counts(a, contact)) return;
  if (shot_kind_hittable(shot_partner_kind(a))) {
    const u32 direction = travel_direction(actor_at(a));
    const u32 victim = actor_at(a)->partner;
    actor* v = actor_in_pool(victim) ? actor_at(victim) : nullptr;
    // The mark is set before the vulnerability test, so a burn-proof victim is marked too, though
    // it is neither scored nor burned.
    if (v != nullptr) v->flags2 |= kActor2ShotHitMark;
    if (v != nullptr && (v->flags & kActorShotVulnerable) != 0 && (v->flags2 & kActor2BurnProof) == 0) {
      sfx_play_at_actor_fixed(a, kSoundBurnHit);
      score_award_type_points(victim, 0);
      burn_tree_start(victim, direction);
      // Run after the conversion, so the sparks are laid over the frame the victim shows once
      // burn_tree_start has returned.
      shot_sparks_over_hitboxes(victim);
    }
  }
  // Reached by every contact that counts, even one with a rectangle that cannot be hit: the shot
  // is used up either way.
  particle_burst(a, 0);
  actor_remove(a);
}
RECOMP_CDECL(0x432390, shot_burn_contact);

void shot_shock_init(u32 a, u32) {
  init_common(a, 29, kShotCullMargin);
  actor_at(a)->ground_distance = kShotGroundDistance;
}
RECOMP_CDECL(0x432650, shot_shock_init);

void shot_shock_update(u32 a) { shot_update(a, shot_kind::shock); }
RECOMP_CDECL(0x432680, shot_shock_update);

// Unlike the burning shot, this one sets no hit mark, ignores kActor2BurnProof and ends without a
// particle burst.
void shot_shock_contact(u32 a, u32 contact) {
  if (!shot_contact_counts(a, contact)) return;
  const u32 victim = actor_at(a)->partner;
  if (actor_in_pool(victim) && shot_kind_hittable(shot_partner_kind(a)) &&
      (actor_at(victim)->flags & kActorShotVulnerable) != 0) {
    sfx_play_at_actor_fixed(a, kSoundShockHit);
    score_award_type_points(victim, 0);
    shock_tree_start(victim);
  }
  actor_remove(a);
}
RECOMP_CDECL(0x4329F0, shot_shock_contact);

void shot_freeze_init(u32 a, u32) {
  init_common(a, 31, kShotCullMargin);
  actor* r = actor_at(a);
  set_field(r, shot_fields::trail_timer, static_cast<i32>(freeze_trail_period()));
  r->ground_distance = kShotGroundDistance;
}
RECOMP_CDECL(0x432A70, shot_freeze_init);

void shot_freeze_update(u32 a) { shot_update(a, shot_kind::freeze); }
RECOMP_CDECL(0x432AB0, shot_freeze_update);

void shot_plain_init(u32 a, u32) {
  init_common(a, 26, kPlainShotCullMargin);
  // The timer is armed here as for a burning shot, but shot_update spawns no trail for the plain
  // kind. The ground distance is not set by this handler.
  set_field(actor_at(a), shot_fields::trail_timer, static_cast<i32>(burning_trail_period()));
}
RECOMP_CDECL(0x433380, shot_plain_init);

void shot_plain_update(u32 a) { shot_update(a, shot_kind::plain); }
RECOMP_CDECL(0x4333C0, shot_plain_update);

void shot_plain_draw(u32 a) {
  palette_cycle_actor(a);
  actor* r = actor_at(a);
  // The projection rewrites position and scale in the record itself. They are put back after
  // drawing, or the next update would move the shot on from its projected place.
  const i32 x = r->x, y = r->y, sx = r->scale_x, sy = r->scale_y;
  camera_apply_projection(a);
  sprite_draw_actor(a);
  r->x = x, r->y = y, r->scale_x = sx, r->scale_y = sy;
}
RECOMP_CDECL(0x4334C0, shot_plain_draw);

void shot_plain_contact(u32 a, u32 contact) {
  if (!shot_contact_counts(a, contact)) return;
  const u32 kind = shot_partner_kind(a);
  // A rectangle of kind 5 does not stop a plain shot, which flies on unchanged. Other kinds remove
  // it, and kinds 0 and 2 also get the victim marked.
  if (kind == 5) return;
  const u32 victim = actor_at(a)->partner;
  if (actor_in_pool(victim) && shot_kind_hittable(kind)) actor_at(victim)->flags2 |= kActor2ShotHitMark;
  actor_remove(a);
}
RECOMP_CDECL(0x433520, shot_plain_contact);
