// Holding the player on the ground and out of solid tiles: the swept landing, the ground
// follower, the four-corner push-out with its snaps, the nudge after a landing and the
// head-room test. Tiles are 32 px.
#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"
#include "game/movement/movement.h"
#include "game/platform/ui_strings.h"
#include "graphics/game_words.h"

namespace {

// Keeps the player's box in line with the level's tiles, in 16.16 coordinates with y growing
// downwards. Two sweeps cut a frame's movement into short steps, so that ground crossed on the way
// is tested too: one walks y from prev_y, the other walks the box bottom from its last recorded
// offset. The push-out samples the box corners instead and moves the player by tile arithmetic,
// trying the first sweep before it lifts the player off a floor.
inline constexpr u32 kInTile = 0x1FFFFF;
inline constexpr u32 kSolid = 0x80000000;

i32 in_tile(i32 v) { return static_cast<i32>(static_cast<u32>(v) & kInTile); }

// Passes of a sweep from `from` to `to` in steps of `step` (> 0), the last one at `to`.
i64 sweep_passes(i32 from, i32 to, i32 step) {
  // Taken in 64 bits so that distant coordinates cannot overflow. The division rounds up: 20 px in
  // steps of 8 px gives 3 passes, at 8, 16 and 20, and an empty span still gets one.
  const i64 span = i64{to} - i64{from};
  const i64 mag = span < 0 ? -span : span;
  return mag == 0 ? 1 : (mag + step - 1) / step;
}

void player_snap_right(u32 a, const placed_frame& f) {
  actor* p = actor_at(a);
  // A left edge 20 px into its tile moves 12 px right, onto the next tile's border.
  p->x = wadd(p->x, wsub(px(32), in_tile(f.box_x0)));
}
void player_snap_left(u32 a, const placed_frame& f) {
  actor* p = actor_at(a);
  p->x = wsub(p->x, wadd(in_tile(f.box_x1), kPixel));
}
void player_snap_down(u32 a, const placed_frame& f) {
  actor* p = actor_at(a);
  p->y = wadd(p->y, wsub(px(32), in_tile(f.box_y0)));
}
// The floor case: the swept landing settles it; failing that, the bottom edge is lifted out of
// its tile.
void player_snap_up(u32 a, const placed_frame& f) {
  // A failed sweep ends with y set to its starting value again, so the box in f still matches the
  // player below.
  if (player_step_to_ground(level_record, a) != 0) return;
  actor* p = actor_at(a);
  p->y = wsub(p->y, wadd(in_tile(f.box_y1), kPixel));
}

}  // namespace

u32 player_step_to_ground(u32 level, u32 a) {
  actor* p = actor_at(a);
  const i32 target = p->y, from = p->prev_y;
  const i32 step = from < target ? px(8) : -px(8);
  const i64 passes = sweep_passes(from, target, px(8));
  u32 landed = 0;
  for (i64 k = 1; k <= passes; ++k) {
    // The start itself is not tested unless it equals the target.
    actor_at(a)->y = k == passes ? target : static_cast<i32>(static_cast<u32>(i64{from} + k * step));
    landed = actor_land_on_ground(level, a);
    if (landed != 0) break;
  }
  return landed;
}

u32 player_follow_ground(u32 a) {
  actor* p = actor_at(a);
  const i32 angle = p->angle;
  // The box is built at angle 0 so that the offset does not change with the player's rotation; the
  // real angle returns straight after.
  p->angle = 0;
  placed_frame f{};
  const i32 n = placed_frame_build(a, &f) != 0 ? wsub(f.box_y1, p->y) : 0;
  p->angle = angle;
  // The old box bottom relative to the present y: prev_y 100, offset 40 and y 110 give 30. With a
  // new offset of 44 the passes test 36, 42 and 44.
  const i32 w0 = wsub(wadd(p->prev_y, player_ground_offset), p->y);
  player_ground_offset = n;
  const i32 step = w0 < n ? px(6) : -px(6);
  const i64 passes = sweep_passes(w0, n, px(6));
  u32 r = 0;
  for (i64 k = 1; k <= passes; ++k) {
    const i32 w = k == passes ? n : static_cast<i32>(static_cast<u32>(i64{w0} + k * step));
    r = actor_snap_to_ground_offset(a, w);
    if (r != 0) {
      actor_at(a)->y = wadd(actor_at(a)->y, w);
      // Skipped while the player rises.
      if (actor_at(a)->vy >= 0) player_step_to_ground(level_record, a);
      break;
    }
  }
  if (r != 0) {
    player_pending_sound = 129;
    player_bounce_count = 0;
  }
  return r;
}

void player_push_out(u32 a) {
  placed_frame f{};
  if (placed_frame_build(a, &f) == 0) return;
  // One hex digit per corner, from the lowest: top left, top right, bottom left, bottom right. The
  // cases rely on each answer being 0 or 1.
  const u32 mask = map_point_attr_solid(f.box_x0, f.box_y0) | map_point_attr_solid(f.box_x1, f.box_y0) << 4 |
                   map_point_attr_solid(f.box_x0, f.box_y1) << 8 |
                   map_point_attr_solid(f.box_x1, f.box_y1) << 12;
  switch (mask) {
    case 0x0000:
      break;
    case 0x0001:
    case 0x0100:
    case 0x0101:
      player_snap_right(a, f);
      break;
    case 0x0010:
    case 0x1000:
    case 0x1010:
      player_snap_left(a, f);
      break;
    case 0x0011:
      player_snap_down(a, f);
      break;
    // Opposite corners leave the side open, so this pair goes right and 0x1001 goes left. Both
    // snaps can share f because each changes its own axis.
    case 0x0110:
    case 0x0111:
      player_snap_right(a, f);
      player_snap_down(a, f);
      break;
    case 0x1001:
    case 0x1011:
      player_snap_left(a, f);
      player_snap_down(a, f);
      break;
    case 0x1100:
      player_snap_up(a, f);
      break;
    case 0x1101:
      player_snap_right(a, f);
      player_snap_up(a, f);
      break;
    case 0x1110:
      player_snap_left(a, f);
      player_snap_up(a, f);
      break;
    case 0x1111:
      app_debug_printf(push_out_message);
      break;
  }
}

void player_edge_nudge(u32 a) {
  actor* p = actor_at(a);
  if (player_landed == 0 || p->vx != 0 || p->ax != 0) return;
  const i32 l = map_surface_distance(level_record, wsub(p->x, px(12)), p->y);
  const i32 r = map_surface_distance(level_record, wadd(p->x, px(12)), p->y);
  // Just under 16 px either way; the left side wins when both are near.
  const auto near = [](i32 d) { return d >= -0xFFFFF && d <= 0xFFFFF; };
  if (near(l))
    p->vx = -px(2);
  else if (near(r))
    p->vx = px(2);
}

u32 player_headroom_blocked(u32 a) {
  placed_frame f{};
  // Without a box the answer is blocked.
  if (placed_frame_build(a, &f) == 0) return 1;
  const actor* p = actor_at(a);
  const i32 h = wsub(p->y, px(48));
  for (const i32 x : {wadd(f.box_x0, px(16)), wsub(f.box_x1, px(16)), p->x})
    if ((level_tile_flags_at(x, h) & kSolid) != 0) return 1;
  return 0;
}
