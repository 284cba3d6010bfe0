// The scripted moves of the crawls: round a corner (62, 64), across to an adjoining surface
// (66), round an outer edge (68), over the top of a wall (70) and turning about (71). Their
// geometry comes from pose-indexed tables of the game data.
#include "game/actors/actor.h"
#include "game/movement/movement.h"
#include "game/movement/surface.h"
#include "game/player/player.h"
#include "game/player/player_shared.h"
#include "game/player/states.h"
#include "game/player/wall.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"

using namespace player_detail;

namespace {

constexpr u32 kTileAlign = 0xFFE00000;

i32 aligned(i32 v) { return static_cast<i32>(static_cast<u32>(v) & kTileAlign); }
i32 aligned_or(i32 v, i32 offset) {
  return static_cast<i32>((static_cast<u32>(v) & kTileAlign) | static_cast<u32>(offset));
}

struct offset_pair {
  i32 x, y;
};
offset_pair pose_pair(u32 table, u32 o) {
  return {static_cast<i32>(rd32(table + 8 * o)), static_cast<i32>(rd32(table + 8 * o + 4))};
}

// The pose a table names; anything outside 0..15 is fatal.
u32 turn_of(u32 table, u32 o) {
  const u32 n = rd32(table + 4 * o);
  if (n >= kWallPoses) hle_fatal("wall turn table 0x%08X gives pose %u for pose %u", table, n, o);
  return n;
}

i32 step_of(const wall_corner_tables& t, u32 row, i32 frame) {
  if (row >= kWallStepRows)
    hle_fatal("wall step index 0x%08X names row %u (of %u)", t.step_index, row, kWallStepRows);
  return static_cast<i32>(rd32(t.steps + 20 * row + 4 * static_cast<u32>(frame)));
}

// The step of the current frame (0-4) of the pose's two rows.
void corner_step(u32 a, const wall_corner_tables& t) {
  actor* p = actor_at(a);
  if (p->frame < 0 || static_cast<u32>(p->frame) >= kWallStepFrames) return;
  const u32 o = orientation_index(a);
  const i32 dx = step_of(t, rd32(t.step_index + 8 * o), p->frame);
  const i32 dy = step_of(t, rd32(t.step_index + 8 * o + 4), p->frame);
  p->x = wall_add(p->x, dx);
  p->y = wall_add(p->y, dy);
}

// A frame every second update with its step; true when the move is over.
bool corner_advance(u32 a, const wall_corner_tables& t) {
  actor* p = actor_at(a);
  p->local0 += 0x8000;
  if (p->local0 <= 0x10000) return false;
  p->local0 -= 0x10000;
  p->frame += 1;
  corner_step(a, t);
  return actor_at(a)->frame >= 4;
}

void corner_start(u32 a, i32 state, i32 anim) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = state;
  p->anim = anim;
  p->frame = 0;
  p->local0 = 0;
}

// States 62 and 64: in at the pose's entry offsets, out at the new pose's exit offsets.
void turn_corner_enter(u32 a, i32 state, i32 anim, const wall_corner_tables& t) {
  corner_start(a, state, anim);
  const offset_pair in = pose_pair(wall_entry_offsets, orientation_index(a));
  actor* p = actor_at(a);
  p->x = aligned_or(p->x, in.x);
  p->y = aligned_or(p->y, in.y);
  corner_step(a, t);
}

void turn_corner_update(u32 a, const wall_corner_tables& t) {
  player_mark_surface(a);
  if (!corner_advance(a, t)) return;
  const u32 n = turn_of(t.turn, orientation_index(a));
  player_set_wall_pose(a, n);
  const offset_pair out = pose_pair(wall_exit_offsets, n);
  actor* p = actor_at(a);
  p->x = aligned_or(p->x, out.x);
  p->y = aligned_or(p->y, out.y);
  player_enter_state61(a);
}

void place_or_align(u32 a, u32 modes, u32 o) {
  if (player_carrier != 0) return player_place_on_carrier(a, static_cast<i32>(rd32(modes + 4 * o)));
  actor* p = actor_at(a);
  p->x = aligned(p->x);
  p->y = aligned(p->y);
}

void add_pair(u32 a, u32 table, u32 o) {
  const offset_pair d = pose_pair(table, o);
  actor* p = actor_at(a);
  p->x = wall_add(p->x, d.x);
  p->y = wall_add(p->y, d.y);
}

}  // namespace

// --- states 62 and 64, round a corner
void player_enter_state62(u32 a) {
  turn_corner_enter(a, 62, 79, state62_tables);
  player_update_state62(a);
}
RECOMP_CDECL(0x411B90, player_enter_state62);
void player_update_state62(u32 a) { turn_corner_update(a, state62_tables); }
RECOMP_CDECL(0x411A90, player_update_state62);

void player_enter_state64(u32 a) {
  turn_corner_enter(a, 64, 80, state64_tables);
  player_update_state64(a);
}
RECOMP_CDECL(0x411D70, player_enter_state64);
void player_update_state64(u32 a) { turn_corner_update(a, state64_tables); }
RECOMP_CDECL(0x411C60, player_update_state64);

// --- state 66, across to an adjoining surface; local4 and local5 say how x and y end
void player_enter_state66(u32 a, u32 mode_x, u32 mode_y) {
  corner_start(a, 66, 81);
  const offset_pair in = pose_pair(wall_entry_offsets, orientation_index(a));
  actor* p = actor_at(a);
  if (mode_x == 1) p->x = aligned_or(p->x, in.x);
  if (mode_y == 1) p->y = aligned_or(p->y, in.y);
  corner_step(a, state66_tables);
  p = actor_at(a);
  p->local4 = static_cast<i32>(mode_x);
  p->local5 = static_cast<i32>(mode_y);
  player_update_state66(a);
}
RECOMP_CDECL(0x411FF0, player_enter_state66);

