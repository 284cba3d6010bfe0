/*
 * Walks points along the edges of an actor's box, looks up the tile under each and runs the
 * handler its attribute names for that edge. Handlers move the actor themselves, so the box is
 * rebuilt before each point of a row. A nonzero handler result is passed on to the caller's
 * optional callback, and the probe_* words carry details between probe, handlers and callback. The
 * axis probes finish by keeping the actor within the camera's view.
 */
#include "game/collision/tile_map.h"

#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/collision/camera.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"
#include "game/flow/level.h"
#include "game/render/tiles.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

u32 map_cell_checked(u32 map, u32 groups, i32 x, i32 y) {
  const level_map_header* m = guest_rec<level_map_header>(map);
  // The x tests come first, so a point outside past a corner gets the left or right default cell.
  if (x < 0) return default_cell_left;
  if (x >= static_cast<i32>(m->width)) return default_cell_right;
  if (y < 0) return default_cell_above;
  if (y >= static_cast<i32>(m->height)) return default_cell_below;
  return tile_attribute_at(map, groups, x, y);
}

namespace {

enum edge : u32 { kLeft, kRight, kTop, kBottom };

u32 edge_handler(u32 cell, edge e) {
  // The level graphics' lookup is a stand-in until it lands: it finds no record.
  if (!guest_span_ok(cell, sizeof(tile_cell_record))) return 0;
  const u32 n = guest_rec<tile_cell_record>(cell)->attribute;
  // An attribute past the table has no handler, which lets the point pass.
  if (n >= kTileAttributes) return 0;
  const tile_attribute_entry* t = guest_rec<tile_attribute_entry>(tile_attribute_entry_at(n));
  switch (e) {
    case kLeft:
      return t->handler_left;
    case kRight:
      return t->handler_right;
    case kTop:
      return t->handler_top;
    case kBottom:
      return t->handler_bottom;
  }
  return 0;
}

// The points of a row along an edge, counted before the walk in 64 bits: start, start + 32 px,
// ..., end; start alone when it is the end, start then end when the end lies before it.
struct probe_row {
  i64 start, end;
  u32 count;
  probe_row(i64 first, i64 last) : start(first), end(last) {
    // Rounds up so that gaps never exceed 32 px, one tile, and no tile along the edge is skipped.
    // From 8 to 56 px this gives three points: 8, 40 and 56.
    count = start >= end ? (start == end ? 1 : 2) : static_cast<u32>((end - start + px(32) - 1) / px(32)) + 1;
  }
  i32 at(u32 k) const {
    return static_cast<i32>(static_cast<u32>(k + 1 == count ? end : start + i64{k} * px(32)));
  }
};

// What one probe point found.
struct probe_point {
  u32 cell;
  bool blocked;
};

// Looks up the cell under the point, stores the probed point and runs the cell's handler for
// the edge.
probe_point probe_at(u32 a, i32 x, i32 y, edge e) {
  u32 cell = x < 0 ? default_cell_left : default_cell_right;  // no map: outside one of no blocks
  if (level_map_ok(level_record)) {
    const level_data* lv = guest_rec<level_data>(level_record);
    cell = map_cell_checked(lv->map, lv->tile_pages, x, y);
  }
  actor* r = actor_at(a);
  // Must precede the handler call, since the tile handlers read the point from the actor.
  r->probe_x = x, r->probe_y = y;
  const u32 h = edge_handler(cell, e);
  if (h == 0) return {cell, false};
  const u32 n = guest_rec<tile_cell_record>(cell)->attribute;
  return {cell, recomp_icall_from({"entry %u of the tile attribute table (edge %u)", n, static_cast<u32>(e)},
                                  h, {a, cell}) != 0};
}

i32 edge_line(const placed_frame& pf, edge e) {
  switch (e) {
    case kLeft:
      return pf.box_x0;
    case kRight:
      return pf.box_x1;
    case kTop:
      return pf.box_y0;
    case kBottom:
      return pf.box_y1;
  }
  return 0;
}

}  // namespace

