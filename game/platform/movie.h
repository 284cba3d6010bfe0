// The game's movies: the game thread asks for one and waits on its done flag; the UI thread
// plays it through MCI as a child window of the main window and closes it at its end, on a
// key, on the game thread's stop request or when its time-out runs out.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> movie_window{0x451794};  // not 0 while a movie is open
inline constexpr guest_word<u32> movie_pending{0x451798};
inline constexpr guest_word<u32> movie_device{0x4626A8};
inline constexpr guest_word<u32> movie_done_flag{0x4626A4};
inline constexpr guest_word<u32> movie_paused{0x4626AC};
inline constexpr guest_word<i32> movie_timeout{0x4626B0};  // ms left; 0: no time-out running

// Texts of the game data.
inline constexpr u32 movie_device_type = 0x45179C;
inline constexpr u32 movie_error_format = 0x4517A8;
inline constexpr u32 movie_wait_text = 0x4517BC;

inline constexpr u32 kMsgPlayMovie = 0x659;
inline constexpr u32 kMsgCloseMovie = 0x65B;

u32 movie_request_play(u32 name, u32 done);
u32 movie_request_stop();
void movie_timeout_tick();
void movie_open_and_play(u32 name, u32 done);
void movie_close();
void movie_pause();
void movie_resume();
// The movie window over the current mode's client rectangle; movie_place_window only in the
// window mode and not during a switch.
void movie_move_window();
void movie_place_window();
void movie_realize_palette();
void movie_error_box(u32 error);
