// Stand-in guest addresses of game routines that must be reachable by address (window and
// timer procedures handed to Windows, thread start routines) but whose true entry address is
// not known. They lie in [0x0F000000, 0x10000000): above any part of the game image and below
// the window where guest memory is placed, so no guest code or data can ever sit there.
// Each is a stand-in; giving a routine its true address is a one-line change here, and no
// other file spells these numbers. Routines whose true address is known are registered at it
// beside their function instead.
#pragma once

#include "runtime/types.h"

namespace routine_address {

inline constexpr u32 kStandInBase = 0x0F000000;
inline constexpr u32 kStandInEnd = 0x10000000;

// The n-th stand-in address (16 bytes apart, like entry points of real code).
constexpr u32 stand_in(u32 n) { return kStandInBase + 16 * n; }
constexpr bool is_stand_in(u32 va) { return va >= kStandInBase && va < kStandInEnd; }

inline constexpr u32 app_window_proc = stand_in(1);      // stand-in
inline constexpr u32 app_aux_window_proc = stand_in(2);  // stand-in
inline constexpr u32 app_game_thread = stand_in(3);      // stand-in
inline constexpr u32 stream_thread = stand_in(4);        // stand-in
inline constexpr u32 timer_tick = stand_in(5);           // stand-in
// The pad readers, reached through the game's reader table.
inline constexpr u32 pad_reader_controls = stand_in(6);  // stand-in
inline constexpr u32 pad_reader_external = stand_in(7);  // stand-in
// The eight readers that answer 0: pad_reader_idle(1) .. pad_reader_idle(8).
constexpr u32 pad_reader_idle(u32 n) { return stand_in(7 + n); }  // stand-ins

// The game flow's completion callback of a whole-member read.
inline constexpr u32 chunk_read_done = stand_in(400);  // stand-in

// The parallax actor types' notify and per-frame handlers, and the empty handler beside them.
inline constexpr u32 sprite_set_cache_use = stand_in(1200);   // stand-in
inline constexpr u32 parallax_layer_update = stand_in(1201);  // stand-in
inline constexpr u32 parallax_noop_handler = stand_in(1202);  // stand-in

}  // namespace routine_address
