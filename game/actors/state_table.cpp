/*
 * Runs actors whose behaviour comes from two tables of routine addresses. actor_state_step calls
 * the enter routine while a pending_state is set and the update routine of the current state
 * otherwise. The step only clears the request, so the fall and rest enter routines store the new
 * state themselves. actor_draw_phase_spin is separate from the state machine and draws from one
 * phase word that every actor using it advances.
 */
#include "game/actors/state_table.h"

#include <cstdlib>

#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/actors/pending_scripts.h"
#include "game/actors/script_actor.h"
#include "game/collision/camera.h"
#include "game/collision/collision.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/render/fade.h"
#include "game/render/sprites.h"
#include "runtime/hle.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"

namespace {

actor* rec(u32 a) { return actor_at(a); }

constexpr i32 kOneFrame = 0x10000;
constexpr u32 kFallsAtEnter = 0x2;  // local7

// The routine at entry n of a state table, which must lie inside the executable's image.
u32 state_routine(u32 table, i32 n, u32 a, const char* which) {
  const u32 entry = table + 4 * static_cast<u32>(n);
  // The sign test must come first, since the cast above turns a negative n into a huge offset. A
  // zero entry is accepted and returned as it is; actor_state_step then calls nothing.
  if (n < 0 || !pe_image_holds(entry, 4) || !guest_span_ok(entry, 4))
    hle_fatal("actor of type %d: %s state %d has no entry in the executable's table", rec(a)->type, which, n);
  return rd32(entry);
}

}  // namespace

void actor_state_step(u32 a) {
  // This snapshot and the support reset at the end also run for a culled actor, while its state
  // routines and frame counter stand still.
  actor_take_snapshot(a);
  if (camera_cull_actor(a) == 0) {
    actor* r = rec(a);
    if (r->pending_state >= 0) {
      const u32 enter = state_routine(actor_state_enter_table, r->pending_state, a, "pending");
      if (enter != 0) recomp_icall(enter, {a});
      // Cleared after the enter routine returns, and also when its entry was zero, so a
      // pending_state set inside that routine does not survive.
      rec(a)->pending_state = -1;
    } else if (const u32 update = state_routine(actor_state_update_table, r->state, a, "current")) {
      recomp_icall(update, {a});
    }
    r = rec(a);
    // vy collects fractions of a frame here, local0 being the rate. With local0 = 0x8000 it goes
    // 0x8000, 0x10000, 0x18000; only the third value exceeds one frame, so the frame advances and
    // 0x8000 is carried over. At most one frame is added per step.
    r->vy = static_cast<i32>(static_cast<u32>(r->vy) + static_cast<u32>(r->local0));
    if (r->vy > kOneFrame) {
      r->vy -= kOneFrame;
      r->frame += 1;
    }
  }
  actor_support_reset(a);
}
RECOMP_CDECL(0x434570, actor_state_step);

void actor_state_fall_enter(u32 a) {
  actor* r = rec(a);
  if ((r->local7 & kFallsAtEnter) == 0) {
    actor_state_rest_enter(a);
    return;
  }
  r->state = 1;
  r->vy_limit = 0xE0000;
  r->ay = 0x12000;
  r->vy = 0;
  r->ax = 0;
  r->vx_limit = 0x50000;
  r->vx = r->local1;
  // A step that enters a state runs no update routine, so the first movement of the fall is made
  // here.
  actor_state_fall_update(a);
}
RECOMP_CDECL(0x4344D0, actor_state_fall_enter);

void actor_state_fall_update(u32 a) {
  actor_integrate_x(a);
  actor_integrate_y(a);
}
RECOMP_CDECL(0x4344B0, actor_state_fall_update);

void actor_state_rest_enter(u32 a) { rec(a)->state = 2; }
RECOMP_CDECL(0x434550, actor_state_rest_enter);

void actor_state_empty_a(u32) {}
RECOMP_CDECL(0x4344A0, actor_state_empty_a);

void actor_state_empty_b(u32) {}
RECOMP_CDECL(0x434540, actor_state_empty_b);

void actor_draw_phase_spin(u32 a) {
  // The phase moves by one step per draw, not per game frame, and also while the switch is off.
  // After 0xFF0000 it wraps to 0, which keeps i within 0 to 255.
  i32 phase = draw_spin_phase + 0x10000;
  if (phase > 0xFFFFFF) phase -= 0x1000000;
  draw_spin_phase = phase;
  const i32 i = phase >> 16;
  actor* r = rec(a);
  if (draw_spin_switch != 0) {
    r->scale_x = std::abs(5 * sine_steps(i));
    r->angle = phase;
    r->scale_y = std::abs(5 * cosine_steps(i));
    sprite_draw_actor(a);
  } else {
    // Overwrites the stretch and angle that an earlier draw with the switch on left in the actor.
    r->scale_x = r->scale_y = 0x10000;
    r->angle = 0;
    sprite_draw_actor_simple(a);
  }
}
RECOMP_CDECL(0x434670, actor_draw_phase_spin);

namespace {
// Entries inside the draw's two sine lookups continue it with the guest registers as they
// stand, which no routine here keeps: they stop.
template <u32 VA>
void phase_spin_inner_entry() {
  hle_fatal("entry 0x%08X inside actor_draw_phase_spin is not available", VA);
}
#define PHASE_SPIN_INNER(va) \
  { va, &phase_spin_inner_entry<va>, "actor_draw_phase_spin" }
const recomp_registrar g_phase_spin_inner[] = {PHASE_SPIN_INNER(0x43483B), PHASE_SPIN_INNER(0x434846),
                                               PHASE_SPIN_INNER(0x434848), PHASE_SPIN_INNER(0x4349A3),
                                               PHASE_SPIN_INNER(0x4349A8), PHASE_SPIN_INNER(0x4349AA),
                                               PHASE_SPIN_INNER(0x4349AC)};
#undef PHASE_SPIN_INNER
}  // namespace
