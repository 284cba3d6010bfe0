// Held by the level: the two launch holds (83, 84), the grab point that pulls the player to its
// anchor (86), the tube travel along direction tiles (87) and the parked state (88).
#include <cstdio>

#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/actors/sfx.h"
#include "game/collision/player_camera.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "game/player/tube.h"
#include "game/player/wall.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr i32 kGravity = 0x14000, kFallLimit = 0xE0000;
constexpr u32 kGrabSound = 236, kTubeLeaveSound = 237, kTubeSound = 238, kTubeVoice = 73;
constexpr i32 kTubeTumble = 16;
constexpr i32 kTileSize = px(32);

bool held_on_ground(u32 a) {
  return player_attach_request != 0 && player_step_to_ground(level_map(), a) != 0;
}

tube_motion_row motion_row(i32 d) {
  return guest_read<tube_motion_row>(tube_motion_table + sizeof(tube_motion_row) * static_cast<u32>(d));
}
bool direction_ok(i32 d) { return d >= 0 && d < kTubeDirections; }

u32 attribute_at(u32 a, i32 dx, i32 dy) {
  const actor* p = actor_at(a);
  return map_cell_attribute(level_map(), wall_add(p->x, dx), wall_add(p->y, dy));
}

// The junction's default, unless the first held direction that is no reversal names a
// neighbour of its own kind.
i32 junction_direction(u32 a, i32 d) {
  const i32 now = actor_at(a)->local1;
  if (pad(kLeft) && now != 1) return attribute_at(a, -kTileSize, 0) == 88 ? 0 : d;
  if (pad(kRight) && now != 0) return attribute_at(a, kTileSize, 0) == 89 ? 1 : d;
  if (pad(kUp) && now != 3) return attribute_at(a, 0, -kTileSize) == 90 ? 2 : d;
  if (pad(kDown) && now != 2) return attribute_at(a, 0, kTileSize) == 91 ? 3 : d;
  return d;
}

// Level data named no tube direction: out of the tube with no speed.
void tube_lost(u32 a, const char* what, i32 d) {
  std::fprintf(stderr, "[player] tube travel: %s direction %d is not 0-3, the player leaves the tube\n", what,
               d);
  actor* p = actor_at(a);
  p->vx = 0;
  p->vy = 0;
  p->ax = 0;
  p->pending_state = kTubeTumble;
  p->angle = 0;
}

// The leave: the tumble at the next step with the speed of the kept direction's row; false
// when there is no such row.
bool tube_leave(u32 a) {
  sfx_play_at_actor(a, kTubeLeaveSound, 128, 96);
  actor* p = actor_at(a);
  const i32 d = p->local1;
  if (!direction_ok(d)) {
    tube_lost(a, "the kept", d);
    return false;
  }
  const tube_motion_row row = motion_row(d);
  p->vx = row.step_x;
  p->vy = row.step_y;
  p->ax = 0;
  p->pending_state = kTubeTumble;
  return true;
}

// A turn only near the tile's centre; then the row's step and pose.
void tube_motion(u32 a, i32 d, bool leaving) {
  if ((static_cast<u32>(frame_counter.get()) & 7) == 0) sfx_play_at_actor_fixed(a, kTubeSound);
  actor* p = actor_at(a);
  if (d != p->local1) {
    const i32 xi = p->x & 0x1F0000, yi = p->y & 0x1F0000;
    const bool x_near = (xi >= px(12) && xi <= px(19)) || xi == px(20);
    const bool y_near = yi >= px(12) && yi < px(21);
    if (!x_near || !y_near) d = p->local1;
  }
  if (!direction_ok(d)) {
    sfx_play_at_actor(a, kTubeLeaveSound, 128, 96);
    return tube_lost(a, "the", d);
  }
  const tube_motion_row row = motion_row(d);
  p = actor_at(a);
  p->x = wall_add(p->x, row.step_x);
  p->y = wall_add(p->y, row.step_y);
  p->scale_x = row.scale_x;
  p->scale_y = row.scale_y;
  p->angle = row.angle;
  p->frame = d == p->local1 ? p->frame + 1 : -1;
  p->local1 = d;
  if (leaving) p->angle = 0;
}

}  // namespace

// --- state 83, a hold that ends in the jump
void player_enter_state83(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 83;
  p->anim = 39;
  p->frame = 1;
  p->vy = player_launch_vy;
  p->local0 = player_jump_powerup != 0 ? 8 : 5;
  p->local1 = player_launch_vy;
  p->local2 = player_launch_rise;
  p->ay = kGravity;
  p->vy_limit = kFallLimit;
  p->vx = player_launch_vx;
  p->vx_limit = player_speed_limit_a;
  player_update_state83(a);
}
RECOMP_CDECL(0x415650, player_enter_state83);

