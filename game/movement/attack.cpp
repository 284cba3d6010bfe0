// The player's attack: the shots of a shot power-up, or the swish, on the first frame that
// shows the attack hot spot; and the launch that gives a shot its list place, direction and
// speed.
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/collision/fixed.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/diag.h"
#include "game/movement/movement.h"
#include "game/movement/powerups.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/machine.h"

namespace {

inline constexpr u32 kAttackSet = 3;
inline constexpr i32 kSwishSound = 108;
// 1.0 in 16.16 fixed point, the scale of the velocities and of the sine and cosine values here.
inline constexpr i32 kOne = 0x10000;
inline constexpr i32 kUnlimited = 0x7FFFFFFF;
inline constexpr u32 kSpreadMode = 1, kSingleUseMode = 3;

enum class launch_case : u8 { forward, up, quadrant, octant, octant2 };

// The mode goes on to index the shot tables without another check, so a value outside them has to
// stop the game here.
i32 shot_mode() {
  const i32 m = player_shot_mode;
  if (m < 0 || m >= kShotModes) hle_fatal("player shot mode %d is outside 0..3", m);
  return m;
}

i32 table_word(u32 table, i32 mode) { return static_cast<i32>(rd32(table + 4 * static_cast<u32>(mode))); }

// Signed division as the game's idiv, except that a zero divisor gives 0 and INT_MIN / -1
// wraps.
i32 divide(i32 n, i32 d) {
  if (d == 0) return 0;
  if (d == -1) return wneg(n);
  return n / d;
}

// The state picks a byte, the byte a word, and the word the case. A state outside the table's
// range launches forward; so does an unknown byte or word, after one report.
launch_case launch_case_of(i32 state) {
  if (state < kLaunchCaseFirstState || state >= kLaunchCaseFirstState + kLaunchCaseStates)
    return launch_case::forward;
  const u32 index = rd8(launch_case_table + static_cast<u32>(state - kLaunchCaseFirstState));
  if (index >= kLaunchCaseWords) {
    movement_line_once(launch_case_table, index,
                       "launch case byte %u of state %d is past the case words; forward", index, state);
    return launch_case::forward;
  }
  const u32 word = rd32(launch_case_words + 4 * index);
  switch (word) {
    case kLaunchForward:
      return launch_case::forward;
    case kLaunchUp:
      return launch_case::up;
    case kLaunchQuadrant:
      return launch_case::quadrant;
    case kLaunchOctant:
      return launch_case::octant;
    case kLaunchOctant2:
      return launch_case::octant2;
    default:
      movement_line_once(launch_case_words, word,
                         "launch case word 0x%08X of state %d is not a known case; forward", word, state);
      return launch_case::forward;
  }
}

// Turns the shot's velocity from its angle to the next spread angle, keeping its speed.
void spread(u32 shot) {
  // Stepped before use, the index runs 1, 2, 0, so three shots in a row take all three table
  // entries wherever the last attack stopped.
  i32 index = player_shot_spread_index + 1;
  if (index > 2) index = 0;
  player_shot_spread_index = index;
  actor* s = actor_at(shot);
  const i32 old_steps = s->angle >> 16;
  const i32 angle =
      wsub(s->angle, static_cast<i32>(rd32(shot_spread_table + 4 * static_cast<u32>(index)))) & 0xFF0000;
  s->angle = angle;
  const i32 so = sine_steps(old_steps), co = cosine_steps(old_steps);
  const i32 sn = sine_steps(angle >> 16), cn = cosine_steps(angle >> 16);
  const i32 vx = s->vx, vy = s->vy;
  i32 ny;
  // A velocity is minus the speed times (cosine, sine), so angle 0 flies left. With a sine of 0
  // the old vy holds no speed; it comes from vx, negated when the old angle pointed right.
  if (so == 0) {
    ny = fixed_mul(sn, vx);
    if (co == -kOne) ny = wneg(ny);
  } else if (so == kOne) {
    ny = fixed_mul(sn, vy);
  } else if (so == -kOne) {
    ny = fixed_mul(sn, wneg(vy));
  } else {
    // Shifting one side up and the other down by 8 gives a 16.16 quotient within 32 bits: 0x10000
    // over a sine of 0x8000 is 0x1000000 / 0x80 = 0x20000. A sine of 1 to 255 shifts to 0, and
    // divide then gives 0.
    ny = divide(static_cast<i32>(static_cast<u32>(fixed_mul(sn, vy)) << 8), so >> 8);
  }
  i32 nx;
  if (co == 0) {
    nx = fixed_mul(cn, vy);
    if (so == -kOne) nx = wneg(nx);
  } else if (co == kOne) {
    nx = fixed_mul(cn, vx);
  } else if (co == -kOne) {
    nx = fixed_mul(cn, wneg(vx));
  } else {
    nx = divide(static_cast<i32>(static_cast<u32>(fixed_mul(cn, vx)) << 8), co >> 8);
  }
  s->vy = ny;
  s->vx = nx;
}

}  // namespace

