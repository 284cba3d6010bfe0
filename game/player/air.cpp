// The jump, the fall and the tumble, with the steering and the action tests every airborne
// state shares.
#include "game/actors/actor.h"
#include "game/collision/collision.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr i32 kGravity = 0x14000;  // 1.25 px per frame squared
constexpr i32 kFallLimit = px(14);
constexpr i32 kJumpSpeed = static_cast<i32>(0xFFF3CCCDu);  // -12.2 px
constexpr i32 kJumpSpeedPowered = px(-14);
constexpr i32 kAirDrag = 0x4000;  // 0.25 px
constexpr u32 kTumbleVoice = 13;

// Steering, horizontal move and collision, the wall grab, then the vertical move; true when
// the wall grab took the player.
bool air_movement(u32 a) {
  // A wall grab ends the step before the vertical move, so callers must return at once on true and
  // leave the new state alone.
  player_air_steer(a, px(1));
  player_move_horizontal(a);
  probe_blocked_points = 0;
  player_collide_horizontal(level_map(), a);
  if (player_try_wall_grab(a) != 0) return true;
  player_move_vertical(a);
  return false;
}

// The vertical probe and the landing tests; true when the player has landed.
bool air_landing(u32 a, bool nudge) {
  // Cleared before the probe, so that a landing noted in an earlier frame does not count in this
  // one.
  if (nudge) player_landed = 0;
  tile_probe_vertical(level_map(), a, kPlayerLandCallbackEntry);
  if (nudge) player_edge_nudge(a);
  player_water_transition(a);
  // A bump reaction counts as not landed, so the caller does not enter a landing state on top of
  // it.
  if (player_bump_react(a) != 0) return false;
  return player_follow_ground(a) != 0;
}

}  // namespace

// Sets the acceleration and the facing flag. Pressing against the motion first stops the player
// dead for one call: at vx = 3 px, left gives vx = 0 and ax = 0, and the next call accelerates
// left. With a bounce count the stop is skipped. Left wins when both directions are held.
void player_air_steer(u32 a, i32 accel) {
  actor* p = actor_at(a);
  if (pad(kLeft)) {
    if (p->vx > 0 && player_bounce_count == 0) {
      p->vx = 0;
      p->ax = 0;
    } else {
      p->ax = -accel;
      p->flags &= ~kActorFlipX;
    }
  } else if (pad(kRight)) {
    if (p->vx < 0 && player_bounce_count == 0) {
      p->vx = 0;
      p->ax = 0;
    } else {
      p->ax = accel;
      p->flags |= kActorFlipX;
    }
  } else {
    // Without steering, drag works only above 1 px per frame either way; a slower drift is left as
    // it is.
    p->ax = p->vx > px(1) ? -kAirDrag : p->vx < px(-1) ? kAirDrag : 0;
  }
}

// The tongue and whip presses exclude each other: when both arrive together, neither this test nor
// player_try_air_attack starts anything.
u32 player_try_air_state17(u32 a) {
  if (!pad(kTonguePressed) || pad(kWhipPressed)) return 0;
  player_enter_state17(a);
  return 1;
}

u32 player_try_air_attack(u32 a) {
  if (!pad(kWhipPressed) || pad(kTonguePressed)) return 0;
  if (pad(kUp))
    player_enter_state20(a);
  else
    player_enter_state18(a);
  return 1;
}

// Returns 1 as soon as one action has taken the player into another state. Callers must then
// return, because the rest of their update would work on the new state's fields.
u32 player_air_checks(u32 a) {
  if (player_dormant_powerup == 0 && player_try_state56(a) != 0) return 1;
  if (player_try_air_state17(a) != 0) return 1;
  return player_try_air_attack(a);
}

// --- state 12, the jump
void player_enter_state12(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 12;
  p->anim = 39;
  p->frame = 2;
  p->vx_limit = player_speed_limit_a;
  const bool powered = player_jump_powerup != 0;
  // The number of updates for which holding jump keeps the launch speed: 8 with the powerup, else
  // 5.
  p->local0 = powered ? 8 : 5;
  p->local3 = 2;
  p->local2 = 0;
  p->ay = kGravity;
  p->vy_limit = kFallLimit;
  p->vy = powered ? kJumpSpeedPowered : kJumpSpeed;
  if (p->support != 0) {
    // The jump inherits the support's last horizontal step: one that moved from x = 100 px to 102
    // px adds 2 px per frame. The support is dropped afterwards, since the player has left it.
    if (const actor* s = player_support(p)) p->vx += s->x - s->prev_x;
    p->support = 0;
  }
  // Kept because the update writes this launch speed back into vy while the jump is held.
  p->local1 = p->vy;
  // The press must be used up here: player_jump_start runs the update at once, and in water a
  // press still set would start the jump over and over.
  pad_clear(kJumpPressed);
}
RECOMP_CDECL(0x424D80, player_enter_state12);

void player_jump_start(u32 a) {
  player_enter_state(a);
  player_enter_state12(a);
  player_update_state12(a);
}
RECOMP_CDECL(0x424E50, player_jump_start);

