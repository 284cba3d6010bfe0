// Actions in a tube: the spin on the spot (52), its end (53) and the tail whip (47).
#include <algorithm>
#include <bit>

#include "game/actors/actor.h"
#include "game/movement/movement.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "game/player/tube.h"
#include "game/player/wall.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr i32 kAnimSpin = 69, kAnimWhip = 68;
constexpr i32 kSpinTurn = 0x3C0000;
constexpr i32 kSpinSound = 103, kSpinThirdSound = 106;

bool half_step(actor* p) {
  p->local0 += 0x8000;
  if (p->local0 < 0x10000) return false;
  p->local0 -= 0x10000;
  return true;
}

// Out of a spin the player takes the nearest quarter turn, then the held direction's.
void leave_spin(u32 a) {
  actor* p = actor_at(a);
  p->angle = static_cast<i32>((static_cast<u32>(p->angle) + 0x200000) & 0xC00000);
  p->angle = static_cast<i32>(player_angle_from_pad(a));
}

// The first of the 5 or 4 presses that ends the spin; false when none did.
bool spin_interrupted(u32 a, bool restore) {
  const bool let_go = player_cling_disabled != 0 || pad(kJumpPressed);
  const bool whip = !let_go && pad(kWhipPressed) && !pad(kTonguePressed);
  if (!let_go && !whip) return false;
  if (restore) {
    actor* p = actor_at(a);
    p->x = p->local4;
    p->y = p->local5;
  }
  leave_spin(a);
  if (let_go)
    player_enter_state57(a);
  else
    player_enter_state47(a);
  return true;
}

// The step counts k >= 1 after which start + k * step is 0 modulo 2^32, as a residue k modulo
// 2^bits (bits 0: any count); false when there is none.
bool steps_to_zero(u32 start, u32 step, u32& k, u32& bits) {
  k = 0;
  bits = 0;
  if (step == 0) return start == 0;
  const u32 v = static_cast<u32>(std::countr_zero(step));
  const u32 need = 0u - start;
  if ((need & ((1u << v) - 1)) != 0) return false;
  const u32 odd = step >> v;
  u32 inv = odd;  // Newton's iteration doubles the correct low bits of the inverse each round
  for (int i = 0; i < 5; ++i) inv *= 2 - odd * inv;
  bits = 32 - v;
  k = (need >> v) * inv;
  if (bits < 32) k &= (1u << bits) - 1;
  return true;
}

// Whether the row's offset ever comes back to (0, 0), so that its search ends.
bool search_ends(const tube_search_row& row) {
  u32 kx, bx, ky, by;
  if (!steps_to_zero(static_cast<u32>(row.start_x), static_cast<u32>(row.step_x), kx, bx) ||
      !steps_to_zero(static_cast<u32>(row.start_y), static_cast<u32>(row.step_y), ky, by))
    return false;
  const u32 common = std::min(bx, by);
  const u32 mask = common >= 32 ? ~0u : (1u << common) - 1;
  return ((kx ^ ky) & mask) == 0;
}

// The player at the first point of the row's line that is enclosed, else at its last.
void tube_search(u32 a, i32 x0, i32 y0) {
  const u32 q = ((static_cast<u32>(actor_at(a)->angle) + 0x200000) >> 22) & 3;
  const auto row = guest_read<tube_search_row>(tube_search_table + sizeof(tube_search_row) * q);
  if (!search_ends(row))
    hle_fatal("player tube_search_table row %u never brings its offset back to (0, 0)", q);
  i32 ox = row.start_x, oy = row.start_y;
  do {
    actor_at(a)->x = wall_add(x0, ox);
    actor_at(a)->y = wall_add(y0, oy);
    if (player_sensor_enclosed(a) != 0) return;
    ox = wall_add(ox, row.step_x);
    oy = wall_add(oy, row.step_y);
  } while (ox != 0 || oy != 0);
}

}  // namespace

// --- state 52, the spin; local1 repeats, local3 button 6 was up during the cycle, local4 and
// local5 the position before the search
void player_enter_state52(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 52;
  p->local0 = 0;
  player_spin_angle = p->angle;
  const i32 x0 = p->x, y0 = p->y;
  p->anim = kAnimSpin;
  p->frame = 3;
  tube_search(a, x0, y0);
  p = actor_at(a);
  p->local4 = x0;
  p->local5 = y0;
  player_pending_sound = kSpinSound;
  player_update_state52(a);
}
RECOMP_CDECL(0x412D00, player_enter_state52);

void player_update_state52(u32 a) {
  player_surface_contact(a);
  if (spin_interrupted(a, true)) return;
  player_pair_b_request = 1;
  actor* p = actor_at(a);
  if (!pad(kTongueHeld)) p->local3 = 1;
  const u32 turn = facing_right(p) ? static_cast<u32>(kSpinTurn) : static_cast<u32>(-kSpinTurn);
  p->angle = static_cast<i32>((static_cast<u32>(p->angle) + turn) & 0xFF0000);
  p->local0 += 1;
  if (p->local0 < 9) {
    player_alt_draw_request = 1;
    return;
  }
  p->local0 = 0;
  if (pad(kTongueHeld) && p->local3 != 0) {
    p->local3 = 0;
    p->local1 += 1;
    if (p->local1 == 3) {
      p->frame = 4;
      player_pending_sound = kSpinThirdSound;
    } else {
      player_pending_sound = kSpinSound;
    }
    player_touch_map_items(a);
    player_alt_draw_request = 1;
    return;
  }
  p->x = p->local4;
  p->y = p->local5;
  player_enter_state53(a);
}
RECOMP_CDECL(0x412B50, player_update_state52);

// --- state 53, the spin's end
void player_enter_state53(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 53;
  p->local0 = 0;
  p->anim = kAnimSpin;
  p->frame = 5;
  p->angle = player_spin_angle;
  player_spin_angle = static_cast<i32>(player_angle_from_pad(a));
  player_update_state53(a);
}
RECOMP_CDECL(0x412EE0, player_enter_state53);

void player_update_state53(u32 a) {
  player_surface_contact(a);
  if (spin_interrupted(a, false)) return;
  player_pair_b_request = 1;
  actor* p = actor_at(a);
  p->angle = player_spin_angle;
  if (half_step(p)) {
    p->frame += 1;
    if (p->frame < 8)
      player_touch_map_items(a);
    else
      player_enter_state46(a);
  }
  player_alt_draw_request = 1;
}
RECOMP_CDECL(0x412DE0, player_update_state53);

// --- state 47, the tail whip in a tube
void player_enter_state47(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->local2 = 0;
  p->state = 47;
  p->anim = kAnimWhip;
  player_update_state47(a);
}
RECOMP_CDECL(0x413BA0, player_enter_state47);

void player_update_state47(u32 a) {
  if ((pad(kTonguePressed) || pad(kJumpPressed)) && !pad(kWhipPressed)) {
    player_clear_attack_request(a);
    if (player_held_item != 0)
      player_enter_state48(a);
    else if (pad(kJumpPressed))
      player_enter_state57(a);
    else
      player_enter_state51(a);
    return;
  }
  player_surface_contact(a);
  actor* p = actor_at(a);
  if (half_step(p)) {
    p->frame += 1;
    if (p->frame > 8) {
      player_clear_attack_request(a);
      if (player_held_item != 0)
        player_enter_state48(a);
      else
        player_enter_state46(a);
      return;
    }
    player_attack(a);
  }
  player_alt_draw_request = 1;
  player_carry_item(a);
}
RECOMP_CDECL(0x413AC0, player_update_state47);
