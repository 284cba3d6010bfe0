// The bounce tiles, which throw the player off a wall, floor or ceiling and make the tile
// crumble; the debugging tile; and the ground-ahead test of the walking enemies.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Game data: 4 rows of {x speed, y speed, bump} for the floor and ceiling tiles, and for walls.
inline constexpr u32 bounce_table_vertical = 0x45B008;
inline constexpr u32 bounce_table_horizontal = 0x45B038;
inline constexpr u32 kBounceRows = 4;
// The crumbling-tile actor each edge spawned last: left, right, top, bottom.
inline constexpr guest_array<u32, 4> crumble_slots{0x4A23D0};
inline constexpr u32 kCrumbleType = 284;
inline constexpr guest_word<u32> ground_ahead_hit{0x463FE0};
inline constexpr guest_word<i32> ground_ahead_factor{0x45B150};  // game data

#pragma pack(push, 1)
struct bounce_row {
  i32 x_speed, y_speed, bump;
};
#pragma pack(pop)
static_assert(sizeof(bounce_row) == 12);

u32 tile_bounce_left_edge(u32 actor, u32 cell);
u32 tile_bounce_right_edge(u32 actor, u32 cell);
u32 tile_bounce_top_edge(u32 actor, u32 cell);
u32 tile_bounce_bottom_edge(u32 actor, u32 cell);
u32 tile_debug_cell(u32 actor, u32 cell);
u32 ground_ahead_callback(u32 actor, u32 cell);
// Probes the actor's leading edge as if one frame's motion ended at (x, y); the answer is in
// ground_ahead_hit.
void tile_probe_solid_at(u32 actor, i32 x, i32 y);
u32 tile_ground_ahead(u32 actor);
