// Actions on a wall, a ceiling or a solid actor's side: the attack (58), the tail whip behind
// (59) and the tongue (72-76); the start of the tube spin (51), the still states, the stub
// ENTER, the pad's angle and the empty routines of the state tables.
#include "game/actors/actor.h"
#include "game/movement/movement.h"
#include "game/movement/surface.h"
#include "game/platform/ui_strings.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "game/player/wall.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

// Runs the player's attacks and tongue moves on a surface, plus the start of the tube spin. An
// ENTER does the common entry work, may pass to a directional variant by the pad, sets the pose
// and runs its own UPDATE at once, so the entry frame already counts. An UPDATE first looks for a
// reason to leave, then adds to the fraction in local0 and moves the frame on when it passes one.
// A state changes by calling the next ENTER directly and returning. The neutral tongue runs 72,
// 73, 74 and then 61; the others end in 61, or in 60 after an attack with an item held.
constexpr u32 kPadCode = 32;  // 8-way direction, 0 none
constexpr u32 kTongueVoice = 71;
constexpr i32 kTongueSound = 102, kTongueHoldSound = 103;

u32 pad_code() { return guest_read<u8>(button_bytes + kPadCode); }
u32 away_direction(u32 a) { return rd32(state58_away_direction + 4 * orientation_index(a)); }
// The code k steps round the circle from c (codes 1-8).
u32 around(u32 c, u32 k) { return ((c - 1 + k) & 7) + 1; }

// True on every second call when local0 starts at 0: 0x8000, then 0x10000, which is taken off
// again.
bool half_step(actor* p) {
  p->local0 += 0x8000;
  if (p->local0 < 0x10000) return false;
  p->local0 -= 0x10000;
  return true;
}

// True on every call as long as local0 is not negative; the fraction is kept.
bool full_step(actor* p) {
  p->local0 += 0x10000;
  if (p->local0 < 0x10000) return false;
  p->local0 -= 0x10000;
  return true;
}

// Buttons 5 or 6 without 4 end the attacks: the item state with an item, else let go or the
// tongue.
bool attack_interrupted(u32 a) {
  if (!(pad(kTonguePressed) || pad(kJumpPressed)) || pad(kWhipPressed)) return false;
  player_clear_attack_request(a);
  // A held item comes before both buttons, and jump comes before the tongue when both are pressed.
  if (player_held_item != 0)
    player_enter_state60(a);
  else if (pad(kJumpPressed))
    player_enter_state77(a);
  else
    player_enter_state72(a);
  // The next state's ENTER has already run, so the caller must return without further work on the
  // actor.
  return true;
}

void attack_over(u32 a) {
  player_clear_attack_request(a);
  if (player_held_item != 0)
    player_enter_state60(a);
  else
    player_enter_state61(a);
}

// The first steps of every tongue state's update; false when it handed over.
bool surface_guard(u32 a) {
  // The order matters: player_stick_to_surface is only called when clinging is allowed and jump is
  // not pressed. Jump also wins over the whip below.
  if (player_cling_disabled != 0 || pad(kJumpPressed) || player_stick_to_surface(a) == 0) {
    player_enter_state77(a);
    return false;
  }
  if (pad(kWhipPressed) && !pad(kTonguePressed)) {
    player_enter_state58(a);
    return false;
  }
  // player_update clears this before the steps, so each tongue update has to ask again or the
  // linked pair leaves collision.
  player_pair_b_request = 1;
  player_mark_surface(a);
  player_ride_platform(a);
  return true;
}

// Leaves local3 as it is and does not run the UPDATE; the calling ENTER does that after its own
// extras.
void tongue_start(u32 a, i32 state, i32 anim, i32 frame) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = state;
  p->local0 = 0;
  p->anim = anim;
  p->frame = frame;
}

void tongue_voice() {
  // The sound stands in only when the voice call returns 0.
  if (player_play_voice(kTongueVoice) == 0) player_pending_sound = kTongueSound;
}

}  // namespace

// --- state 58, the attack on a surface
void player_enter_state58(u32 a) {
  const u32 t = away_direction(a);
  const u32 d = pad_code();
  player_enter_state(a);
  if (d != 0) {
    // The pad backward within an eighth: the tail whip behind.
    const u32 c = ((d + 3) & 7) + 1;
    // c is the code opposite the pad. With t = 1, pad codes 4, 5 and 6 give c = 8, 1 and 2, all
    // within one step of t, and go to state 59. That ENTER runs player_enter_state a second time.
    if (c == t || c == (t & 7) + 1 || c == ((t - 2) & 7) + 1) return player_enter_state59(a);
  }
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 58;
  p->anim = 74;
  p->local2 = 0;
  player_update_state58(a);
}
RECOMP_CDECL(0x412960, player_enter_state58);

void player_update_state58(u32 a) {
  if (attack_interrupted(a)) return;
  player_mark_surface(a);
  player_ride_platform(a);
  actor* p = actor_at(a);
  if (full_step(p)) p->frame += 1;
  // The frame moves on every update, so frames 1 to 12 each attack once and the thirteenth update,
  // counting the one made by ENTER, ends the state.
  if (p->frame > 12) return attack_over(a);
  player_attack(a);
  player_carry_item(a);
}
RECOMP_CDECL(0x412880, player_update_state58);

