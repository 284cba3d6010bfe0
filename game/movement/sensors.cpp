// The player's sensors: a ring of probe points around the body, sampled against a solid
// actor's box or the solid quadrants and shapes of the tile map; the full-side and enclosed
// tests; and the once-per-frame choice between a pass-through solid and the map as the surface
// the player follows.
#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"
#include "game/collision/solid.h"
#include "game/collision/tile_map.h"
#include "game/flow/flow.h"
#include "game/movement/movement.h"
#include "game/player/player.h"
#include "game/render/tiles.h"
#include "graphics/game_words.h"

namespace {

// Each side is four bytes, one per point, so one 32-bit write clears it; a side with three points
// leaves its fourth byte zero.
constexpr guest_array<u8, 4> kSides[] = {player_sensor_top, player_sensor_bottom, player_sensor_left,
                                         player_sensor_right};

// The points of a row or column: low, low + 16 px, ..., high.
struct line_points {
  i32 low;
  u32 count;
  i32 at(u32 i) const { return wadd(low, static_cast<i32>(static_cast<u32>(px(16)) * i)); }
};

struct geometry {
  i32 cx, cy, hw, hh;
  // The half sizes used are 16 and 24 px: 32 / 16 + 1 gives 3 points and 48 / 16 + 1 gives 4.
  line_points across() const { return {wsub(cx, hw), static_cast<u32>(2 * hw / px(16)) + 1}; }
  line_points down() const { return {wsub(cy, hh), static_cast<u32>(2 * hh / px(16)) + 1}; }
  i32 top() const { return wsub(cy, hh); }
  i32 bottom() const { return wadd(cy, hh); }
  i32 left() const { return wsub(cx, hw); }
  i32 right() const { return wadd(cx, hw); }
};

// True in the quarter turns centred on 0x400000 and 0xC00000: 0x400000 + 0x200000 = 0x600000 has
// the tested bit, while 0 and 0x800000 give 0x200000 and 0xA00000, which lack it.
bool turned(const actor* p) { return ((static_cast<u32>(p->angle) + 0x200000u) & 0x400000u) != 0; }

geometry geometry_of(u32 a) {
  const actor* p = actor_at(a);
  const i32 offset = static_cast<i32>(player_state_word(player_state_body_offset, p->state));
  const bool t = turned(p);
  // The centre lies 32 px above y plus the state's offset; the body is 32 by 48 px upright and 48
  // by 32 when turned.
  return {p->x, wsub(wadd(p->y, offset), px(32)), t ? px(24) : px(16), t ? px(16) : px(24)};
}

void set_point(const guest_array<u8, 4>& side, u32 i) { side.set(i, 1); }

bool map_blocks(u32 level, u32 map, u32 groups, i32 x, i32 y) {
  if (x < 0 || y < 0 || x >= guest_read<i32>(map + 4) || y >= guest_read<i32>(map + 8)) return false;
  const u32 cell = tile_attribute_at(map, groups, x, y);
  if (cell == 0) return false;
  const u32 attribute = rd16(cell + kCellAttribute);
  if (attribute >= kTileAttributes) return false;
  const u32 mask = (rd32(tile_attribute_entry_at(attribute)) >> 16) & 15;
  // Picks the 16 px quadrant of the 32 px tile: 3 top left, 2 top right, 1 bottom left, 0 bottom
  // right. x = 50 px, y = 10 px is in the right half (0) and the top half (2), so bit 2 of the
  // mask decides.
  const u32 bit =
      ((static_cast<u32>(x) & 0x100000) == 0 ? 1 : 0) + ((static_cast<u32>(y) & 0x100000) == 0 ? 2 : 0);
  const u32 shape = rd16(cell + kCellShape);
  if (shape != 0) {
    const i32 h = tile_shape_height(level, shape, x);
    // In a shaped tile, points at or below the height less one pixel do not block: with a height
    // of 20 px, rows 19 to 31 are free, whatever the mask says. A height of 0 leaves it to the
    // mask.
    if (h != 0 && (y & 0x1F0000) >= h - kPixel) return false;
  }
  return (mask & (1u << bit)) != 0;
}

u32 side_full(u32 a, const guest_array<u8, 4>& side, bool across) {
  // Resamples on each call, so callers need no refresh first.
  player_sensor_refresh(a);
  const bool t = turned(actor_at(a));
  const u32 n = across == t ? 4 : 3;  // rows have 3 points upright, columns 4
  for (u32 i = 0; i < n; ++i)
    if (side.get(i) == 0) return 0;
  return 1;
}

}  // namespace

void player_sensor_clear() {
  for (const auto& side : kSides) wr32(side.addr, 0);
}

