// The crouch, the standing tongue and the standing tail whip with its item use, and the small
// routines the state tables reach without a state of their own.
#include "game/actors/actor.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

// Runs the grounded crouch, standing tongue, standing whip and item use as small states on one
// actor. An enter routine fills in state, animation and counters and then calls its own update, so
// the first step of a state happens inside the call that enters it. Updates test buttons and
// ground and hand over by calling another enter routine. What an attack came from is kept in
// local3, and a held item passes through state 38, whose exits start the power-up before the next
// state begins.
constexpr i32 kAnimCrouch = 44, kAnimTongue = 43, kAnimWhip = 45, kAnimWhipItem = 53;
constexpr i32 kCrouchUpdates = 4;
constexpr i32 kTongueLastFrame = 10, kWhipLastFrame = 14, kItemLastFrame = 3;
constexpr u32 kTongueVoice = 71;
constexpr i32 kTongueSound = 102;
constexpr i32 kTongueSteer = 0x8000;

// Attacks begun from running or a skid start end in running.
i32 began_running(const actor* p) { return (p->state == 22 || p->state == 24) ? 1 : 0; }

// By the time an attack ends, state is 28, 37 or 38, so the origin has to come from local3. State
// 38 writes no local3 of its own and relies on the value state 37 stored.
void end_standing(u32 a) {
  if (actor_at(a)->local3 != 0)
    player_enter_state22(a);
  else
    player_enter_state0(a);
}

}  // namespace

// State 28 keeps whatever frame it finds, so a tongue begun on the ground must clear the frame
// first or it would start partway through.
void player_enter_state28_at_start(u32 a) {
  actor_at(a)->frame = 0;
  player_enter_state28(a);
}

// Right wins when both directions are held. With neither held, ax is left as it was rather than
// cleared.
void player_steer_by_pad(u32 a, i32 accel) {
  actor* p = actor_at(a);
  if (pad(kRight))
    p->ax = accel;
  else if (pad(kLeft))
    p->ax = -accel;
}

// --- state 29, crouch down
void player_enter_state29(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->vx = 0;
  p->ax = 0;
  p->state = 29;
  p->anim = kAnimCrouch;
  player_update_state29(a);
}
RECOMP_CDECL(0x427A10, player_enter_state29);

void player_update_state29(u32 a) {
  if (pad(kJumpPressed)) return player_enter_state41(a);
  if (!pad(kDown)) return player_enter_state0(a);
  if (no_ground(a)) return player_fall_start(a);
  actor* p = actor_at(a);
  p->local0 += 1;
  // The update run by the enter routine counts as the first: counts 1 to 3 move the player, and
  // the fourth enters state 30.
  if (p->local0 < kCrouchUpdates)
    move_and_collide(a);
  else
    player_enter_state30(a);
}
RECOMP_CDECL(0x427980, player_update_state29);

// --- state 30, crouched
void player_enter_state30(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->vx = 0;
  p->ax = 0;
  p->angle = 0;
  p->state = 30;
  p->anim = kAnimCrouch;
  p->frame = 1;
  player_update_state30(a);
}
RECOMP_CDECL(0x427850, player_enter_state30);

void player_update_state30(u32 a) {
  // A low ceiling holds back jumping and standing up, while the tongue and the whip stay
  // available.
  const bool blocked = player_headroom_blocked(a) != 0;
  if (!blocked && pad(kJumpPressed)) return player_enter_state41(a);
  if (pad(kTonguePressed)) return player_enter_state33(a);
  if (pad(kWhipPressed)) return player_enter_state31(a);
  if (no_ground(a)) return player_fall_start(a);
  actor* p = actor_at(a);
  // A set flip flag means facing right. With both directions held the second test wins and the
  // player faces right.
  if (pad(kLeft)) p->flags &= ~kActorFlipX;
  if (pad(kRight)) p->flags |= kActorFlipX;
  // Standing up runs its first step now; the crouch's move still follows.
  if (!pad(kDown) && !blocked) player_enter_state36(a);
  move_and_collide(a);
}
RECOMP_CDECL(0x427780, player_update_state30);

// --- state 36, stand up
void player_enter_state36(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 36;
  p->anim = kAnimCrouch;
  // One animation serves the whole crouch: frame 0 going down, 1 while crouched, 2 standing up.
  p->frame = 2;
  p->local0 = 0;
  player_update_state36(a);
}
RECOMP_CDECL(0x427940, player_enter_state36);

void player_update_state36(u32 a) {
  if (pad(kJumpPressed)) return player_enter_state41(a);
  // Only Down by itself returns to the crouch; with a direction held as well, standing up goes on.
  if (pad(kDown) && !pad(kLeft) && !pad(kRight)) return player_enter_state30(a);
  if (no_ground(a)) return player_fall_start(a);
  actor* p = actor_at(a);
  p->local0 += 1;
  if (p->local0 < kCrouchUpdates)
    move_and_collide(a);
  else
    player_enter_state0(a);
}
RECOMP_CDECL(0x4278A0, player_update_state36);

