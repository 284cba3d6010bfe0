/*
 * Spawns short-lived effect actors and runs them frame by frame. A spawner fills in the motion,
 * the animation and the behaviour bits in the state word, and effect_particle_update then moves,
 * changes, ends and draws the actor from those values alone. An effect ends when its animation
 * runs out or its timer expires, so a spawner has to set up one of the two. Effects take the
 * transform flag from the player or from their owner so that they are projected in the same way.
 */
#include "game/objects/effects.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"
#include "game/flow/loader.h"  // player_common_set
#include "game/objects/pending.h"
#include "game/render/sprites.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

namespace {

// These take byte offsets from the start of the actor record, so effect_fields can reuse its
// per-type words.
i32 field(const actor* r, u32 offset) { return guest_read<i32>(guest_addr(r) + offset); }
void set_field(actor* r, u32 offset, i32 v) { guest_write<i32>(guest_addr(r) + offset, v); }
void add_field(actor* r, u32 offset, i32 v) { set_field(r, offset, wadd(field(r, offset), v)); }

// The midpoint as the game forms it: a + ((b - a) >> 1), wrapping.
i32 midpoint(i32 a, i32 b) { return wadd(a, wsub(b, a) >> 1); }
i32 between(i32 a, i32 b) { return a <= b ? midpoint(a, b) : midpoint(b, a); }

}  // namespace

u32 live_player() {
  const u32 p = player_actor;
  return p != 0 && (actor_at(p)->flags & kActorRemoved) == 0 ? p : 0;
}

// Update and draw in one routine. Each speed gains its acceleration before it is applied, and both
// ways of ending return before the draw, so a removed effect is not touched again.
void effect_particle_update(u32 a) {
  actor* r = actor_at(a);
  if ((r->flags & kActorMoveX) != 0) actor_integrate_x(a);
  if ((r->flags & kActorMoveY) != 0) actor_integrate_y(a);
  const u32 b = static_cast<u32>(r->state) & 0xFF;
  using f = effect_fields;
  if ((b & kEffectSpin) != 0) {
    add_field(r, f::spin_speed, field(r, f::spin_accel));
    // The mask wraps the angle at 256 steps and drops the fraction: 0xFF0000 plus 0x20000 becomes
    // 0x010000, and a speed of 0x8000 added to angle 0 leaves it at 0.
    r->angle = static_cast<i32>(static_cast<u32>(wadd(r->angle, field(r, f::spin_speed))) & 0xFF0000);
  }
  if ((b & kEffectGrowX) != 0) {
    add_field(r, f::scale_x_speed, field(r, f::scale_x_accel));
    r->scale_x = wadd(r->scale_x, field(r, f::scale_x_speed));
  }
  if ((b & kEffectGrowY) != 0) {
    add_field(r, f::scale_y_speed, field(r, f::scale_y_accel));
    r->scale_y = wadd(r->scale_y, field(r, f::scale_y_speed));
  }
  if ((b & kEffectAnimate) != 0) {
    add_field(r, f::step_counter, 1);
    if (field(r, f::step_counter) >= field(r, f::frames_per_step)) {
      set_field(r, f::step_counter, 0);
      r->frame = wadd(r->frame, 1);
      // The end is tested just after a frame advance: the effect goes once its new frame number
      // has no frame.
      if ((b & kEffectEndWithAnimation) != 0 && actor_current_frame_or_null(a) == 0) {
        actor_remove_auto(a);
        return;
      }
    }
  }
  // A timer of 0 means no time limit. A timer of 3 draws the effect twice and removes it in the
  // third update.
  if (r->timer != 0) {
    r->timer = wsub(r->timer, 1);
    if (r->timer <= 0) {
      actor_remove_auto(a);
      return;
    }
  }
  if ((r->flags2 & kActor2Transform) != 0) {
    // The projection works on the record itself, so position and scale are put back after the
    // draw; otherwise the next update would move the projected values.
    const i32 x = r->x, y = r->y, sx = r->scale_x, sy = r->scale_y;
    camera_apply_projection(a);
    sprite_draw_actor(a);
    r->x = x, r->y = y, r->scale_x = sx, r->scale_y = sy;
  } else if (r->angle != 0 || (b & (kEffectGrowX | kEffectGrowY)) != 0) {
    sprite_draw_actor(a);
  } else {
    sprite_draw_actor_simple(a);
  }
}
RECOMP_CDECL(0x42E2B0, effect_particle_update);

// The puff drifts one pixel an update, left when flipped and right otherwise, and rises half a
// pixel. Returns 0 when no actor could be spawned.
u32 effect_spawn_puff(i32 x, i32 y, u32 flags, i32 angle, u32 list) {
  const u32 a = actor_spawn(kEffectType, x, y, player_common_set);
  if (a == 0) return 0;
  actor* r = actor_at(a);
  r->flags |= flags | kActorMoveX | kActorMoveY;
  r->vx = (flags & kActorFlipX) != 0 ? -0x10000 : 0x10000;
  r->vx_limit = kEffectNoLimit, r->ax = 0;
  r->vy = -0x8000, r->vy_limit = kEffectNoLimit, r->ay = 0;
  r->angle = angle;
  r->anim = 24;
  set_field(r, effect_fields::frames_per_step, 3);
  // 48 is the animate bit plus the end-with-animation bit, so the puff needs no timer.
  r->state = kEffectAnimateOnce;
  actor_move_to_list(a, list);
  const u32 player = live_player();
  if (player != 0 && (actor_at(player)->flags2 & kActor2Transform) != 0) r->flags2 |= kActor2Transform;
  return a;
}
RECOMP_CDECL(0x42E480, effect_spawn_puff);

