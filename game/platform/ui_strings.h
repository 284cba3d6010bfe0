// The game's UI texts and its debug output: the string-table texts gathered into one pool at
// start-up, each reached through a pointer word, and the debug print that goes to the
// debugger output while the debug switch is on.
#pragma once

#include <initializer_list>

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 ui_string_pool = 0x488010;
inline constexpr u32 kUiStringPoolBytes = 8192;
inline constexpr guest_word<u32> ui_pool_cursor{0x487FD8};
inline constexpr guest_word<u32> ui_pool_room{0x487FDC};
inline constexpr guest_word<u32> debug_print_enabled{0x4879F4};

// UI string buffers of the entry.
inline constexpr u32 ui_main_title = 0x487C60;          // string 1, 128 bytes
inline constexpr u32 ui_main_class_name = 0x487CE0;     // string 2, 128 bytes
inline constexpr u32 ui_timer_failure = 0x487B40;       // string 6
inline constexpr u32 ui_graphics_failure = 0x487BD0;    // string 17
inline constexpr u32 ui_out_of_memory = 0x487D60;       // string 19
inline constexpr u32 ui_file_error = 0x487A10;          // string 36
inline constexpr u32 ui_associated_failure = 0x487970;  // string 38
inline constexpr u32 ui_program_failure = 0x487520;     // string 39

// Pointer words of the two confirmation texts (quit, return to the title).
inline constexpr guest_word<u32> ui_text_quit{0x48A014};
inline constexpr guest_word<u32> ui_text_restart{0x487FE8};

// The pointer word that holds the pool address of UI string `id`, 0 for a string not pooled.
u32 ui_string_word(u32 id);
// Guest address of string `id` loaded into the pool.
u32 app_load_pool_string(u32 id);
// Loads the 18 pool texts and sets their pointer words.
void app_load_ui_strings();
// The game's debug verbosity (read only).
inline constexpr guest_word<u32> debug_level{0x455C54};

// Formats `format` (a guest text) with 32-bit arguments and sends it to the debugger output
// while the debug switch is on; cut to 259 characters.
void app_debug_printf(u32 format, std::initializer_list<u32> args = {});
// The game's empty diagnostic routine.
template <class... A>
inline void app_debug_stub(A...) {}

// Formats with the game's wvsprintfA into `out`, never more than `capacity` bytes with the
// terminator (the formatter itself writes up to 1,024). `args` is the guest address of the
// argument words. Returns the characters kept.
u32 app_format_bounded(u32 out, u32 capacity, u32 format, u32 args);
// The arguments as consecutive guest words in the calling thread's scratch, with one spare
// word after them, for app_format_bounded; the caller releases the scratch.
u32 app_scratch_words(std::initializer_list<u32> args);
