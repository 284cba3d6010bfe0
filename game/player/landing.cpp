// The landings after a jump or a fall, and the running jump from a run: take-off, rise, fall
// and its own landing.
#include "game/actors/actor.h"
#include "game/collision/collision.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

// Speeds, accelerations and positions are 16.16 fixed point: 0x14000 is 1.25 pixels.
constexpr i32 kGravity = 0x14000;
constexpr i32 kFallLimit = px(14);
// Negative is upward: 12.5 pixels an update, or 14 with the jump power-up.
constexpr i32 kRunJumpSpeed = -0xC8000, kRunJumpSpeedPowered = -0xE0000;
constexpr u32 kHardLandingVoice = 15;

// Tested first in the three landing updates, so a held direction or a press cuts the landing
// short, even in the update that the enter routine runs itself.
bool any_input() {
  return pad(kLeft) || pad(kRight) || pad(kWhipPressed) || pad(kJumpPressed) || pad(kTonguePressed);
}

void landing_puffs(u32 a) {
  const actor* p = actor_at(a);
  const i32 x = p->x, y = p->y, angle = p->angle;
  const u32 flip = p->flags & kActorFlipX, list = p->flags & kActorListMask;
  effect_spawn_puff(x + px(10), y, flip, angle, list);
  effect_spawn_puff(x - px(10), y, flip, angle, list);
}

// The order matters: the ground step comes last so that it works from the x left by the wall
// collision.
void move_on_ground(u32 a) {
  player_move_horizontal(a);
  player_collide_horizontal(level_map(), a);
  player_step_to_ground(level_map(), a);
}

}  // namespace

// --- state 42, landing
void player_enter_state42(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->vy = 0;
  p->vx = 0;
  p->ax = 0;
  p->local0 = 0;
  p->state = 42;
  p->vx_limit = px(9);
  player_reset_pose(a);
  player_landed_flag = 1;
  // This has to be asked before anim is set to 39 below; afterwards it would be true for every
  // landing.
  if (actor_at(a)->anim == 39) landing_puffs(a);
  p = actor_at(a);
  p->anim = 39;
  // Together with local0 at 0, frame 6 is the end condition of the update: without input it goes
  // straight on to state 0.
  p->frame = 6;
  player_step_to_ground(level_map(), a);
  player_update_state42(a);
}
RECOMP_CDECL(0x425C10, player_enter_state42);

void player_update_state42(u32 a) {
  if (any_input()) return player_start_walk(a);
  actor* p = actor_at(a);
  if (p->local0 != 0) {
    p->local0 -= 1;
  } else {
    if (p->frame == 6) return player_enter_state0(a);
    p->frame += 1;
  }
  move_on_ground(a);
}
RECOMP_CDECL(0x425B60, player_update_state42);

// --- state 45, hard landing
void player_enter_state45(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->vy = 0;
  p->local0 = 0;
  p->state = 45;
  p->anim = 47;
  p->vx_limit = px(9);
  player_reset_pose(a);
  p = actor_at(a);
  p->vx = 0;
  p->ax = 0;
  player_landed_flag = 1;
  player_step_to_ground(level_map(), a);
  landing_puffs(a);
  voice_play(kHardLandingVoice);
  player_update_state45(a);
}
RECOMP_CDECL(0x425DA0, player_enter_state45);

void player_update_state45(u32 a) {
  if (any_input()) return player_start_walk(a);
  actor* p = actor_at(a);
  // local0 is a 16.16 fraction of a frame, half a frame per update. Counting the update run on
  // entry, the frame becomes 1 at the second update, 2 at the fourth and 3 at the sixth; the
  // eighth goes to state 0.
  p->local0 += 0x8000;
  if (p->local0 >= 0x10000) {
    p->local0 -= 0x10000;
    if (p->frame == 3) return player_enter_state0(a);
    p->frame += 1;
  }
  move_on_ground(a);
}
RECOMP_CDECL(0x425CF0, player_update_state45);

// --- state 43, running-jump take-off
void player_enter_state43(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 43;
  p->anim = 40;
  p->frame = 0;
  p->vx_limit = px(9);
  // Two updates are counted down, the one on entry included; the third shows frame 1 and the
  // fourth starts the rise.
  p->local0 = 2;
  p->vy = -1;
  player_update_state43(a);
}
RECOMP_CDECL(0x425EF0, player_enter_state43);

void player_update_state43(u32 a) {
  actor* p = actor_at(a);
  if (p->local0 != 0) {
    p->local0 -= 1;
  } else {
    p->frame += 1;
    if (p->frame == 2) return player_enter_state14(a);
  }
  player_move_horizontal(a);
  player_collide_horizontal(level_map(), a);
  // Losing the ground during the take-off, for instance by running off an edge, starts the rise
  // early.
  if (player_step_to_ground(level_map(), a) == 0) player_enter_state14(a);
}
RECOMP_CDECL(0x425E80, player_update_state43);

