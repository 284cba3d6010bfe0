// The tile attribute table, bounds-checked map cell lookups and the tile probes through which
// every actor collides with the level's tile map after moving.
#pragma once

#include <cstddef>

#include "runtime/guest_mem.h"
#include "runtime/types.h"

#pragma pack(push, 1)
struct tile_cell_record {
  u16 first;  // tile word of the first drawing pass
  u16 shape;  // bits 0-11 zero: full tile; 0x4000 mirror, 0x8000 flip
  u16 word4;
  u16 attribute;    // tile_attribute_number, 0-125
  u16 second;       // tile word of the second drawing pass
  u16 replacement;  // cell word written when a breakable tile is replaced
  u32 word12;
};
// One entry of the game's tile attribute table: a flag word and a handler per box edge.
struct tile_attribute_entry {
  u32 flags;  // bit 31 solid; bits 24-27 tile class; 16-19 quadrant mask
  u32 word1;
  u32 word2;
  u32 handler_left;  // tile handlers (actor, cell) -> blocked; 0 none
  u32 handler_right;
  u32 handler_top;
  u32 handler_bottom;
  u32 word7;
};
#pragma pack(pop)
static_assert(sizeof(tile_cell_record) == 16 && offsetof(tile_cell_record, shape) == 2 &&
              offsetof(tile_cell_record, attribute) == 6 && offsetof(tile_cell_record, replacement) == 10);
static_assert(sizeof(tile_attribute_entry) == 32 && offsetof(tile_attribute_entry, handler_left) == 12 &&
              offsetof(tile_attribute_entry, handler_bottom) == 24);

inline constexpr u32 kTileAttributes = 126;
inline constexpr u32 tile_attribute_table = 0x45B9A0;
inline constexpr u32 kShapeFullMask = 0xFFF;
inline constexpr u32 kTileClassShift = 24;

// The cell records that stand for everything outside the map.
inline constexpr u32 default_cell_left = 0x45AFC8;
inline constexpr u32 default_cell_right = 0x45AFD8;
inline constexpr u32 default_cell_above = 0x45AFE8;
inline constexpr u32 default_cell_below = 0x45AFF8;

// Probe result words, read by the player's movement and state code.
inline constexpr guest_word<u32> probe_blocked_points{0x4A01E0};
inline constexpr guest_word<u32> probe_hit{0x4A01E4};
inline constexpr guest_word<i32> probe_wall_y{0x4A01E8};
inline constexpr guest_word<u32> probe_points{0x4A01EC};
inline constexpr guest_word<u32> probe_top_free{0x4A01F0};

// The table entry of attribute n (n < kTileAttributes).
inline u32 tile_attribute_entry_at(u32 n) { return tile_attribute_table + 32 * n; }

u32 map_cell_checked(u32 map, u32 groups, i32 x, i32 y);
u32 tile_probe_horizontal(u32 level, u32 actor, u32 callback);
u32 tile_probe_vertical(u32 level, u32 actor, u32 callback);
u32 tile_probe_ahead(u32 level, u32 actor, u32 callback, i32 y_offset);
