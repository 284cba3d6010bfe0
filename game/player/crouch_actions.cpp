// The crouch's actions: the crouched tail whip, the crouched item use and the crouched tongue
// held out sideways, all ending back in the crouch.
#include "game/actors/actor.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

// Plays the whip, item use and tongue of a crouched player, with state 30 as the normal place to
// come back to. The tongue passes through states 33, 34 and 35, and only the middle one turns the
// actor, so its exits put the angle back to 0. Updates probe the headroom and the ground before
// they look at the buttons, and an enter routine runs the first update itself. Whip and item use
// are linked: an item held when the whip ends goes to state 32, which starts the power-up on its
// way out.
constexpr i32 kAnimWhip = 54, kAnimItem = 52, kAnimTongue = 51, kAnimTongueHold = 85;
constexpr i32 kWhipLastFrame = 7, kItemLastFrame = 3;
constexpr i32 kHoldFirstFrame = 3, kHoldLastFrame = 8, kTongueEndLastFrame = 5;
constexpr i32 kTongueSound = 103;
// A full turn is 0x1000000, so 0xC00000 is three quarters, the same as a quarter turn the other
// way.
constexpr i32 kQuarterRight = 0x400000, kQuarterLeft = 0xC00000;

// Half rate: a frame every second update.
bool half_rate_step(actor* p) {
  // local0 is a 16.16 fraction. From 0 the first call leaves 0x8000 and returns false; the second
  // reaches 0x10000, takes it off again and advances the frame.
  p->local0 += 0x8000;
  if (p->local0 < 0x10000) return false;
  p->local0 -= 0x10000;
  p->frame += 1;
  return true;
}

// Whip and item use: the jump (free headroom) or the tongue, cancelled by the whip button.
bool action_trigger(bool blocked) {
  return ((!blocked && pad(kJumpPressed)) || pad(kTonguePressed)) && !pad(kWhipPressed);
}

// The tongue states' interrupts: the whip or the jump, either cancelled by the tongue button.
bool tongue_interrupt(u32 a, bool blocked, bool reset_angle) {
  const bool tongue = pad(kTonguePressed);
  if (pad(kWhipPressed) && !tongue) {
    // Cleared before the handover because state 31 does not write the angle and would play its
    // whip rotated.
    if (reset_angle) actor_at(a)->angle = 0;
    player_enter_state31(a);
    return true;
  }
  // Blocked headroom holds back only the jump; the whip above works under a low ceiling.
  if (!blocked && pad(kJumpPressed) && !tongue) {
    if (reset_angle) actor_at(a)->angle = 0;
    player_enter_state41(a);
    return true;
  }
  return false;
}

}  // namespace

// --- state 31, crouched tail whip
void player_enter_state31(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->local2 = 0;
  p->vx = 0;
  p->ax = 0;
  p->state = 31;
  p->anim = kAnimWhip;
  player_update_state31(a);
}
RECOMP_CDECL(0x414A30, player_enter_state31);

void player_update_state31(u32 a) {
  const bool blocked = player_headroom_blocked(a) != 0;
  if (no_ground(a)) {
    player_clear_attack_request(a);
    // With an item held and no ground, state 32 is entered only in passing: its first update finds
    // no ground either, starts the power-up and falls.
    if (player_held_item != 0) return player_enter_state32(a);
    return player_fall_start(a);
  }
  if (action_trigger(blocked)) {
    player_clear_attack_request(a);
    if (player_held_item != 0) return player_enter_state32(a);
    if (pad(kJumpPressed)) return player_enter_state41(a);
    return player_enter_state33(a);
  }
  actor* p = actor_at(a);
  p->frame += 1;
  // Frames 1 to 7 attack; the eighth update ends the whip.
  if (p->frame > kWhipLastFrame) {
    player_clear_attack_request(a);
    if (player_held_item != 0) return player_enter_state32(a);
    return player_enter_state30(a);
  }
  player_attack(a);
  move_and_collide(a);
  // Comes after the attack and the move, so the held item follows the frame and position this
  // update ended with.
  player_carry_item(a);
}
RECOMP_CDECL(0x414900, player_update_state31);

// --- state 32, crouched item use
void player_enter_state32(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->vx = 0;
  p->ax = 0;
  p->state = 32;
  p->anim = kAnimItem;
  // The item is used before the first update, because that update may already leave the state and
  // start the power-up.
  player_use_item(a);
  player_update_state32(a);
}
RECOMP_CDECL(0x414B60, player_enter_state32);