// Probes the leading side first, then the trailing one. The result is always 0; what was found is
// in the probe_* words and the actor's new position.
u32 tile_probe_horizontal(u32, u32 a, u32 callback) {
  probe_points = 0, probe_top_free = 0, probe_hit = 0, probe_wall_y = -1;
  placed_frame pf{};
  if (!placed_frame_build(a, &pf)) return 0;
  // No movement counts as moving right.
  const bool right = wsub(actor_at(a)->x, actor_at(a)->prev_x) >= 0;
  // The row stays 8 px inside the box's top and bottom, which keeps the corners out of the wall
  // test.
  const i64 end = i64{pf.box_y1} - px(8);
  for (const bool leading : {true, false}) {
    const edge e = right == leading ? kRight : kLeft;
    const probe_row row(i64{pf.box_y0} + px(8), end);
    for (u32 k = 0; k < row.count; ++k) {
      placed_frame_build(a, &pf);
      if (leading) probe_points = probe_points + 1;
      const probe_point p = probe_at(a, edge_line(pf, e), row.at(k), e);
      if (p.blocked && callback != 0) {
        // Set for the callback's benefit, to tell a hit on the leading side from one on the
        // trailing side.
        if (leading) probe_hit = 1;
        // A callback result of 0 ends the leading row; the trailing row goes on to its end
        // whatever is returned.
        if (recomp_icall(callback, {a, p.cell}) == 0 && leading) break;
      }
      if (leading && probe_points == 1 && probe_blocked_points == 0) probe_top_free = 1;
    }
  }
  probe_hit = 0;
  placed_frame_build(a, &pf);
  // The walk left the last probed point here, so the leading edge is stored again before the
  // camera check.
  actor_at(a)->probe_x = right ? pf.box_x1 : pf.box_x0;
  camera_keep_in_view_x(a, callback);
  return 0;
}

u32 tile_probe_vertical(u32, u32 a, u32 callback) {
  probe_points = 0;
  placed_frame pf{};
  if (!placed_frame_build(a, &pf)) return 0;
  const bool down = wsub(actor_at(a)->y, actor_at(a)->prev_y) >= 0;
  const i64 end = i64{pf.box_x1} - px(8);
  // Here the trailing edge goes first, so the leading edge has the last word on y. A callback
  // result of 0 ends either row.
  for (const bool leading : {false, true}) {
    const edge e = down == leading ? kBottom : kTop;
    const probe_row row(i64{pf.box_x0} + px(8), end);
    for (u32 k = 0; k < row.count; ++k) {
      placed_frame_build(a, &pf);
      probe_points = probe_points + 1;
      const probe_point p = probe_at(a, row.at(k), edge_line(pf, e), e);
      if (p.blocked && callback != 0 && recomp_icall(callback, {a, p.cell}) == 0) break;
    }
  }
  placed_frame_build(a, &pf);
  actor_at(a)->probe_y = down ? pf.box_y1 : pf.box_y0;
  camera_keep_in_view_y(a, callback);
  return 0;
}

// Tests a single point on the leading side, y_offset from the actor's y, then the view limits
// while the camera's x scroll is locked.
u32 tile_probe_ahead(u32, u32 a, u32 callback, i32 y_offset) {
  placed_frame pf{};
  if (!placed_frame_build(a, &pf)) return 0;
  probe_hit = 0;
  const bool right = wsub(actor_at(a)->x, actor_at(a)->prev_x) >= 0;
  const edge e = right ? kRight : kLeft;
  const probe_point p = probe_at(a, edge_line(pf, e), wadd(actor_at(a)->y, y_offset), e);
  if (p.blocked) {
    probe_hit = 1;
    if (callback != 0) recomp_icall(callback, {a, p.cell});
  }
  probe_hit = 0;
  if (camera_scroll_lock_x != 0) {
    // The tile handler may have moved the actor, so the view test needs a fresh box.
    if (!placed_frame_build(a, &pf)) return 0;
    actor* r = actor_at(a);
    const i32 cam = camera_position_x;
    if (right) {
      // A right edge 304 px or more into the view is put back to 303 px. The callback gets cell 0,
      // as no tile is involved, and probe_hit stays 1 after the return.
      if (wsub(pf.box_x1, cam) > 0x12FFFFF) {
        r->x = wadd(r->x, wsub(wadd(cam, 0x12F0000), pf.box_x1));
        probe_hit = 1;
        if (callback != 0) recomp_icall(callback, {a, 0});
      }
    } else if (wsub(pf.box_x0, cam) <= 0xFFFFF) {
      r->x = wadd(r->x, wsub(wadd(cam, 0x110000), pf.box_x0));
      probe_hit = 1;
      if (callback != 0) recomp_icall(callback, {a, 0});
    }
  }
  return 0;
}
