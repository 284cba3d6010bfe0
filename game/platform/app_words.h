// The words of the game's Windows side that every part of the game reads: its instance, main
// window and menu, whether the game runs, the thread ids, the frame count, the help path, the
// word the player last typed and the close request.
// A leaf header: it includes nothing of game/ (the frame count is graphics/game_words.h's).
#pragma once

#include "graphics/game_words.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> app_instance{0x487F90};
inline constexpr guest_word<u32> main_window{0x4875A0};
inline constexpr guest_word<u32> main_menu{0x487F78};
inline constexpr guest_word<u32> game_active{0x487F88};  // 1 while the game runs unpaused
inline constexpr guest_word<u32> game_thread_id{0x48776C};
inline constexpr guest_word<u32> stream_thread_id{0x4879F0};
inline constexpr guest_array<char, 260> help_file_path{0x487DE0};
// The secret word just typed (fed by the window procedure, read by the title and the hub).
inline constexpr guest_word<u8> typed_word{0x455B38};  // 0-10, 11 for none
inline constexpr u8 kNoTypedWord = 11;
// Posts WM_CLOSE to the main window: the game then ends through its normal close path.
u32 app_request_close();