void player_update_state32(u32 a) {
  const bool blocked = player_headroom_blocked(a) != 0;
  if (no_ground(a)) {
    player_start_powerup(a);
    return player_fall_start(a);
  }
  if (action_trigger(blocked)) {
    player_start_powerup(a);
    if (pad(kJumpPressed)) return player_enter_state41(a);
    return player_enter_state33(a);
  }
  actor* p = actor_at(a);
  p->local0 += 1;
  // Every third update advances a frame, so the state ends on its twelfth update, when the frame
  // reaches 4.
  if (p->local0 > 2) {
    p->local0 = 0;
    p->frame += 1;
    if (p->frame > kItemLastFrame) {
      player_start_powerup(a);
      return player_enter_state30(a);
    }
  }
  move_and_collide(a);
}
RECOMP_CDECL(0x414A80, player_update_state32);

// --- state 33, crouched tongue start
void player_enter_state33(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->local0 = 0;
  p->local1 = 0;
  // State 34 uses local3 to note a release of the tongue button but does not clear it on entry, so
  // it depends on this zero.
  p->local3 = 0;
  p->frame = 0;
  p->vx = 0;
  p->ax = 0;
  p->state = 33;
  p->anim = kAnimTongue;
  player_update_state33(a);
}
RECOMP_CDECL(0x414C90, player_enter_state33);

void player_update_state33(u32 a) {
  const bool blocked = player_headroom_blocked(a) != 0;
  if (no_ground(a)) return player_fall_start(a);
  if (tongue_interrupt(a, blocked, false)) return;
  player_pair_b_request = 1;
  actor* p = actor_at(a);
  if (half_rate_step(p)) {
    // At half rate, frame 1 comes on the second update and touches map items; frame 2 comes on the
    // fourth and moves on to the hold.
    if (p->frame > 1) return player_enter_state34(a);
    player_touch_map_items(a);
  }
  move_and_collide(a);
}
RECOMP_CDECL(0x414BB0, player_update_state33);

// --- state 34, crouched tongue hold: the tongue animation turned a quarter to the facing side
void player_enter_state34(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 34;
  p->local0 = 0;
  p->anim = kAnimTongueHold;
  p->frame = kHoldFirstFrame;
  p->angle = facing_right(p) ? kQuarterRight : kQuarterLeft;
  player_pending_sound = kTongueSound;
  player_update_state34(a);
}
RECOMP_CDECL(0x414E20, player_enter_state34);

void player_update_state34(u32 a) {
  const bool blocked = player_headroom_blocked(a) != 0;
  if (no_ground(a)) {
    // The fall does not pass through state 30, which would have cleared the angle, so the quarter
    // turn is undone here.
    actor_at(a)->angle = 0;
    return player_fall_start(a);
  }
  if (tongue_interrupt(a, blocked, true)) return;
  player_pair_b_request = 1;
  actor* p = actor_at(a);
  // The cycle repeats only when the tongue button was let go in it and is held again at its end.
  if (!pad(kTongueHeld)) p->local3 = 1;
  // The enter routine's update already moves frame 3 to 4. The first cycle therefore touches items
  // on frames 4 to 8 and decides about repeating when the frame reaches 9.
  p->frame += 1;
  if (p->frame > kHoldLastFrame) {
    if (pad(kTongueHeld) && p->local3 != 0) {
      p->frame = kHoldFirstFrame;
      // Each further cycle needs a release of its own. Without this reset, one release would let
      // the button be held for endless repeats.
      p->local3 = 0;
      player_pending_sound = kTongueSound;
    } else {
      p->angle = 0;
      return player_enter_state35(a);
    }
  } else {
    player_touch_map_items(a);
  }
  move_and_collide(a);
}
RECOMP_CDECL(0x414CE0, player_update_state34);

// --- state 35, crouched tongue end
void player_enter_state35(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 35;
  p->local0 = 0;
  p->anim = kAnimTongue;
  // Picks the tongue animation up at the frame where state 33 left it.
  p->frame = 2;
  player_update_state35(a);
}
RECOMP_CDECL(0x414F60, player_enter_state35);

void player_update_state35(u32 a) {
  const bool blocked = player_headroom_blocked(a) != 0;
  if (no_ground(a)) return player_fall_start(a);
  if (tongue_interrupt(a, blocked, false)) return;
  player_pair_b_request = 1;
  // Items are touched on every update here, unlike state 33, which touches them only when the
  // frame changes.
  player_touch_map_items(a);
  actor* p = actor_at(a);
  half_rate_step(p);
  // Frames 2 to 5 last two updates each at half rate, so the frame reaches 6 and the crouch
  // returns on the eighth update.
  if (p->frame > kTongueEndLastFrame) return player_enter_state30(a);
  move_and_collide(a);
}
RECOMP_CDECL(0x414E80, player_update_state35);
