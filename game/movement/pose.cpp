// Easing the player back upright and to its own size, the pad tests that switch into states 4
// and 56, and the ground probe made as if the player stood elsewhere.
#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/collision/fixed.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "game/platform/pad.h"
#include "game/player/states.h"

namespace {

// Returns the player to angle 0 and unit scale, either a step per call or at once, and guards the
// entry into two states by buttons and conditions. Angles are 16.16 with 256 units to a turn, so
// an eighth is 32 units. The eased turn calls the push-out after each step, because a turned box
// can reach into other tiles.
inline constexpr i32 kEighthTurn = 0x200000, kHalfTurn = 0x800000;
inline constexpr i32 kUnitScale = 0x10000, kScaleStep = 0x2000;

bool button(u32 n) { return guest_read<u8>(button_bytes + n) != 0; }

i32 ease_scale(i32 s) {
  // Clamped so that a step cannot pass unit scale: 0x8000 gets there in four calls.
  if (s < kUnitScale) return s + kScaleStep > kUnitScale ? kUnitScale : s + kScaleStep;
  if (s > kUnitScale) return s - kScaleStep < kUnitScale ? kUnitScale : s - kScaleStep;
  return s;
}

}  // namespace

u32 player_try_state56(u32 a) {
  actor* p = actor_at(a);
  // Written on every call, even when the answer is 0.
  p->probe_x = p->x, p->probe_y = p->y;
  if (!button(2) || button(5)) return 0;
  if (player_sensor_enclosed_check(a) == 0) return 0;
  player_enter_state56(a);
  return 1;
}

u32 player_try_state4(u32 a) {
  if (player_state4_unlocked == 0 || !button(3) || button(19) || button(21)) return 0;
  player_enter_state4(a);
  return 1;
}

void player_restore_upright(u32 a) {
  actor* p = actor_at(a);
  if (p->angle != 0) {
    const i32 angle = p->angle;
    const i32 m = angle < 0 ? wneg(angle) : angle;
    i32 next = 0;
    // Past half a turn the angle grows on to a full turn, the shorter way: 0xC00000 goes to
    // 0xE00000, then wraps to 0 under the mask below. Less than an eighth goes straight to 0.
    if (m > kHalfTurn)
      next = angle > 0 ? wadd(angle, kEighthTurn) : wsub(angle, kEighthTurn);
    else if (m >= kEighthTurn)
      next = angle > 0 ? angle - kEighthTurn : angle + kEighthTurn;
    p->angle = next & 0xFF0000;
    player_push_out(a);
  }
  if (player_scaling_active != 0) {
    p = actor_at(a);
    p->scale_x = ease_scale(p->scale_x);
    p->scale_y = ease_scale(p->scale_y);
  }
}

void player_reset_pose(u32 a) {
  actor* p = actor_at(a);
  p->angle = 0;
  if (player_scaling_active != 0) p->scale_x = p->scale_y = kUnitScale;
}

i32 player_probe_ground_at(u32 level, u32 a, i32 x, i32 y) {
  actor* p = actor_at(a);
  // Only x and y are put back after the query.
  const i32 kx = p->x, ky = p->y;
  p->x = x, p->y = y;
  const i32 d = actor_ground_distance(level, a);
  p = actor_at(a);
  p->x = kx, p->y = ky;
  return d;
}