// --- state 14, running-jump rise
void player_enter_state14(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  const bool powered = player_jump_powerup != 0;
  p->state = 14;
  p->anim = 40;
  p->frame = 2;
  p->vx_limit = player_speed_limit_b;
  // The number of updates for which a held jump button can renew the launch speed kept in local1.
  // The update run on entry uses up the first.
  p->local0 = powered ? 10 : 7;
  p->ay = kGravity;
  p->local3 = 2;
  p->vy_limit = kFallLimit;
  p->vy = p->local1 = powered ? kRunJumpSpeedPowered : kRunJumpSpeed;
  if (p->support != 0) {
    // A jump off a moving support inherits its movement since the last position: a platform that
    // went 2 pixels right adds 2 pixels to vx. The support is then dropped, also when no actor was
    // found for it.
    if (const actor* s = player_support(p)) p->vx += s->x - s->prev_x;
    p->support = 0;
  }
  // The press must be used up before the update runs. In water the update answers a press by
  // entering this state again, so a press left set could make the two call each other without end.
  pad_clear(kJumpPressed);
  player_update_state14(a);
}
RECOMP_CDECL(0x4260C0, player_enter_state14);

void player_update_state14(u32 a) {
  player_restore_upright(a);
  actor* p = actor_at(a);
  // Letting go ends the boost for good: with local0 at 0, holding the button again does not renew
  // the speed. This is what makes a short press a lower jump.
  if (!pad(kJumpHeld)) {
    p->local0 = 0;
  } else if (p->local0 != 0) {
    p->local0 -= 1;
    p->vy = p->local1;
  }
  if (player_air_checks(a) != 0) return;
  if (player_try_state4(a) != 0) return;
  // The rise ends while the player still moves up slowly, and earlier in water. At -3 pixels an
  // update it goes on in air but changes to the fall in water.
  const i32 top = player_in_water(a) != 0 ? px(-4) : px(-2);
  if (actor_at(a)->vy > top) return player_enter_state15(a);
  if (player_in_water(a) != 0 && pad(kJumpPressed)) return player_enter_state14(a);
  player_air_steer(a, px(1));
  player_move_horizontal(a);
  // Cleared just before the horizontal collision, so that no blocked points from an earlier probe
  // are left when the wall grab is tried.
  probe_blocked_points = 0;
  player_collide_horizontal(level_map(), a);
  if (player_try_wall_grab(a) != 0) return;
  player_move_vertical(a);
  // Touching such an item ends the rise at once; the tile probe and the ground test below are
  // skipped.
  if (player_touch_map_items(a) != 0) {
    player_land_callback(a, 0);
    return player_enter_state15(a);
  }
  tile_probe_vertical(level_map(), a, kPlayerLandCallbackEntry);
  player_water_transition(a);
  if (player_bump_react(a) != 0) return;
  if (player_follow_ground(a) != 0) player_enter_state44(a);
}
RECOMP_CDECL(0x425F40, player_update_state14);

// --- state 15, running-jump fall
void player_enter_state15(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 15;
  p->anim = 40;
  p->frame = 3;
  p->ay = kGravity;
  p->vx_limit = player_speed_limit_b;
  // local0 is 1 in the slow first part of the fall. Above 2 pixels an update it drops to 0 once,
  // which shows frame 4 and from then on allows the change to state 4.
  p->local0 = 1;
  p->vy_limit = kFallLimit;
  player_push_out(a);
  player_update_state15(a);
}
RECOMP_CDECL(0x4262C0, player_enter_state15);

void player_update_state15(u32 a) {
  player_restore_upright(a);
  // A jump press in water starts again from the take-off, not directly from the rise.
  if (player_in_water(a) != 0 && pad(kJumpPressed)) return player_enter_state43(a);
  if (player_air_checks(a) != 0) return;
  actor* p = actor_at(a);
  if (p->local0 != 0 && p->vy > px(2)) {
    p->local0 = 0;
    p->frame = 4;
    player_push_out(a);
  }
  if (actor_at(a)->local0 == 0 && player_try_state4(a) != 0) return;
  player_air_steer(a, px(1));
  player_move_horizontal(a);
  probe_blocked_points = 0;
  player_collide_horizontal(level_map(), a);
  if (player_try_wall_grab(a) != 0) return;
  player_move_vertical(a);
  // Cleared before the probe, so that a landing from an earlier update does not remain in it.
  player_landed = 0;
  tile_probe_vertical(level_map(), a, kPlayerLandCallbackEntry);
  player_edge_nudge(a);
  player_water_transition(a);
  if (player_bump_react(a) != 0) return;
  if (player_follow_ground(a) != 0) player_enter_state44(a);
}
RECOMP_CDECL(0x426180, player_update_state15);

// --- state 44, running-jump landing
void player_enter_state44(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 44;
  p->anim = 40;
  p->vy = 0;
  p->frame = 5;
  p->vx_limit = px(9);
  p->local0 = 3;
  player_reset_pose(a);
  p = actor_at(a);
  // With a direction held, vx and ax are not zeroed here, and the update below goes straight to
  // state 22, so the run carries on through the landing.
  if (!pad(kLeft) && !pad(kRight)) {
    p->vx = 0;
    p->ax = 0;
  }
  player_landed_flag = 1;
  player_step_to_ground(level_map(), a);
  landing_puffs(a);
  player_update_state44(a);
}
RECOMP_CDECL(0x4263B0, player_enter_state44);

void player_update_state44(u32 a) {
  if (any_input()) return player_enter_state22(a);
  actor* p = actor_at(a);
  if (p->local0 != 0) {
    p->local0 -= 1;
  } else {
    // Each of the frames 5, 6 and 7 lasts four updates: three count local0 down and the fourth
    // advances. Without input, state 0 follows at the twelfth update, the one on entry included.
    p->local0 = 3;
    p->frame += 1;
    if (p->frame == 8) return player_enter_state0(a);
  }
  player_step_to_ground(level_map(), a);
}
RECOMP_CDECL(0x426330, player_update_state44);
