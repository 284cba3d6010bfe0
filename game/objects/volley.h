// The arc volley: an owner's script lashes a chain of eleven pieces toward the player along one
// of four curves and pulls it back, one volley in the whole game at a time.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kVolleyTrailPieces = 10;
inline constexpr i32 kVolleyPieceType = 228;
inline constexpr i32 kVolleyLeadAnim = 12, kVolleyTrailAnim = 13;
inline constexpr i32 kVolleyOutwardSteps = 7;
// The second speed that selects the vertical form of the curves (100 px).
inline constexpr i32 kVolleyVerticalForm = 0x640000;

// The volley's state in the game's words.
inline constexpr guest_word<i32> volley_state{0x45C990};  // 0 start, 1 out, 2 back, 3 and 4 ending
inline constexpr guest_word<i32> volley_step{0x45C994};   // t, not reset at the start
inline constexpr guest_word<i32> volley_mode{0x45C998};   // curve 1-4
inline constexpr guest_word<i32> volley_speed_x{0x45C99C};
inline constexpr guest_word<i32> volley_speed_second{0x45C9A0};
// Game data: whole pixels per mode, entries 1-4 used.
inline constexpr guest_array<i32, 5> volley_speed_x_table{0x45C9A8};
inline constexpr guest_array<i32, 5> volley_speed_second_table{0x45C9C0};
inline constexpr guest_word<i32> volley_cycle_mode{0x45C9D4};
inline constexpr guest_word<i32> volley_count{0x45C9D8};
inline constexpr guest_array<u32, kVolleyTrailPieces> volley_trail{0x4644E8};
inline constexpr guest_word<u32> volley_owner{0x464510};
inline constexpr guest_word<u32> volley_lead{0x464518};

inline constexpr u32 kArcPieceContactEntry = 0x437B20;

u32 arc_volley_step(u32 owner);
void arc_volley_pick_mode(u32 owner);
i32 arc_curve_height(i32 d);
void arc_volley_lead_step(u32 lead);
void arc_volley_trail_step(u32 piece);
void arc_piece_contact(u32 piece, u32 contact);
