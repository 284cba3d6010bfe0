#include "game/actors/map.h"

#include "game/actors/actor.h"
#include "game/render/span_cache.h"
#include "game/render/tiles.h"
#include "graphics/game_words.h"
#include "runtime/reset.h"

namespace {

i32 add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
// The magnitude as the game takes it (the most negative value stays itself).
i32 mag(i32 v) { return v < 0 ? sub(0, v) : v; }

static_assert(kMapHeaderBytes == sizeof(level_map));

// level_map_ok for the probes, which ask it several times per actor: a level found to hold a
// map stays so while no guest memory is released and its map word stands.
struct level_check {
  u32 level = 0, map = 0, releases = 0;
};
level_check g_level_check;
void level_check_reset() { g_level_check = {}; }
TOV_ON_RESET(level_check_reset);

[[gnu::noinline]] bool level_rechecked(u32 level) {
  if (!level_map_ok(level)) return false;
  g_level_check = {level, rd32(level + kLevelMap), guest_release_count()};
  return true;
}
inline bool level_ok(u32 level) {
  const level_check& c = g_level_check;
  if (c.level == level && level != 0 && c.releases == guest_release_count() &&
      rd32(level + kLevelMap) == c.map)
    return true;
  return level_rechecked(level);
}

// The level's shape table is the loader's tile attribute set: one word (shape 0, 0 = none),
// then a list of shapes that ends at its first zero word. Its length is found once per table
// (every entry's 32 bytes checked then) and confirmed by its end words while no guest memory
// has been released since, so a probe reads no more than a few words. (Level data stays in
// committed guest memory while its level runs.)
struct shape_list {
  u32 table = 0, first = 0, length = 0;  // length: index of the ending zero word (at least 1)
  bool first_ok = false;
  u32 releases = 0;

  // The 32 height bytes of shape n, or 0 (no shape, or past the list's end; no table: an empty
  // list, length 0).
  u32 heights(u32 n) const {
    if (n == 0) return first_ok ? first : 0;
    return n < length ? rd32(table + 4 * n) : 0;
  }
};
shape_list g_shapes;
void shapes_reset() { g_shapes = {}; }
TOV_ON_RESET(shapes_reset);

// A first word that was not readable may have become so: such a list is measured again.
bool still_holds(const shape_list& l, u32 table) {
  return l.table == table && l.releases == guest_release_count() && (l.first_ok || l.first == 0) &&
         rd32(table) == l.first && rd32(table + 4 * l.length) == 0 &&
         (l.length == 1 || rd32(table + 4 * (l.length - 1)) != 0);
}

shape_list measure(u32 table) {
  shape_list l{table, 0, 1, false, guest_release_count()};
  if (!guest_span_ok(table, 4)) return {};
  l.first = rd32(table);
  l.first_ok = l.first != 0 && guest_span_ok(l.first, 32);
  // A cell names shapes 0 .. kShapeNumberMask: the walk stops there whatever follows.
  while (l.length <= kShapeNumberMask && guest_span_ok(table + 4 * l.length, 4)) {
    const u32 heights = rd32(table + 4 * l.length);
    if (heights == 0) return l;
    if (!guest_span_ok(heights, 32)) break;
    ++l.length;
  }
  // Ended by an entry outside guest memory or by the bound, not by a zero word: nothing to
  // confirm it by next time, so it is not kept.
  g_shapes = {};
  return l;
}

// Rare (another table, or guest memory released since): out of the probes' way.
[[gnu::noinline]] shape_list shapes_measured(u32 table) {
  const shape_list l = measure(table);
  if (l.table != 0 && guest_span_ok(table + 4 * l.length, 4) && rd32(table + 4 * l.length) == 0) g_shapes = l;
  return l;
}

// The level's shape list as it stands (table 0, or no level: none).
shape_list shapes_of(u32 level) {
  const u32 table = rd32(level + kLevelShapes);
  if (table == 0) return {};
  return still_holds(g_shapes, table) ? g_shapes : shapes_measured(table);
}

u32 map_header(u32 level) { return rd32(level + kLevelMap); }
bool outside(u32 map, i32 x, i32 y) {
  return x < 0 || y < 0 || x >= guest_read<i32>(map + 4) || y >= guest_read<i32>(map + 8);
}

// What the probes checked of the map probed last, and the windows of guest memory they found
// readable. What was found readable stays so while no guest memory is released, so these serve
// every actor's probes from call to call while the release count and the words they came from
// stand.
struct probe_checks {
  u32 releases = 0;
  bool tiles_ok = false;
  tile_lookup tiles;
  span_cache spans;
};
probe_checks g_checks;
void checks_reset() { g_checks = {}; }
TOV_ON_RESET(checks_reset);

// Rare (another map, or guest memory released since): out of the probes' way.
[[gnu::noinline]] void recheck(u32 map, u32 groups) {
  probe_checks& k = g_checks;
  const u32 releases = guest_release_count();
  if (k.releases != releases) k = {releases};
  k.tiles = tile_lookup::of(map, groups, true), k.tiles_ok = true;
}

// Surface probes of one level: they write nothing, so the map's bounds, tables and shape list
// are read once for all the probes of one routine.
class surface_probes {
 public:
  explicit surface_probes(u32 level) {
    if (!level_ok(level)) return;  // no map: every point is outside it
    const u32 map = map_header(level), groups = rd32(level + kLevelGroups);
    right_ = guest_read<i32>(map + 4), bottom_ = guest_read<i32>(map + 8);
    probe_checks& k = g_checks;
    if (k.releases != guest_release_count() || !k.tiles_ok || !k.tiles.holds_for(map, groups))
      recheck(map, groups);
    k.tiles.read_first();
    shapes_ = shapes_of(level);
  }