// --- state 59, the tail whip behind; local3: a tile of attribute 87 lies ahead
void player_enter_state59(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->local2 = 0;
  p->state = 59;
  p->anim = 83;
  const u32 ahead = player_faces_tile87(a);
  actor_at(a)->local3 = static_cast<i32>(ahead);
  player_update_state59(a);
}
RECOMP_CDECL(0x413050, player_enter_state59);

void player_update_state59(u32 a) {
  if (attack_interrupted(a)) return;
  player_mark_surface(a);
  player_ride_platform(a);
  actor* p = actor_at(a);
  if (half_step(p)) {
    // Normally the frame runs 1 to 7 and the state ends on 8, after sixteen updates. With the tile
    // ahead it goes 0, 1, 7 and ends after six.
    p->frame = p->local3 != 0 && p->frame == 1 ? 7 : p->frame + 1;
    if (p->frame > 7) return attack_over(a);
    // Inside the half step, so each frame attacks once although it lasts two updates; the item is
    // carried on both.
    player_attack(a);
  }
  player_carry_item(a);
}
RECOMP_CDECL(0x412F40, player_update_state59);

// These addresses lie inside the routines, where no entry of their own exists, so a jump to one
// stops with the address named.
static void wall_attack_inner_entry(u32 entry) {
  hle_fatal("player surface routine entered in its middle at 0x%08X", entry);
}
RECOMP_ENTRY(0x413000, wall_attack_inner_entry);
RECOMP_ENTRY(0x413002, wall_attack_inner_entry);
RECOMP_ENTRY(0x413039, wall_attack_inner_entry);
RECOMP_ENTRY(0x413042, wall_attack_inner_entry);

// --- states 72-76, the tongue
void player_enter_state72(u32 a) {
  const u32 f = away_direction(a);
  const u32 d = pad_code();
  player_enter_state(a);
  if (d != 0) {
    // With f = 1, codes 8, 1 and 2 go to state 75 and codes 4, 5 and 6 to state 76. The two sides,
    // 3 and 7, and a neutral pad stay here in state 72.
    if (d == f || d == around(f, 1) || d == around(f, 7)) return player_enter_state75(a);
    if (d == around(f, 3) || d == around(f, 4) || d == around(f, 5)) return player_enter_state76(a);
  }
  actor* p = actor_at(a);
  p->state = 72;
  p->local0 = 0;
  p->local1 = 0;
  p->local3 = 0;
  p->frame = 0;
  p->anim = 85;
  player_update_state72(a);
}
RECOMP_CDECL(0x413170, player_enter_state72);

void player_update_state72(u32 a) {
  if (!surface_guard(a)) return;
  actor* p = actor_at(a);
  if (!half_step(p)) return;
  p->frame += 1;
  // Map items are touched on frames 1 and 2, once each. The sixth update reaches frame 3 and hands
  // over to state 73, which runs its first update in the same frame.
  if (p->frame < 3) return static_cast<void>(player_touch_map_items(a));
  player_enter_state73(a);
}
RECOMP_CDECL(0x4130A0, player_update_state72);

// local3: button 6 was up during the cycle, so holding it at the end repeats it.
void player_enter_state73(u32 a) {
  tongue_start(a, 73, 85, 3);
  player_pending_sound = kTongueHoldSound;
  player_update_state73(a);
}
RECOMP_CDECL(0x413350, player_enter_state73);

void player_update_state73(u32 a) {
  if (!surface_guard(a)) return;
  actor* p = actor_at(a);
  // Noted on every update, before the step, so a short release anywhere in the cycle is enough.
  if (!pad(kTongueHeld)) p->local3 = 1;
  if (!full_step(p)) return;
  p->frame += 1;
  if (p->frame < 9) return static_cast<void>(player_touch_map_items(a));
  // A button held without a break since the start leaves local3 at 0 and ends after one cycle of
  // six updates. Clearing local3 makes each further cycle need a new release.
  if (pad(kTongueHeld) && p->local3 != 0) {
    p->frame = 3;
    p->local3 = 0;
    player_pending_sound = kTongueHoldSound;
    player_touch_map_items(a);
    return;
  }
  player_enter_state74(a);
}
RECOMP_CDECL(0x413230, player_update_state73);

void player_enter_state74(u32 a) {
  tongue_start(a, 74, 85, 9);
  player_update_state74(a);
}
RECOMP_CDECL(0x413470, player_enter_state74);

void player_update_state74(u32 a) {
  if (!surface_guard(a)) return;
  actor* p = actor_at(a);
  if (!half_step(p)) return;
  p->frame += 1;
  // Frame 10 touches items once more; frame 11, on the fourth update, returns to state 61.
  if (p->frame < 11) return static_cast<void>(player_touch_map_items(a));
  player_enter_state61(a);
}
RECOMP_CDECL(0x4133A0, player_update_state74);