// --- state 28, standing tongue
void player_enter_state28(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  // A tongue carried over from the air keeps its frame.
  if (p->frame > kTongueLastFrame) p->frame = 9;
  // Must be read before state becomes 28, after which the test for 22 or 24 would give 0.
  p->local3 = began_running(p);
  p->local0 = 0;
  p->ax = 0;
  p->state = 28;
  p->anim = kAnimTongue;
  if (player_play_voice(kTongueVoice) == 0) player_pending_sound = kTongueSound;
  player_update_state28(a);
}
RECOMP_CDECL(0x4276E0, player_enter_state28);

void player_update_state28(u32 a) {
  // A tongue press in the same update masks both the jump and the whip.
  const bool tongue = pad(kTonguePressed);
  if (pad(kJumpPressed) && !tongue) return player_enter_state41(a);
  if (pad(kWhipPressed) && !tongue) return player_enter_state37(a);
  player_pair_b_request = 1;
  actor* p = actor_at(a);
  p->frame += 1;
  // The frame advances on every update. Started from frame 0, the tongue shows frames 1 to 10 and
  // ends on the eleventh update.
  if (p->frame > kTongueLastFrame) return end_standing(a);
  player_touch_map_items(a);
  player_steer_by_pad(a, kTongueSteer);
  move_and_collide(a);
  if (no_ground(a)) {
    // Losing the ground on frame 1 or 2 restarts the tongue as the air tongue from frame 0; later
    // than that it is dropped for a plain fall.
    if (actor_at(a)->frame > 2)
      player_fall_start(a);
    else
      player_enter_state17(a);
  }
}
RECOMP_CDECL(0x4275E0, player_update_state28);

// --- state 37, standing tail whip
void player_enter_state37(u32 a) {
  player_enter_state(a);
  // Tested before this routine writes its own fields, so state 39 does not begin with state 37's
  // values in the actor.
  if (pad(kUp)) return player_enter_state39(a);
  actor* p = actor_at(a);
  p->local3 = began_running(p);
  p->state = 37;
  p->frame = 0;
  p->local0 = 0;
  p->local2 = 0;
  p->ax = 0;
  p->anim = kAnimWhip;
  player_update_state37(a);
}
RECOMP_CDECL(0x427B80, player_enter_state37);

void player_update_state37(u32 a) {
  if ((pad(kTonguePressed) || pad(kJumpPressed)) && !pad(kWhipPressed)) {
    player_clear_attack_request(a);
    // The item comes before the jump or tongue that was pressed. State 38 tests the same buttons
    // in the update its enter routine runs, so a press that still reads true there starts the
    // power-up and goes straight on.
    if (player_held_item != 0) return player_enter_state38(a);
    if (pad(kJumpPressed)) return player_enter_state41(a);
    return player_enter_state28_at_start(a);
  }
  actor* p = actor_at(a);
  p->frame += 1;
  // Frames 1 to 14 each attack once; the fifteenth update ends the whip.
  if (p->frame > kWhipLastFrame) {
    player_clear_attack_request(a);
    if (player_held_item != 0) return player_enter_state38(a);
    return end_standing(a);
  }
  player_attack(a);
  move_and_collide(a);
  // Neither branch returns, so the carry call below still runs after state 38 or the fall has
  // begun.
  if (no_ground(a)) {
    if (player_held_item != 0)
      player_enter_state38(a);
    else
      player_fall_start(a);
  }
  player_carry_item(a);
}
RECOMP_CDECL(0x427A50, player_update_state37);

// --- state 38, item use after a tail whip
void player_enter_state38(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->vx = 0;
  p->ax = 0;
  p->state = 38;
  p->anim = kAnimWhipItem;
  player_use_item(a);
  player_update_state38(a);
}
RECOMP_CDECL(0x427CE0, player_enter_state38);

void player_update_state38(u32 a) {
  if ((pad(kTonguePressed) || pad(kJumpPressed)) && !pad(kWhipPressed)) {
    player_start_powerup(a);
    if (pad(kJumpPressed)) return player_enter_state41(a);
    return player_enter_state28_at_start(a);
  }
  actor* p = actor_at(a);
  p->local0 += 1;
  // A frame lasts three updates, so frame 4 comes up on the twelfth update and ends the state.
  if (p->local0 > 2) {
    p->local0 = 0;
    p->frame += 1;
    if (p->frame > kItemLastFrame) {
      player_start_powerup(a);
      return end_standing(a);
    }
  }
  move_and_collide(a);
  if (no_ground(a)) {
    // The power-up has to be started on this way out too, since the fall replaces state 38 and its
    // later steps no longer run.
    player_start_powerup(a);
    player_fall_start(a);
  }
}
RECOMP_CDECL(0x427C00, player_update_state38);

// --- settling into standing, and the empty routines of the tables
void player_update_settle(u32 a) { player_enter_state0(a); }
RECOMP_CDECL(0x426CF0, player_update_settle);

void player_enter_settle(u32 a) {
  player_enter_state(a);
  player_update_settle(a);
}
RECOMP_CDECL(0x426D00, player_enter_settle);

void player_state_empty(u32) {}
RECOMP_CDECL(0x4264A0, player_state_empty);
RECOMP_CDECL(0x4264B0, player_state_empty);
