// Looking up and the upward tail whip.
#include "game/actors/actor.h"
#include "game/collision/placed_frame.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr i32 kAnimLookUp = 55;
constexpr i32 kLookUpdates = 3;
constexpr i32 kWhipFirstFrame = 2, kWhipLastFrame = 10;
constexpr i32 kHeadSide = 0xC0000;  // 12 px either side

// A solid point 12 px to either side at the top of the player's box.
bool head_bumped(u32 a) {
  placed_frame f{};
  if (placed_frame_build(a, &f) == 0) return false;
  const i32 x = actor_at(a)->x;
  return map_point_solid(x - kHeadSide, f.box_y0) != 0 || map_point_solid(x + kHeadSide, f.box_y0) != 0;
}

void end_whip(u32 a) {
  player_clear_attack_request(a);
  if (player_held_item != 0)
    player_enter_state38(a);
  else
    player_enter_state6(a);
}

}  // namespace

// --- state 6, look up
void player_enter_state6(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->vx = 0;
  p->ax = 0;
  p->state = 6;
  p->anim = kAnimLookUp;
  player_update_state6(a);
}
RECOMP_CDECL(0x4146D0, player_enter_state6);

void player_update_state6(u32 a) {
  // The pad is read once per frame: a second run in the frame only animates and moves.
  if (player_look_latch == 0) {
    player_look_latch = 1;
    if (!pad(kUp)) return player_enter_state0(a);
    if (pad(kTonguePressed)) return player_enter_state28_at_start(a);
    if (pad(kJumpPressed)) return player_enter_state41(a);
    if (pad(kWhipPressed)) return player_enter_state39(a);
    if (no_ground(a)) return player_fall_start(a);
  }
  actor* p = actor_at(a);
  if (p->local0 == kLookUpdates)
    p->frame = 1;
  else
    p->local0 += 1;
  move_and_collide(a);
}
RECOMP_CDECL(0x414600, player_update_state6);

// --- state 39, upward tail whip
void player_enter_state39(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 39;
  p->anim = kAnimLookUp;
  p->frame = kWhipFirstFrame;
  p->local0 = 0;
  p->local2 = 0;
  p->vx = 0;
  p->ax = 0;
  player_update_state39(a);
}
RECOMP_CDECL(0x414890, player_enter_state39);

void player_update_state39(u32 a) {
  if ((pad(kJumpPressed) || pad(kTonguePressed)) && !pad(kWhipPressed)) {
    player_clear_attack_request(a);
    if (player_held_item != 0) return player_enter_state38(a);
    if (pad(kJumpPressed)) return player_enter_state41(a);
    return player_enter_state28_at_start(a);
  }
  if (head_bumped(a)) return end_whip(a);
  actor* p = actor_at(a);
  p->local0 = 0;  // counts to 1 and back every update
  p->frame += 1;
  if (p->frame > kWhipLastFrame) return end_whip(a);
  player_attack(a);
  move_and_collide(a);
  player_carry_item(a);
  if (no_ground(a)) {
    player_clear_attack_request(a);
    if (player_held_item != 0) player_enter_state38(a);
    player_fall_start(a);
  }
}
RECOMP_CDECL(0x414710, player_update_state39);