  [[gnu::always_inline]] i32 distance(i32 x, i32 y) {
    if (x < 0 || y < 0 || x >= right_ || y >= bottom_) return kNoSurface;
    const u32 cell = g_checks.tiles.at(x, y, [](u32 a, u32 n) { return g_checks.spans.ok(a, n); });
    if (cell == 0) return kNoSurface;
    const u32 w = rd16(cell + kCellShape);
    const u32 heights = shapes_.heights(w & kShapeNumberMask);
    if (heights == 0) return kNoSurface;
    const u32 c = (static_cast<u32>(x) >> 16) & 31;
    i32 h = rd8(heights + ((w & kShapeMirror) != 0 ? 31 - c : c));
    if ((w & kShapeFlip) != 0) {
      if (h == 0) return kNoSurface;
      h = 33 - h;
    }
    if (h == 0) return kNoSurface;
    return ((h - 1) << 16) - (y & 0x1F0000);
  }

 private:
  i32 right_ = 0, bottom_ = 0;
  shape_list shapes_;
};

}  // namespace

u32 map_cell(u32 level, i32 x, i32 y) {
  if (!level_ok(level)) return 0;  // no record, so no group table
  const u32 groups = rd32(level + kLevelGroups);
  // The bounds are the current level's, as the game takes them.
  if (!level_ok(level_record) || outside(map_header(level_record), x, y))
    return groups != 0 ? tile_first_record(groups) : 0;
  return tile_attribute_at(map_header(level), groups, x, y);
}

u32 map_cell_attribute(u32 level, i32 x, i32 y) {
  if (!level_ok(level)) return x >= 0 && y < 0 ? 0 : 1;  // the edges of a map of no blocks
  const u32 map = map_header(level);
  if (x < 0) return 1;
  if (y < 0) return 0;
  if (x >= guest_read<i32>(map + 4)) return 1;
  if (y >= guest_read<i32>(map + 8)) return 4;
  const u32 cell = tile_attribute_at(map, rd32(level + kLevelGroups), x, y);
  return cell != 0 ? rd16(cell + kCellAttribute) : 0;
}

i32 tile_shape_height(u32 level, u32 cell_word, i32 x) {
  if (!level_ok(level)) return 0;
  const u32 heights = shapes_of(level).heights(cell_word & kShapeNumberMask);
  if (heights == 0) return 0;
  const u32 c = (static_cast<u32>(x) >> 16) & 31;
  u32 h = rd8(heights + ((cell_word & kShapeMirror) != 0 ? 31 - c : c));
  if (h != 0 && (cell_word & kShapeFlip) != 0) h = 33 - h;
  return static_cast<i32>(h << 16);
}

i32 map_surface_distance(u32 level, i32 x, i32 y) { return surface_probes(level).distance(x, y); }

// The three probes share x and the level: one pass serves them.
i32 actor_ground_distance(u32 level, u32 a) {
  const actor* r = actor_at(a);
  const i32 x = r->x, y = r->y;
  surface_probes probes(level);
  const i32 d0 = probes.distance(x, y);
  const i32 d1 = sub(probes.distance(x, sub(y, 0x200000)), 0x200000);
  const i32 best = mag(d1) < mag(d0) ? d1 : d0;
  const i32 d2 = add(probes.distance(x, add(y, 0x200000)), 0x200000);
  return mag(d2) < mag(best) ? d2 : best;
}

u32 actor_snap_to_ground_offset(u32 a, i32 offset) {
  actor* r = actor_at(a);
  r->y = add(r->y, offset);
  const i32 d = actor_ground_distance(level_record, a);
  r->y = sub(r->y, offset);
  const i32 g = r->ground_distance;
  if (d <= 0x18000 && d >= ground_snap_limit && (g >= -0x20000 || g < -0x7E000000)) {
    r->ground_distance = 0;
    r->y = add(r->y, d);
    return 1;
  }
  r->ground_distance = d;
  return r->support != 0 && r->support2 == 0 ? 1 : 0;
}

u32 actor_snap_to_ground(u32 a) { return actor_snap_to_ground_offset(a, 0); }

u32 actor_land_on_ground(u32 level, u32 a) {
  actor* r = actor_at(a);
  const bool supported = r->support != 0 && r->support2 == 0;
  const i32 d = actor_ground_distance(level, a);
  if (mag(d) < 0x100000 && (!supported || (r->ground_distance > 0 && d <= 0))) {
    r->ground_distance = 0;
    r->support = 0;
    r->support2 = -1;
    r->y = add(r->y, d);
    r->snapshot[kSnapshotY] = r->y;
    return 1;
  }
  if (!supported) {
    r->ground_distance = d;
    return 0;
  }
  r->snapshot[kSnapshotY] = r->y;
  r->y = r->prev_y;
  r->ground_distance = 0;
  return 1;
}

namespace {
// speed += acceleration, limited in magnitude both ways, then position += speed.
void integrate(i32& position, i32& speed, i32 limit, i32 accel) {
  speed = add(speed, accel);
  if (speed > limit)
    speed = limit;
  else if (speed < sub(0, limit))
    speed = sub(0, limit);
  position = add(position, speed);
}
}  // namespace

void actor_integrate_x(u32 a) {
  actor* r = actor_at(a);
  i32 x = r->x, vx = r->vx;
  integrate(x, vx, r->vx_limit, r->ax);
  r->x = x, r->vx = vx;
}

void actor_integrate_y(u32 a) {
  actor* r = actor_at(a);
  i32 y = r->y, vy = r->vy;
  integrate(y, vy, r->vy_limit, r->ay);
  r->y = y, r->vy = vy;
}