void player_clear_attack_request(u32) { player_attack_request = 0; }

void player_attack(u32 a) {
  // The hot spot's offset goes to two locals on the guest stack, as the game keeps them.
  g_esp -= 8;
  const u32 out = g_esp;
  const bool spot = actor_frame_hot_spot(a, kAttackSet, 0, out, out + 4) != 0;
  const i32 hx = static_cast<i32>(rd32(out)), hy = static_cast<i32>(rd32(out + 4));
  g_esp += 8;
  actor* p = actor_at(a);
  if (player_attack_request == 0 && side_level_active == 0 && player_shot_powerup != 0 && spot) {
    // local2 counts the calls that showed the hot spot, so only the first one fires. The count is
    // then 1, which also keeps the swish below from following a shot.
    if (p->local2 == 0) {
      const i32 mode = shot_mode();
      const u32 shots = mode == static_cast<i32>(kSpreadMode) ? 3 : 1;
      for (u32 n = 0; n < shots; ++n) {
        const u32 shot = actor_spawn(static_cast<u32>(table_word(shot_kind_table, mode)), wadd(p->x, hx),
                                     wadd(p->y, hy), player_common_set);
        // With no actor spawned there is no sound and no launch, and a single-use power-up is not
        // spent.
        if (shot == 0) continue;
        sfx_play_at_actor(a, static_cast<u32>(table_word(shot_sound_table, mode)), 128, 96);
        player_launch_object(a, shot);
        // This must follow the launch, which writes the angle and velocity that are turned here.
        if (mode == static_cast<i32>(kSpreadMode)) spread(shot);
        if (mode == static_cast<i32>(kSingleUseMode)) {
          player_shot_powerup = 0;
          player_powerup_current = -1;
        }
      }
    }
    p->local2 = wadd(p->local2, 1);  // attack_count
  }
  if (spot && p->local2 == 0) {
    player_pending_sound = kSwishSound;
    p->local2 = 1;
  }
}

void player_launch_object(u32 a, u32 object) {
  actor_move_to_list(object, actor_at(a)->flags & kActorListMask);
  actor_place_before(object, a);
  const actor* p = actor_at(a);
  actor* o = actor_at(object);
  o->vx_limit = o->vy_limit = kUnlimited;
  const bool flipped = (p->flags & kActorFlipX) != 0;
  const launch_case c = launch_case_of(p->state);
  switch (c) {
    // The player's own speed is added after scaling, so it is not multiplied; the return avoids a
    // second scaling below. Facing right with a factor of 0x800 and a player vx of 0x20000, the
    // shot gets 0x80000 + 0x20000 = 0xA0000.
    case launch_case::forward:
      o->angle = flipped ? 0x800000 : 0;
      o->vy = 0;
      o->vx = flipped ? kOne : -kOne;
      player_scale_launch_speed(object);
      o->vx = wadd(o->vx, p->vx);
      return;
    case launch_case::up:
      o->angle = 0x400000;
      o->vx = 0;
      o->vy = -kOne;
      break;
    case launch_case::quadrant: {
      o->angle = wadd(p->angle, 0x400000) & 0xFF0000;
      // The top two bits of the 24-bit angle choose one of four 8-byte rows: 0x900000 gives row 2,
      // at byte 16.
      const u32 row = launch_quadrant_table + 8 * ((static_cast<u32>(p->angle) >> 22) & 3);
      o->vx = static_cast<i32>(rd32(row));
      o->vy = static_cast<i32>(rd32(row + 4));
      break;
    }
    case launch_case::octant:
    case launch_case::octant2: {
      const u32 table = c == launch_case::octant ? launch_octant_table : launch_octant_table2;
      // Eighths of a turn choose a 12-byte row, and a flipped player uses rows 8 to 15: angle
      // 0x500000 flipped gives 2 + 8 = 10, at byte 120. The shot's angle comes from the row too.
      const u32 row = table + 12 * (((static_cast<u32>(p->angle) >> 21) & 7) + (flipped ? 8 : 0));
      o->vx = static_cast<i32>(rd32(row));
      o->vy = static_cast<i32>(rd32(row + 4));
      o->angle = static_cast<i32>(rd32(row + 8));
      break;
    }
  }
  player_scale_launch_speed(object);
}

// The factor has 8 fraction bits, so 0x100 keeps the speed apart from its low 8 bits, which the
// shift drops.
void player_scale_launch_speed(u32 object) {
  const i32 factor = table_word(shot_speed_table, shot_mode());
  actor* o = actor_at(object);
  o->vx = wmul(o->vx >> 8, factor);
  o->vy = wmul(o->vy >> 8, factor);
}