// A head-down crawl reaching a floor beside the wall: down to the floor, then back up.
void player_enter_state66_floor(u32 a) {
  corner_start(a, 66, 81);
  const u32 o = orientation_index(a);
  actor* p = actor_at(a);
  const i32 x = aligned_or(p->x, pose_pair(wall_entry_offsets, o).x);
  p->y = wall_add(p->y, px(32));
  p->x = o == 4 ? x - px(1) : x + px(1);
  player_step_to_ground(level_map(), a);
  p = actor_at(a);
  p->x = x;
  p->y = wall_add(p->y, px(-24));
  corner_step(a, state66_tables);
  p = actor_at(a);
  p->local4 = 0;
  p->local5 = 0;
  player_update_state66(a);
}
RECOMP_CDECL(0x4120C0, player_enter_state66_floor);

void player_update_state66(u32 a) {
  player_ride_platform(a);
  player_mark_surface(a);
  if (!corner_advance(a, state66_tables)) return;
  const u32 n = turn_of(state66_tables.turn, orientation_index(a));
  player_set_wall_pose(a, n);
  const offset_pair out = pose_pair(state66_exit_offsets, n);
  placed_frame box{};
  const bool on_carrier = player_carrier != 0 && placed_frame_build(player_carrier, &box) != 0;
  actor* p = actor_at(a);
  if (p->local4 == 1) p->x = aligned_or(p->x, out.x);
  if (p->local4 == 2 && on_carrier) p->x = n != 0 ? box.box_x0 : box.box_x1;
  if (p->local5 == 1) p->y = aligned_or(p->y, out.y);
  if (p->local5 == 2 && on_carrier) p->y = box.box_y1;
  player_enter_state61(a);
}
RECOMP_CDECL(0x411E40, player_update_state66);

// --- state 68, round an outer edge; on a carrier its box edges stand for the tile
void player_enter_state68(u32 a) {
  corner_start(a, 68, 82);
  const u32 o = orientation_index(a);
  place_or_align(a, state68_entry_modes, o);
  add_pair(a, wall_entry_offsets, o);
  corner_step(a, state68_tables);
  player_update_state68(a);
}
RECOMP_CDECL(0x4123C0, player_enter_state68);

void player_update_state68(u32 a) {
  player_mark_surface(a);
  player_ride_platform(a);
  if (!corner_advance(a, state68_tables)) return;
  const u32 n = turn_of(state68_tables.turn, orientation_index(a));
  player_set_wall_pose(a, n);
  place_or_align(a, state68_exit_modes, n);
  add_pair(a, wall_exit_offsets, n);
  player_enter_state61(a);
}
RECOMP_CDECL(0x412290, player_update_state68);

// --- state 70, over the top and standing up
void player_enter_state70(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->frame = 0;
  p->local0 = 0;
  p->state = 70;
  p->anim = 77;
  const i32 dx = static_cast<i32>(rd32(state70_x_steps));
  p->x = wall_add(p->x, facing_right(p) ? dx : -dx);
  p->y = wall_add(p->y, static_cast<i32>(rd32(state70_y_steps)));
  player_update_state70(a);
}
RECOMP_CDECL(0x4125B0, player_enter_state70);

void player_update_state70(u32 a) {
  player_mark_surface(a);
  actor* p = actor_at(a);
  p->local0 += 1;
  if (p->local0 <= 1) return;
  p->frame += 1;
  p->local0 = 0;
  if (p->frame >= 0 && p->frame <= 4) {
    const u32 f = static_cast<u32>(p->frame);
    const i32 dx = static_cast<i32>(rd32(state70_x_steps + 4 * f));
    p->x = wall_add(p->x, facing_right(p) ? dx : -dx);
    p->y = wall_add(p->y, static_cast<i32>(rd32(state70_y_steps + 4 * f)));
  }
  if (p->frame <= 3) return;
  if (player_carrier != 0) {
    // The player now stands on the actor it climbed.
    p->support2 = 0;
    p->snapshot[2] = 1;
    p->support = player_carrier;
    player_carrier = 0;
  }
  player_step_to_ground(level_map(), a);
  player_enter_state0(a);
}
RECOMP_CDECL(0x4124C0, player_update_state70);

// --- state 71, turning about on the surface
void player_enter_state71(u32 a) {
  player_enter_state(a);
  actor* p = actor_at(a);
  p->state = 71;
  p->anim = 78;
  p->local0 = 0;
  p->local1 = static_cast<i32>(orientation_index(a));
  p->frame = 0;
  player_update_state71(a);
}
RECOMP_CDECL(0x412750, player_enter_state71);

void player_update_state71(u32 a) {
  if (player_cling_disabled != 0 || pad(kJumpPressed)) return player_enter_state77(a);
  player_mark_surface(a);
  player_ride_platform(a);
  actor* p = actor_at(a);
  p->local0 += 0x10000;
  if (p->local0 > 0x10000) {
    p->local0 -= 0x10000;
    p->frame += 1;
  }
  if (p->frame <= 3) return;
  player_set_wall_pose(a, turn_of(state71_turn, orientation_index(a)));
  player_enter_state61(a);
}
RECOMP_CDECL(0x412630, player_update_state71);
