// The game's Windows side, on top of every other part of the game: its entry (WinMain) on the
// UI thread and the message loop, the game thread's start, the window procedure, the menu
// commands, the auxiliary window, external programs and the typed-word detector. The words
// every part reads are in game/platform/app_words.h; shutdown is in game/app/shutdown.h.
#pragma once

#include "game/platform/app_words.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// --- words of the entry and the UI thread -------------------------------------------------
inline constexpr guest_word<u32> game_start_param{0x487FC0};  // the tail starts with 'J'
inline constexpr guest_word<u32> game_thread_handle{0x487A00};
inline constexpr guest_word<u32> stream_thread_handle{0x487F8C};
inline constexpr guest_word<u32> frame_timer_id{0x4626BC};
inline constexpr guest_word<u32> start_time{0x4875A4};
inline constexpr guest_word<u32> fps_display_enabled{0x487EE4};
inline constexpr guest_word<u32> aux_window_shown{0x487BC0};
inline constexpr guest_word<u32> aux_window{0x48750C};
inline constexpr guest_word<u32> desktop_values_changed{0x4626C0};
inline constexpr guest_word<u32> saved_screen_saver_active{0x454FE8};

// Texts of the game data.
// The help command's WinHelp keyword, also the value name the associated program is read by.
inline constexpr u32 help_keyword_text = 0x451778;
inline constexpr u32 aux_class_name = 0x454F9C;
// The desktop key below HKEY_CURRENT_USER whose two values the game replaces while it runs.
inline constexpr u32 desktop_key_path = 0x455058;
inline constexpr u32 desktop_value_name_1 = 0x45503C;
inline constexpr u32 desktop_value_name_2 = 0x455020;
inline constexpr u32 desktop_old_value_1 = 0x454FEC;  // 4 bytes each
inline constexpr u32 desktop_old_value_2 = 0x454FF0;
inline constexpr u32 desktop_new_value = 0x454FF4;
inline constexpr guest_word<u32> desktop_value_length{0x454FFC};

// Private messages of the main window.
inline constexpr u32 kMsgHideCursor = 0x658;
inline constexpr u32 kMsgFullScreen = 0x65A;

// --- routines -----------------------------------------------------------------------------
// WinMain: runs the start-up order and the message loop; returns only when another instance
// was found (the loop's end shuts the process down).
u32 app_main(u32 instance, u32 previous, u32 command_tail, u32 show_command);
// One pass of the message loop; 0 once WM_QUIT arrived. `message` is a guest MSG.
u32 app_message_step(u32 message);

// The game thread's start routine.
u32 app_game_thread(u32 param);

// The window procedure.
u32 app_window_proc(u32 window, u32 message, u32 wparam, u32 lparam);
inline constexpr guest_word<u32> app_active_state{0x454FBC};  // wParam of the last WM_ACTIVATEAPP
// The window procedure's jump tables for 0x101..0x106 and the private messages 0x658..0x65B.
inline constexpr u32 window_proc_key_table = 0x404200;
inline constexpr u32 window_proc_private_table = 0x404218;
// The menu commands, through the game's command table of 25 entries for ids 40001..40025.
inline constexpr u32 menu_command_table = 0x403528;
u32 app_menu_command(u32 window, u32 message, u32 wparam, u32 lparam);
// Leaves the running game for the title when it may be left (F2 and its menu command).
void app_return_to_title();
// The typed-word detector: the last 64 typed characters and the word they just completed.
inline constexpr u32 typed_history = 0x47EF30;
inline constexpr u32 typed_word_table = 0x455B40;
void typed_word_feed(u32 character);
// External programs: a fixed command line and the program associated with a document class.
void app_launch_program();
u32 app_launch_associated(u32 check_only);
// The auxiliary window.
inline constexpr guest_word<u32> aux_window_dc{0x487510};
void aux_window_create();
// Destroys the auxiliary window (at shutdown, when it is shown).
void aux_window_destroy();
u32 app_aux_window_proc(u32 window, u32 message, u32 wparam, u32 lparam);
