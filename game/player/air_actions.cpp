// Actions in the air: the air tongue, the attack, the item use and the downward attack, played
// while the player keeps falling.
#include "game/actors/actor.h"
#include "game/collision/placed_frame.h"
#include "game/collision/tile_map.h"
#include "game/movement/movement.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr i32 kAnimTongue = 59, kAnimAttack = 57, kAnimItem = 58, kAnimDownAttack = 55;
constexpr i32 kGravity = 0x14000;
constexpr i32 kFallLimit = px(14);
constexpr i32 kTongueLastFrame = 4, kAttackLastFrame = 4, kDownAttackLastFrame = 10;
constexpr u32 kTongueVoice = 71;
constexpr i32 kTongueSound = 102;
constexpr i32 kStrikeSide = 0xC0000;  // 12 px either side

// Steering and both moves with their probes; no wall grab in these states.
void air_movement(u32 a) {
  player_air_steer(a, px(1));
  player_move_horizontal(a);
  probe_blocked_points = 0;
  player_collide_horizontal(level_map(), a);
  player_move_vertical(a);
  tile_probe_vertical(level_map(), a, kPlayerLandCallbackEntry);
  player_water_transition(a);
}

// A frame step every `every` updates.
bool tick(actor* p, i32 every) {
  p->local0 += 1;
  if (p->local0 < every) return false;
  p->local0 = 0;
  return true;
}

// The grab and dive tests; true when one of them took the player.
bool air_tries(u32 a) {
  return player_try_state56(a) != 0 || player_try_air_state17(a) != 0 || player_try_state4(a) != 0;
}

void end_attack(u32 a) {
  player_attack_request = 0;
  if (player_held_item != 0)
    player_enter_state19(a);
  else
    player_fall_start(a);
}

// The byte-21 action of the attacks: the item, else the fall (button 5) or the air tongue.
void air_action_handover(u32 a, bool then_tongue) {
  player_attack_request = 0;
  if (player_held_item != 0) return player_enter_state19(a);
  if (pad(kJumpPressed)) {
    player_fall_start(a);
    if (then_tongue) player_enter_state17(a);
    return;
  }
  player_enter_state17(a);
}

void use_held_item(u32 a) {
  if (player_held_item == 0) return;
  player_use_item(a);
  player_start_powerup(a);
}

// Movement, then the bump and the landing of the attacks; the held item follows the frame.
void attack_movement(u32 a) {
  air_movement(a);
  if (player_bump_react(a) != 0) {
    use_held_item(a);
  } else if (player_follow_ground(a) != 0) {
    use_held_item(a);
    player_enter_state42(a);
  }
  player_carry_item(a);
}

// The downward attack's box bottom in solid ground 12 px to either side.
bool strike_ground(u32 a) {
  placed_frame f{};
  if (placed_frame_build(a, &f) == 0) return false;
  const i32 x = actor_at(a)->x;
  return map_point_solid(x - kStrikeSide, f.box_y1) != 0 || map_point_solid(x + kStrikeSide, f.box_y1) != 0;
}

}  // namespace

// --- state 17, the air tongue
void player_enter_state17(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 17;
  p->anim = kAnimTongue;
  p->ay = kGravity;
  p->vy_limit = kFallLimit;
  if (player_play_voice(kTongueVoice) == 0) player_pending_sound = kTongueSound;
  player_push_out(a);
  player_update_state17(a);
}
RECOMP_CDECL(0x425AF0, player_enter_state17);

void player_update_state17(u32 a) {
  const bool tongue = pad(kTonguePressed);
  if (pad(kWhipPressed) && !tongue) return player_enter_state18(a);
  if (pad(kJumpPressed) && !tongue && player_in_water(a) != 0) return player_fall_start(a);
  player_pair_b_request = 1;
  player_restore_upright(a);
  if (player_try_state56(a) != 0 || player_try_air_attack(a) != 0 || player_try_state4(a) != 0) return;
  actor* p = actor_at(a);
  if (tick(p, 2)) {
    if (p->frame == kTongueLastFrame) return player_fall_start(a);
    p->frame += 1;
    player_push_out(a);
    player_touch_map_items(a);
  }
  air_movement(a);
  if (player_bump_react(a) != 0) return;
  if (player_follow_ground(a) != 0) player_enter_state28(a);
}
RECOMP_CDECL(0x425980, player_update_state17);

// --- state 18, the attack
void player_enter_state18(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 18;
  p->anim = kAnimAttack;
  player_push_out(a);
  player_update_state18(a);
}
RECOMP_CDECL(0x425690, player_enter_state18);

void player_update_state18(u32 a) {
  if ((pad(kTonguePressed) || (pad(kJumpPressed) && player_in_water(a) != 0)) && !pad(kWhipPressed))
    return air_action_handover(a, true);
  player_restore_upright(a);
  if (air_tries(a)) return player_carry_item(a);
  actor* p = actor_at(a);
  if (tick(p, 2)) {
    if (p->frame == kAttackLastFrame) return end_attack(a);
    p->frame += 1;
    player_push_out(a);
    player_attack(a);
  }
  attack_movement(a);
}
RECOMP_CDECL(0x4254B0, player_update_state18);

// --- state 19, the item use
void player_enter_state19(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 19;
  p->anim = kAnimItem;
  player_use_item(a);
  player_push_out(a);
  player_update_state19(a);
}
RECOMP_CDECL(0x425460, player_enter_state19);

void player_update_state19(u32 a) {
  if ((pad(kTonguePressed) || (pad(kJumpPressed) && player_in_water(a) != 0)) && !pad(kWhipPressed)) {
    player_start_powerup(a);
    if (pad(kJumpPressed)) return player_fall_start(a);
    return player_enter_state17(a);
  }
  player_restore_upright(a);
  if (air_tries(a)) return;
  actor* p = actor_at(a);
  if (tick(p, 4)) {
    if (p->frame == 0) {
      player_start_powerup(a);
      return player_fall_start(a);
    }
    p->frame += 1;
    player_push_out(a);
  }
  air_movement(a);
  if (player_bump_react(a) != 0) return player_start_powerup(a);
  if (player_follow_ground(a) != 0) {
    player_start_powerup(a);
    player_enter_state42(a);
  }
}
RECOMP_CDECL(0x4252E0, player_update_state19);

// --- state 20, the downward attack
void player_enter_state20(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->local0 = 0;
  p->state = 20;
  p->anim = kAnimDownAttack;
  p->frame = 2;
  player_push_out(a);
  player_update_state20(a);
}
RECOMP_CDECL(0x425930, player_enter_state20);

void player_update_state20(u32 a) {
  // The water case does not look at the whip button.
  if ((pad(kJumpPressed) && player_in_water(a) != 0) || (pad(kTonguePressed) && !pad(kWhipPressed)))
    return air_action_handover(a, false);
  player_restore_upright(a);
  if (strike_ground(a)) return end_attack(a);
  if (air_tries(a)) return player_carry_item(a);
  actor* p = actor_at(a);
  if (tick(p, 2)) {
    if (p->frame == kDownAttackLastFrame) return end_attack(a);
    p->frame += 1;
    player_push_out(a);
    player_attack(a);
  }
  attack_movement(a);
}
RECOMP_CDECL(0x4256E0, player_update_state20);
