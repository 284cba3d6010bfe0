// The player on walls, ceilings and the boxes of solid actors: the game data that gives the
// geometry of its corner moves, the compiled switches of the crawl entries, and the carrier
// helpers that the crawl states share.
#pragma once

#include "game/collision/placed_frame.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Tables of 16 rows indexed by the wall pose (8 x facing right + eighths of a turn).
inline constexpr u32 wall_entry_offsets = 0x457F68;  // {x, y}
inline constexpr u32 wall_exit_offsets = 0x457FE8;   // {x, y}
inline constexpr u32 state66_exit_offsets = 0x458368;
inline constexpr u32 state68_entry_modes = 0x457EE8;  // player_place_on_carrier modes
inline constexpr u32 state68_exit_modes = 0x457F28;
inline constexpr u32 state71_turn = 0x458068;
inline constexpr u32 state58_away_direction = 0x458758;  // 8-way pad code pointing forward
// State 70's steps by frame 0-4.
inline constexpr u32 state70_x_steps = 0x4586A8;
inline constexpr u32 state70_y_steps = 0x4586C0;

// The four-step corner states: {x row, y row} per pose into eight rows of five frame steps,
// and the pose each one ends in.
struct wall_corner_tables {
  u32 step_index, steps, turn;
};
inline constexpr wall_corner_tables state62_tables{0x458148, 0x4580A8, 0x4581C8};
inline constexpr wall_corner_tables state64_tables{0x4582A8, 0x458208, 0x458328};
inline constexpr wall_corner_tables state66_tables{0x458488, 0x4583E8, 0x458508};
inline constexpr wall_corner_tables state68_tables{0x4585E8, 0x458548, 0x458668};
inline constexpr u32 kWallStepRows = 8, kWallStepFrames = 5, kWallPoses = 16;

// A compiled switch: a case byte per index selects a word of the address table.
struct wall_switch {
  const char* name;
  u32 bytes, count, words, word_count;
};
inline constexpr wall_switch state61_snap_switch{"state61_snap_switch", 0x411218, 13, 0x411204, 5};
inline constexpr wall_switch state80_switch{"state80_switch", 0x411A24, 15, 0x411A00, 9};
// The guest code address the switch names for index i; a case byte past the address table
// is fatal.
u32 wall_switch_target(const wall_switch& sw, u32 i);

inline constexpr u32 player_carrier_format = 0x458B90;  // debug formats
inline constexpr u32 player_stub_format = 0x458BB8;

// Positions and heights from tables and boxes of the game data add with 32-bit wrap, as the
// game's own sums do.
inline i32 wall_add(i32 v, i32 d) { return static_cast<i32>(static_cast<u32>(v) + static_cast<u32>(d)); }

// The new pose n: facing from bit 3, the angle from the low three bits.
void player_set_wall_pose(u32 a, u32 n);

// The carrier's placed frame and the heights of its top at its left and right ends; 0 when
// there is no carrier or it has no frame. The first argument is not read.
u32 carrier_edge_heights(u32 carrier, placed_frame* frame, i32* left, i32* right);
void player_place_on_carrier(u32 a, i32 mode);
void player_mount_solid(u32 a, u32 flag_x, u32 flag_y);
u32 player_angle_from_pad(u32 a);