// Only sets points and never clears them, so several samples add up until player_sensor_clear; a
// solid without a frame adds nothing.
void player_sensor_sample_actor(u32 a, u32 solid) {
  placed_frame f{};
  if (placed_frame_build(solid, &f) == 0) return;
  const geometry g = geometry_of(a);
  const line_points xs = g.across(), ys = g.down();
  for (u32 i = 0; i < xs.count; ++i) {
    const i32 x = i + 1 == xs.count ? g.right() : xs.at(i);
    if (x < f.box_x0 || x > f.box_x1) continue;
    if (f.box_y0 <= g.top() && g.top() <= f.box_y1) set_point(player_sensor_top, i);
    if (f.box_y0 <= g.bottom() && g.bottom() <= f.box_y1) set_point(player_sensor_bottom, i);
  }
  for (u32 i = 0; i < ys.count; ++i) {
    const i32 y = i + 1 == ys.count ? g.bottom() : ys.at(i);
    if (y < f.box_y0 || y > f.box_y1) continue;
    if (f.box_x0 <= g.left() && g.left() <= f.box_x1) set_point(player_sensor_left, i);
    if (f.box_x0 <= g.right() && g.right() <= f.box_x1) set_point(player_sensor_right, i);
  }
}

void player_sensor_sample_map(u32 a) {
  const u32 level = level_record;
  const u32 map = rd32(level + kLevelMap), groups = rd32(level + kLevelGroups);
  const geometry g = geometry_of(a);
  const line_points xs = g.across(), ys = g.down();
  for (u32 i = 0; i < xs.count; ++i) {
    const i32 x = i + 1 == xs.count ? g.right() : xs.at(i);
    if (map_blocks(level, map, groups, x, g.top())) set_point(player_sensor_top, i);
    if (map_blocks(level, map, groups, x, g.bottom())) set_point(player_sensor_bottom, i);
  }
  for (u32 i = 0; i < ys.count; ++i) {
    const i32 y = i + 1 == ys.count ? g.bottom() : ys.at(i);
    if (map_blocks(level, map, groups, g.left(), y)) set_point(player_sensor_left, i);
    if (map_blocks(level, map, groups, g.right(), y)) set_point(player_sensor_right, i);
  }
}

void player_sensor_refresh(u32 a) {
  player_sensor_clear();
  player_sensor_sample_map(a);
  if (player_sensor_solid != 0) player_sensor_sample_actor(a, player_sensor_solid);
  if (player_sensor_solid2 != 0) player_sensor_sample_actor(a, player_sensor_solid2);
}

// At most 14: upright, two rows of 3 and two columns of 4. A corner belongs to both a row and a
// column and can count twice.
u32 player_sensor_count() {
  u32 n = 0;
  for (const auto& side : kSides)
    for (u32 i = 0; i < 4; ++i) n += side.get(i) != 0 ? 1 : 0;
  return n;
}

u32 player_sensor_left_full(u32 a) { return side_full(a, player_sensor_left, false); }
u32 player_sensor_right_full(u32 a) { return side_full(a, player_sensor_right, false); }
u32 player_sensor_top_full(u32 a) { return side_full(a, player_sensor_top, true); }
u32 player_sensor_bottom_full(u32 a) { return side_full(a, player_sensor_bottom, true); }

u32 player_sensor_enclosed(u32 a) {
  return player_sensor_left_full(a) != 0 && player_sensor_right_full(a) != 0 &&
                 player_sensor_top_full(a) != 0 && player_sensor_bottom_full(a) != 0
             ? 1
             : 0;
}

u32 player_sensor_enclosed_check(u32 a) { return player_sensor_enclosed(a); }

void player_surface_contact(u32 a) {
  const u32 first = player_sensor_solid, second = player_sensor_solid2;
  if (first == 0 && second == 0) return;
  if (player_surface_frame == frame_counter) return;
  // Marked after the test for no solids, so a call without any does not use up the frame's one
  // choice.
  player_surface_frame = frame_counter;
  u32 count_a = 0, count_b = 0;
  if (first != 0) {
    player_sensor_clear();
    player_sensor_sample_actor(a, first);
    count_a = player_sensor_count();
  }
  if (second != 0) {
    // Each solid is counted alone; without this clear the second count would include the first
    // solid's points.
    player_sensor_clear();
    player_sensor_sample_actor(a, second);
    count_b = player_sensor_count();
  }
  player_sensor_clear();
  player_sensor_sample_map(a);
  const u32 count_map = player_sensor_count();
  if (first == 0) return;
  // A tie goes to the second solid, and the map wins only with strictly more points than the
  // first. Counts of 4, 4 and 4 follow the second solid; with 5 for the map the player is not
  // carried.
  const u32 surface = second != 0 && count_b >= count_a ? second : first;
  if (count_map > count_a) return;
  const actor* s = actor_at(surface);
  // Adds the solid's movement since its previous position. x is moved and probed before y, so the
  // vertical step starts from the x the probe leaves.
  actor_at(a)->x = wadd(actor_at(a)->x, wsub(s->x, s->prev_x));
  tile_probe_horizontal(level_record, a, 0);
  s = actor_at(surface);
  actor_at(a)->y = wadd(actor_at(a)->y, wsub(s->y, s->prev_y));
  tile_probe_vertical(level_record, a, 0);
}
