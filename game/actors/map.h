// Map probes for actors: the cell record and attribute under a point, the height of a tile
// shape in a pixel column and the distance to the nearest surface; ground snapping and
// landing; the one-line motion integrators. Positions and distances are 16.16 pixels.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Level record words (the level argument of every probe).
inline constexpr u32 kLevelMap = 4;      // map header: +4 width, +8 height (16.16), +12 blocks across
inline constexpr u32 kLevelShapes = 12;  // per shape number the address of 32 height bytes
inline constexpr u32 kLevelGroups = 20;  // cell group table; word 0 is the default cell record

// True when `level` names a level record whose map word names a map header, both in guest
// memory. A level word (and the map word in its record) that data or a script can leave naming
// nothing is checked with this before the probes follow it; where it fails they answer as for
// a point outside the map (a map of no blocks).
inline constexpr u32 kMapHeaderBytes = 44;  // up to the block words
inline bool level_map_ok(u32 level) {
  if (!guest_span_ok(level, kLevelGroups + 4)) return false;
  const u32 map = rd32(level + kLevelMap);
  return map != 0 && guest_span_ok(map, kMapHeaderBytes);
}

// Cell record words.
inline constexpr u32 kCellShape = 2;      // u16: shape number, 0x4000 mirror, 0x8000 flip
inline constexpr u32 kCellAttribute = 6;  // u16
inline constexpr u32 kShapeMirror = 0x4000;
inline constexpr u32 kShapeFlip = 0x8000;
inline constexpr u32 kShapeNumberMask = 0x3FFF;

inline constexpr i32 kNoSurface = static_cast<i32>(0x81000000u);

// The lower limit of a ground snap (game data).
inline constexpr guest_word<i32> ground_snap_limit{0x458EDC};

u32 map_cell(u32 level, i32 x, i32 y);
u32 map_cell_attribute(u32 level, i32 x, i32 y);
i32 tile_shape_height(u32 level, u32 cell_word, i32 x);
i32 map_surface_distance(u32 level, i32 x, i32 y);
i32 actor_ground_distance(u32 level, u32 actor);
u32 actor_snap_to_ground_offset(u32 actor, i32 offset);
u32 actor_snap_to_ground(u32 actor);
u32 actor_land_on_ground(u32 level, u32 actor);
void actor_integrate_x(u32 actor);
void actor_integrate_y(u32 actor);