void effect_spawn_hit_spark(u32 owner, i32 x, i32 y) {
  const u32 a = actor_spawn(kEffectType, x, y, player_common_set);
  if (a == 0) return;
  actor* r = actor_at(a);
  r->anim = 25;
  // The bits include both growth bits but not the animate bit, so the spark swells in place until
  // its timer removes it.
  r->state = static_cast<i32>(static_cast<u32>(r->state) | kEffectSparkBits);
  set_field(r, effect_fields::scale_x_speed, spark_growth);
  set_field(r, effect_fields::scale_y_speed, spark_growth);
  r->timer = spark_lifetime;
  actor_move_to_list(a, 8);
  if (owner != 0 && (actor_at(owner)->flags2 & kActor2Transform) != 0) r->flags2 |= kActor2Transform;
}
RECOMP_CDECL(0x42E5E0, effect_spawn_hit_spark);

void effect_spawn_at_actor_box(u32 a, u32 contact) {
  i32 x = 0, y = 0;
  if (contact != 0) {
    const placed_frame own = guest_read<placed_frame>(contact + 8);
    const placed_frame other = guest_read<placed_frame>(contact + 48);
    x = between(midpoint(own.box_x0, own.box_x1), midpoint(other.box_x0, other.box_x1));
    y = between(midpoint(own.box_y0, own.box_y1), midpoint(other.box_y0, other.box_y1));
  } else {
    placed_frame pf{};
    if (placed_frame_build(a, &pf) == 0) return;
    x = midpoint(pf.box_x0, pf.box_x1);
    y = midpoint(pf.box_y0, pf.box_y1);
  }
  effect_spawn_hit_spark(a, x, y);
}
RECOMP_CDECL(0x42E660, effect_spawn_at_actor_box);

void effect_handler_noop() {}
RECOMP_CDECL(0x42E550, effect_handler_noop);
RECOMP_CDECL(0x42E560, effect_handler_noop);
RECOMP_CDECL(0x42E570, effect_handler_noop);
RECOMP_CDECL(0x42E580, effect_handler_noop);
RECOMP_CDECL(0x42E590, effect_handler_noop);
RECOMP_CDECL(0x42E5A0, effect_handler_noop);
RECOMP_CDECL(0x42E5B0, effect_handler_noop);
RECOMP_CDECL(0x42E5C0, effect_handler_noop);
RECOMP_CDECL(0x42E5D0, effect_handler_noop);

void particle_burst(u32 source, u32 variant) {
  const actor* s = actor_at(source);
  // Directions have 256 steps to the circle. The angle is cut to a multiple of 32 and turned by
  // 64, or by 192 when flipped; angle 0 unflipped gives 64, and the particles spread from 32 to at
  // most 95.
  u32 base = ((static_cast<u32>(s->angle) >> 16) & 0xE0) + ((s->flags & kActorFlipX) != 0 ? 192 : 64);
  base &= 0xE0;
  const auto mag = [](i32 v) { return v < 0 ? wneg(v) : v; };
  // The source's speed is the sum of both magnitudes, not the true length: 3 and 4 count as 7.
  const i32 s0 = wadd(mag(s->vx), mag(s->vy)) >> 8;
  const i32 sx = s->x, sy = s->y;
  for (int n = 0; n < 6; ++n) {
    const u32 p = actor_spawn(kEffectType, sx, sy, player_common_set);
    // A failed spawn loses just this particle; the others are still tried.
    if (p == 0) continue;
    const i32 dir = static_cast<i32>((base - 32 + (random_bit() & 63)) & 0xFF);
    const i32 speed = wadd(static_cast<i32>(random_below(4) * 256), s0);
    actor* r = actor_at(p);
    r->flags |= kActorMoveX | kActorMoveY;
    r->vx = wmul(sine_steps(dir) >> 8, speed) >> 2;
    r->vy = wneg(wmul(cosine_steps(dir) >> 8, speed)) >> 2;
    r->vx_limit = kEffectNoLimit;
    r->vy_limit = kEffectNoLimit;
    r->ay = 0x4000;
    r->anim = variant != 0 ? 32 : 27;
    set_field(r, effect_fields::frames_per_step, 6);
    // 54 combines both growth bits with animate and end-with-animation. The growth is negative
    // here: the scale starts at 2.0 and loses 0.25 an update.
    r->state = kEffectBurstParticle;
    r->scale_x = r->scale_y = 0x20000;
    set_field(r, effect_fields::scale_x_speed, -0x4000);
    set_field(r, effect_fields::scale_y_speed, -0x4000);
    set_field(r, effect_fields::scale_x_accel, 0);
    set_field(r, effect_fields::scale_y_accel, 0);
    actor_place_after(p, source);
  }
}
RECOMP_CDECL(0x431990, particle_burst);

namespace {
// Targets of the burst's own indirect jumps, reached only from inside the routine.
[[noreturn]] void burst_interior(u32 entry) {
  hle_fatal("particle_burst: interior entry 0x%08X entered from outside its routine", entry);
}
}  // namespace
RECOMP_ENTRY(0x4319EC, burst_interior);
RECOMP_ENTRY(0x431BAB, burst_interior);
RECOMP_ENTRY(0x431BB6, burst_interior);
RECOMP_ENTRY(0x431BB8, burst_interior);
RECOMP_ENTRY(0x431D23, burst_interior);
RECOMP_ENTRY(0x431D28, burst_interior);
RECOMP_ENTRY(0x431D2A, burst_interior);
RECOMP_ENTRY(0x431D2C, burst_interior);
RECOMP_ENTRY(0x431D9C, burst_interior);
