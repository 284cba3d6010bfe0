// Letting go of a wall, a ceiling or a tube, and pushing off from one: short launches into the
// air that end in the tumble, or in a landing.
#include "game/actors/actor.h"
#include "game/collision/tile_map.h"
#include "game/movement/movement.h"
#include "game/movement/surface.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "runtime/recomp.h"

using namespace player_detail;

// The launch speed is kept in local4 and local5 and put back every update.
namespace {

constexpr i32 kAnimLetGo = 90, kAnimPushOff = 86;
constexpr i32 kGravity = 0x14000;
constexpr i32 kFallLimit = px(14);
constexpr i32 kLetGoLastFrame = 2, kPushOffLastFrame = 3;
constexpr i32 kLetGoDrop = px(32), kPushOffDrop = px(16);
constexpr i32 kLetGoOffset = px(-32), kPushOffOffset = px(-2);
constexpr i32 kPushOffStep = 0xC000;  // three quarters of a frame per update
constexpr u32 kPushOffVoice = 12;

// Under the speed power-up launches are 1.5 times faster (the low 8 bits dropped).
i32 boosted(i32 v) { return player_trail_powerup != 0 ? (v >> 8) * 0x180 : v; }

void set_ground_offset(actor* p, i32 offset) {
  p->ground_distance = offset;
  player_ground_offset = offset;
}

// Every way out moves the player down past the box offset it flew with.
void drop(u32 a, i32 by, i32 offset) {
  actor* p = actor_at(a);
  p->y += by;
  set_ground_offset(p, offset);
}

void vertical_pair(u32 a) {
  player_move_vertical(a);
  tile_probe_vertical(level_map(), a, kPlayerLandCallbackEntry);
}

}  // namespace

// --- state 57, let go
void player_enter_state57(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 57;
  p->anim = kAnimLetGo;
  p->ay = kGravity;
  p->vy_limit = kFallLimit;
  p->vx_limit = player_speed_limit_a;
  set_ground_offset(p, kLetGoOffset);
  p->vy = px(2);
  p->vx = 0;
  if (pad(kLeft))
    p->vx = px(-4);
  else if (pad(kRight))
    p->vx = px(4);
  if (pad(kUp))
    p->vy = px(8);
  else if (pad(kDown))
    p->vy = px(4);
  p->vx = boosted(p->vx);
  p->vy = boosted(p->vy);
  p->local4 = p->vx;
  p->local5 = p->vy;
  pad_clear(kJumpPressed);
  player_push_out(a);
  player_update_state57(a);
}
RECOMP_CDECL(0x4144E0, player_enter_state57);

void player_update_state57(u32 a) {
  actor* p = actor_at(a);
  p->vx = p->local4;
  p->vy = p->local5;
  player_restore_upright(a);
  p = actor_at(a);
  p->local0 += 1;
  if (p->local0 >= 1) {
    if (p->frame == kLetGoLastFrame) {
      drop(a, kLetGoDrop, kLetGoOffset);
      return player_tumble_start(a);
    }
    p->local0 = 0;
    p->frame += 1;
    player_push_out(a);
  }
  player_air_steer(a, px(1));
  player_move_horizontal(a);
  player_collide_horizontal(level_map(), a);
  if (player_try_wall_grab(a) != 0) return;
  vertical_pair(a);
  player_water_transition(a);
  if (player_bump_react(a) != 0) {
    actor_at(a)->y += kLetGoDrop;
    return;
  }
  if (player_follow_ground(a) != 0) {
    drop(a, kLetGoDrop, kLetGoOffset);
    player_enter_state42(a);
  }
}
RECOMP_CDECL(0x4143B0, player_update_state57);

// --- state 77, push off
void player_enter_state77(u32 a) {
  player_enter_state(a);
  // Before a tile of attribute 87 the player stays on its surface while it can.
  if (player_faces_tile87(a) != 0 && player_stick_to_surface(a) != 0) return;
  actor* p = actor_at(a);
  p->state = 77;
  p->anim = kAnimPushOff;
  p->frame = 0;
  p->local0 = 0;
  p->local2 = 0;
  p->vx = 0;
  p->vy = 0;
  p->ax = 0;
  p->vx_limit = px(10);
  p->ay = kGravity;
  p->vy_limit = kFallLimit;
  const push_off_row r =
      guest_read<push_off_row>(push_off_table + sizeof(push_off_row) * orientation_index(a));
  p->local3 = static_cast<i32>(r.vertical_first);
  const bool away = ((r.directions & kPushOffLeft) != 0 && pad(kLeft)) ||
                    ((r.directions & kPushOffRight) != 0 && pad(kRight));
  if (r.directions & kPushOffLeft) p->vx = away ? px(-10) : px(-1);
  if (r.directions & kPushOffRight) p->vx = away ? px(10) : px(1);
  if (r.directions & kPushOffUp) p->vy = away ? px(-16) : px(-8);
  if (r.directions & kPushOffDown) p->vy = away ? px(10) : px(8);
  if (r.directions & kPushOffUpByPad) p->vy += pad(kUp) ? px(-16) : px(-8);
  p->vx = boosted(p->vx);
  p->vy = boosted(p->vy);
  p->local1 = static_cast<i32>(static_cast<u32>(r.turn) << 16) / 8;
  voice_play(kPushOffVoice);
  player_carrier = 0;
  p->local4 = p->vx;
  p->local5 = p->vy;
  set_ground_offset(p, kPushOffOffset);
  player_update_state77(a);
}
RECOMP_CDECL(0x4138B0, player_enter_state77);

void player_update_state77(u32 a) {
  actor* p = actor_at(a);
  p->vx = p->local4;
  p->vy = p->local5;
  // Only the engine's 256 rotation steps are kept: a fraction is lost every update.
  p->angle = static_cast<i32>((static_cast<u32>(p->angle) + static_cast<u32>(p->local1)) & 0xFF0000);
  p->local0 += kPushOffStep;
  if (p->local0 >= 0x10000) {
    p->local0 -= 0x10000;
    p->frame += 1;
    if (p->frame >= kPushOffLastFrame) {
      drop(a, kPushOffDrop, kPushOffOffset);
      return player_tumble_start(a);
    }
    player_push_out(a);
  }
  p = actor_at(a);
  if (p->local2 != 0) {
    if (p->local3 != 0) {
      vertical_pair(a);
      player_move_horizontal(a);
      player_collide_horizontal(level_map(), a);
    } else {
      player_move_horizontal(a);
      player_collide_horizontal(level_map(), a);
      vertical_pair(a);
    }
    if (player_bump_react(a) != 0) {
      actor_at(a)->y += kPushOffDrop;
      return;
    }
    if (player_follow_ground(a) != 0) {
      drop(a, kPushOffDrop, kPushOffOffset);
      return player_enter_state42(a);
    }
  }
  actor_at(a)->local2 += 1;
}
RECOMP_CDECL(0x413730, player_update_state77);
