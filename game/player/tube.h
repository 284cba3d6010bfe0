// The player in tubes and held by the level: the game data of the tube moves and the words the
// tube, spin and hold states keep.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The angle the tube turn turns to, and the one kept across the spin and its end.
inline constexpr guest_word<i32> tube_turn_target{0x463AA8};
inline constexpr guest_word<i32> player_spin_angle{0x462E80};

#pragma pack(push, 1)
// Where the spin looks for an enclosed point: from the start offset in steps back to (0, 0).
struct tube_search_row {
  i32 start_x, start_y, step_x, step_y;
};
// One tube direction of the tube travel: its step and the pose the player shows.
struct tube_motion_row {
  i32 step_x, step_y, scale_x, scale_y, angle;
};
#pragma pack(pop)
static_assert(sizeof(tube_search_row) == 16);
static_assert(sizeof(tube_motion_row) == 20);

// By quadrant of the angle.
inline constexpr u32 tube_search_table = 0x458798;
inline constexpr u32 kTubeSearchRows = 4;
// By direction: 0 left, 1 right, 2 up, 3 down.
inline constexpr u32 tube_motion_table = 0x458910;
inline constexpr i32 kTubeDirections = 4;

// The tube travel's compiled switch: a case byte per map attribute 88-119 picks one of seven
// case words, guest code addresses of the cases.
inline constexpr u32 tube_case_bytes = 0x415AA8;
inline constexpr u32 tube_case_words = 0x415AEC;
inline constexpr u32 kTubeFirstAttribute = 88, kTubeLastAttribute = 119, kTubeCaseWords = 7;
inline constexpr u32 kTubeCaseLeave = 0x4158AD;
inline constexpr u32 kTubeCaseStraight = 0x415906;  // direction = attribute - 88
inline constexpr u32 kTubeCaseJunction = 0x41590E;  // default attribute - 92, the pad may choose
inline constexpr u32 kTubeCaseKeep = 0x415A0B;
inline constexpr u32 kTubeCaseLate = 0x415A13;   // direction = attribute - 116
inline constexpr u32 kTubeCaseMove = 0x415A28;   // player_tube_move
inline constexpr u32 kTubeCaseStore = 0x415AD1;  // player_tube_store

// Written by a level object: the direction the tube travel starts in.
inline constexpr guest_word<i32> player_tube_entry{0x4A283C};
// The holds' launch: no routine writes them, they keep the executable's values.
inline constexpr guest_word<i32> player_launch_vy{0x4A2800};
inline constexpr guest_word<i32> player_launch_rise{0x4A287C};  // forced-rise frames
inline constexpr guest_word<i32> player_launch_vx{0x4A2884};

// Entries into the tube travel's update past its choice of direction: the direction kept.
void player_tube_move(u32 a);
void player_tube_store(u32 a);