// Holding jump rewrites vy with the launch speed until local0 runs out, which makes a long press
// jump higher. Letting go sets local0 to 0, so pressing again cannot resume the boost. A nonzero
// local2 applies the launch speed without the button and counts down by one per update.
void player_update_state12(u32 a) {
  player_restore_upright(a);
  actor* p = actor_at(a);
  if (pad(kJumpHeld) || p->local2 != 0) {
    if (p->local0 != 0) {
      p->local0 -= 1;
      p->vy = p->local1;
    } else if (p->local2 != 0) {
      p->vy = p->local1;
    }
  } else {
    p->local0 = 0;
  }
  if (p->local2 != 0) p->local2 -= 1;
  if (player_air_checks(a) != 0) return;
  p = actor_at(a);
  if (p->local3 == 0) {
    p->local3 = -1;
  } else if (player_try_state4(a) != 0) {
    return;
  }
  if (player_in_water(a) != 0 && pad(kJumpPressed)) return player_jump_start(a);
  // The fall takes over before the top of the arc, once upward speed drops below 2 px per frame,
  // or 4 px in water.
  const i32 top = player_in_water(a) != 0 ? px(-4) : px(-2);
  if (actor_at(a)->vy > top) return player_fall_start(a);
  if (air_movement(a)) return;
  if (player_touch_map_items(a) != 0) {
    player_land_callback(a, 0);
    return player_enter_state13(a);
  }
  if (air_landing(a, false)) player_enter_state42(a);
}
RECOMP_CDECL(0x424BD0, player_update_state12);

// --- state 13, the fall
void player_enter_state13(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 13;
  p->local1 = 2;
  p->ay = kGravity;
  p->vx_limit = player_speed_limit_a;
  p->local0 = 1;
  p->vy_limit = kFallLimit;
  player_push_out(a);
  pad_clear(kJumpPressed);
  if (demo_running != 0) player_update_state13(a);
}
RECOMP_CDECL(0x425030, player_enter_state13);

// Sets the picture first, because player_enter_state13 does not choose one and calls
// player_push_out with whatever is current.
void player_fall_start(u32 a) {
  actor* p = actor_at(a);
  p->anim = 39;
  p->frame = 4;
  player_enter_state13(a);
}
RECOMP_CDECL(0x4250B0, player_fall_start);

void player_update_state13(u32 a) {
  if (player_in_water(a) != 0) {
    const u32 r = player_try_state4(a);
    if (r == 0 && pad(kJumpPressed)) return player_enter_state41(a);
  }
  player_restore_upright(a);
  if (player_air_checks(a) != 0) return;
  actor* p = actor_at(a);
  if (p->local1 != 0) {
    p->local1 -= 1;
    if (p->local1 == 0) {
      p->anim = 39;
      p->frame = 3;
      player_push_out(a);
    }
  }
  p = actor_at(a);
  // Beyond 2 px per frame downward the picture changes once to frame 4; clearing local1 cancels a
  // pending change to frame 3. From then on local0 is 0, which opens the player_try_state4 test
  // below.
  if (p->local0 != 0 && p->vy > px(2)) {
    p->local0 = 0;
    p->local1 = 0;
    p->anim = 39;
    p->frame = 4;
    player_push_out(a);
  }
  if (actor_at(a)->local0 == 0 && player_try_state4(a) != 0) return;
  if (air_movement(a)) return;
  // Touching map items on the way up stops the rise, and gravity then takes the player down.
  if (actor_at(a)->vy < 0 && player_touch_map_items(a) != 0) actor_at(a)->vy = 0;
  if (air_landing(a, true)) player_enter_state42(a);
}
RECOMP_CDECL(0x424E80, player_update_state13);

// --- state 16, the tumble
void player_enter_state16(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 16;
  p->anim = 48;
  // Counts down once per update and runs on below zero; it times the voice and decides how the
  // tumble lands.
  p->local1 = 20;
  p->ay = kGravity;
  p->vy_limit = kFallLimit;
  p->vx_limit = player_speed_limit_a;
  player_push_out(a);
}
RECOMP_CDECL(0x425250, player_enter_state16);

void player_tumble_start(u32 a) {
  player_enter_state(a);
  player_enter_state16(a);
  player_update_state16(a);
}
RECOMP_CDECL(0x4252B0, player_tumble_start);

void player_update_state16(u32 a) {
  if (player_in_water(a) != 0 && pad(kJumpPressed)) return player_enter_state41(a);
  actor* p = actor_at(a);
  p->local1 -= 1;
  // True on the 20th update only, since the counter goes negative afterwards. It comes before the
  // action tests, so an attack in the same update does not suppress the voice.
  if (p->local1 == 0) voice_play(kTumbleVoice);
  player_restore_upright(a);
  if (player_air_checks(a) != 0) return;
  if (player_try_state4(a) != 0) return;
  p = actor_at(a);
  // A 16-bit fraction that advances the picture every third update: three steps of 0x5556 make
  // 0x10002, which passes 0xFFFF and leaves 2 over. With 0x5555 the third step would stop at
  // 0xFFFF and not carry.
  p->local0 += 0x5556;
  if (p->local0 > 0xFFFF) {
    p->local0 -= 0x10000;
    p->frame += 1;
  }
  if (air_movement(a)) return;
  if (actor_at(a)->vy < 0 && player_touch_map_items(a) != 0) actor_at(a)->vy = 0;
  if (!air_landing(a, true)) return;
  // A landing from the 21st update on enters state 45; on the 20th the counter is exactly 0 and
  // state 42 still applies.
  if (actor_at(a)->local1 < 0)
    player_enter_state45(a);
  else
    player_enter_state42(a);
}
RECOMP_CDECL(0x4250D0, player_update_state16);