// local1: a tile of attribute 87 lies ahead, which cuts the tongue short.
void player_enter_state75(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 75;
  p->local0 = 0;
  const u32 ahead = player_faces_tile87(a);
  p = actor_at(a);
  p->local1 = static_cast<i32>(ahead);
  p->anim = 75;
  p->frame = 0;
  tongue_voice();
  player_update_state75(a);
}
RECOMP_CDECL(0x4135A0, player_enter_state75);

void player_update_state75(u32 a) {
  if (!surface_guard(a)) return;
  actor* p = actor_at(a);
  if (!half_step(p)) return;
  // The frames run 0 to 5 in ten updates, or 0, 3, 4, 5 in six with the tile ahead. Reaching 5
  // ends the state.
  p->frame = p->local1 != 0 && p->frame == 0 ? 3 : p->frame + 1;
  if (p->frame < 5) return static_cast<void>(player_touch_map_items(a));
  player_enter_state61(a);
}
RECOMP_CDECL(0x4134B0, player_update_state75);

void player_enter_state76(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 76;
  p->anim = 76;
  p->local0 = 0;
  const u32 ahead = player_faces_tile87(a);
  // The tile is used once here instead of being kept in a local: the move starts at frame 3 and
  // ends after four updates instead of ten.
  actor_at(a)->frame = ahead != 0 ? 3 : 0;
  tongue_voice();
  player_update_state76(a);
}
RECOMP_CDECL(0x4136D0, player_enter_state76);

void player_update_state76(u32 a) {
  if (!surface_guard(a)) return;
  actor* p = actor_at(a);
  if (!half_step(p)) return;
  p->frame += 1;
  if (p->frame < 5) return static_cast<void>(player_touch_map_items(a));
  player_enter_state61(a);
}
RECOMP_CDECL(0x413600, player_update_state76);

// --- state 51, the start of the tube spin
void player_enter_state51(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->local0 = 0;
  p->local1 = 0;
  p->local3 = 0;
  p->state = 51;
  p->anim = 69;
  p->frame = 0;
  player_update_state51(a);
}
RECOMP_CDECL(0x412AF0, player_enter_state51);

void player_update_state51(u32 a) {
  player_surface_contact(a);
  // Leaving comes first: jump or disabled clinging goes to 57 before the whip is looked at, and
  // the whip counts only without the tongue button.
  if (player_cling_disabled != 0 || pad(kJumpPressed)) return player_enter_state57(a);
  if (pad(kWhipPressed) && !pad(kTonguePressed)) return player_enter_state47(a);
  player_pair_b_request = 1;
  actor* p = actor_at(a);
  if (half_step(p)) {
    p->frame += 1;
    // Frames 1 and 2 touch items; the sixth update reaches 3 and starts state 52.
    if (p->frame < 3)
      player_touch_map_items(a);
    else
      player_enter_state52(a);
  }
  // player_state_step clears this before each run, so it is set again on every update, also after
  // the hand-over to state 52.
  player_alt_draw_request = 1;
}
RECOMP_CDECL(0x412A50, player_update_state51);

// --- still states: the state number and nothing else
void player_enter_state79(u32 a) {
  player_enter_state(a);
  actor_at(a)->state = 79;
  player_state_empty(a);
}
RECOMP_CDECL(0x412810, player_enter_state79);

void player_enter_state81(u32 a) {
  player_enter_state(a);
  actor_at(a)->state = 81;
  player_state_empty(a);
}
RECOMP_CDECL(0x412840, player_enter_state81);

// Writes no state: the previous state's UPDATE goes on.
void player_enter_stub(u32 a) {
  player_enter_state(a);
  // player_state_step still clears pending_state after this returns, so the request is used up and
  // not tried again.
  app_debug_printf(player_stub_format);
}
RECOMP_CDECL(0x411FD0, player_enter_stub);

u32 player_angle_from_pad(u32 a) {
  // A full turn is 0x1000000, clockwise from up, so right is a quarter, 0x400000. Up and down come
  // before the sides: up with left gives 0. With no direction held the current angle is returned.
  if (pad(kUp)) return 0;
  if (pad(kDown)) return 0x800000;
  if (pad(kLeft)) return 0xC00000;
  if (pad(kRight)) return 0x400000;
  return static_cast<u32>(actor_at(a)->angle);
}

// player_state_empty (crouch.cpp) at the wall family's addresses.
RECOMP_CDECL(0x411C40, player_state_empty);
// Several guest addresses lead to the same empty routine, since the state tables call by address
// and each one used there has to resolve.
RECOMP_CDECL(0x411C50, player_state_empty);
RECOMP_CDECL(0x411E20, player_state_empty);
RECOMP_CDECL(0x411E30, player_state_empty);
RECOMP_CDECL(0x412270, player_state_empty);
RECOMP_CDECL(0x412280, player_state_empty);
RECOMP_CDECL(0x4124A0, player_state_empty);
RECOMP_CDECL(0x4124B0, player_state_empty);
RECOMP_CDECL(0x412800, player_state_empty);
RECOMP_CDECL(0x412830, player_state_empty);
RECOMP_CDECL(0x412860, player_state_empty);
RECOMP_CDECL(0x412870, player_state_empty);
