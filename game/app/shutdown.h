// How the game ends: the quit and return-to-title confirmations, stopping the game and
// sound-stream threads, and the orderly shutdown that releases everything and exits.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Texts of the game data sent while a stopped thread is being waited for.
inline constexpr u32 stop_text_stream_thread = 0x454F78;
inline constexpr u32 stop_text_game_thread = 0x454F54;
inline constexpr guest_word<u32> desktop_key{0x4626B8};  // the key handle while restoring

// A thread asked to end is waited for this long before shutdown goes on without it.
inline constexpr u32 kThreadStopWaitMs = 2000;

u32 app_confirm_quit();
u32 app_confirm_restart();
void app_stop_threads();
[[noreturn]] void app_shutdown();