void player_update_state83(u32 a) {
  if (held_on_ground(a)) return;
  player_attached = 0;
  actor* p = actor_at(a);
  p->state = 12;
  p->frame = 2;
  player_update_state12(a);
}
RECOMP_CDECL(0x415600, player_update_state83);

// --- state 84, the hold taken in the dive states
void player_enter_state84(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 84;
  p->anim = 46;
  p->frame = 8;
  p->local0 = player_launch_rise;
  p->local1 = player_launch_vy;
  p->vy = player_launch_vy;
  p->ay = kGravity;
  p->vy_limit = kFallLimit;
  p->vx_limit = player_speed_limit_a;
  player_update_state84(a);
}
RECOMP_CDECL(0x415720, player_enter_state84);

// Released, the bounce's update runs with the state number kept until it changes it.
void player_update_state84(u32 a) {
  if (held_on_ground(a)) return;
  player_attached = 0;
  actor_at(a)->state = 84;
  player_update_state5(a);
}
RECOMP_CDECL(0x4156E0, player_update_state84);

// --- state 86, the grab point
void player_enter_state86(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 86;
  p->local0 = 0;
  sfx_play_at_actor(a, kGrabSound, 128, 96);
  player_update_state86(a);
}
RECOMP_CDECL(0x4157E0, player_enter_state86);

void player_update_state86(u32 a) {
  actor* p = actor_at(a);
  if (p->local0 != 0) return player_enter_state87(a);
  p->x = player_anchor_x;
  p->y = player_anchor_y;
  p->scale_x = 0xC000;
  p->scale_y = 0xC000;
  p->local0 = 1;
}
RECOMP_CDECL(0x415790, player_update_state86);

// --- state 87, the tube travel; local1 the direction, local0 past the first update
void player_enter_state87(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 87;
  p->anim = 48;
  p->local1 = player_tube_entry;
  // The centre of the 32-px tile.
  p->x = static_cast<i32>((static_cast<u32>(p->x) & 0xFFF00000) | 0x100000);
  p->y = static_cast<i32>((static_cast<u32>(p->y) & 0xFFF00000) | 0x100000);
  player_update_state87(a);
}
RECOMP_CDECL(0x415B20, player_enter_state87);

void player_update_state87(u32 a) {
  set_band(camera_band_x, {px(159), px(161)});
  set_band(camera_band_y, {px(119), px(121)});
  set_band(camera_next_left, {px(159), px(161)});
  set_band(camera_next_right, {px(159), px(161)});
  voice_play(kTubeVoice);
  actor* p = actor_at(a);
  if (p->local0 == 0) {
    p->local0 = 1;
    return tube_motion(a, p->local1, false);
  }
  const u32 attr = map_cell_attribute(level_map(), p->x, p->y);
  if (attr < kTubeFirstAttribute || attr > kTubeLastAttribute) {
    if (tube_leave(a)) tube_motion(a, actor_at(a)->local1, true);
    return;
  }
  const u32 c = guest_read<u8>(tube_case_bytes + attr - kTubeFirstAttribute);
  if (c >= kTubeCaseWords)
    hle_fatal("player tube case byte %u of attribute %u is past its %u cases", c, attr, kTubeCaseWords);
  const i32 at = static_cast<i32>(attr);
  switch (const u32 target = rd32(tube_case_words + 4 * c)) {
    case kTubeCaseLeave:
      if (tube_leave(a)) tube_motion(a, actor_at(a)->local1, true);
      return;
    case kTubeCaseStraight:
      return tube_motion(a, at - 88, false);
    case kTubeCaseJunction:
      return tube_motion(a, junction_direction(a, at - 92), false);
    case kTubeCaseKeep:
    case kTubeCaseMove:
      return tube_motion(a, p->local1, false);
    case kTubeCaseLate:
      return tube_motion(a, at - 116, false);
    case kTubeCaseStore:
      return player_tube_store(a);
    default:
      recomp_icall(target, {a});
      return;
  }
}
RECOMP_CDECL(0x415820, player_update_state87);

void player_tube_move(u32 a) { tube_motion(a, actor_at(a)->local1, false); }
RECOMP_CDECL(kTubeCaseMove, player_tube_move);

// Stores the direction kept: nothing changes.
void player_tube_store(u32) {}
RECOMP_CDECL(kTubeCaseStore, player_tube_store);

// --- state 88, parked until another routine changes the state
void player_enter_state88(u32 a) {
  player_enter_state(a);
  actor_at(a)->state = 88;
  player_update_state88(a);
}
RECOMP_CDECL(0x415B90, player_enter_state88);

void player_update_state88(u32) {}
RECOMP_CDECL(0x415B80, player_update_state88);
