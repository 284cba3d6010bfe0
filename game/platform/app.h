// The game's Windows side: its entry (WinMain) on the UI thread, the game thread and the
// pause handshake, and the routines of the platform layer they call.
#pragma once

#include "graphics/game_words.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The platform layer's error boxes, UI strings, movies and shutdown, which the entry uses.
#include "game/platform/error_box.h"
#include "game/platform/movie.h"
#include "game/platform/shutdown.h"
#include "game/platform/ui_strings.h"

// --- words of the entry and the UI thread -------------------------------------------------
inline constexpr guest_word<u32> app_instance{0x487F90};
inline constexpr guest_word<u32> main_window{0x4875A0};
inline constexpr guest_word<u32> main_menu{0x487F78};
inline constexpr guest_word<u32> game_active{0x487F88};       // 1 while the game runs unpaused
inline constexpr guest_word<u32> game_start_param{0x487FC0};  // the tail starts with 'J'
inline constexpr guest_word<u32> game_thread_handle{0x487A00};
inline constexpr guest_word<u32> game_thread_id{0x48776C};
inline constexpr guest_word<u32> stream_thread_handle{0x487F8C};
inline constexpr guest_word<u32> stream_thread_id{0x4879F0};
inline constexpr guest_word<u32> frame_timer_id{0x4626BC};
inline constexpr guest_word<u32> start_time{0x4875A4};
inline constexpr guest_word<u32> fps_display_enabled{0x487EE4};
inline constexpr guest_word<u32> aux_window_shown{0x487BC0};
inline constexpr guest_word<u32> aux_window{0x48750C};
inline constexpr guest_array<char, 260> help_file_path{0x487DE0};
inline constexpr guest_word<u32> desktop_values_changed{0x4626C0};
inline constexpr guest_word<u32> saved_screen_saver_active{0x454FE8};
inline constexpr guest_word<u32> joystick_present{0x454FC4};
inline constexpr guest_word<u32> joystick_half_range_x{0x487BC4};
inline constexpr guest_word<u32> joystick_half_range_y{0x487BC8};
inline constexpr guest_word<u32> joystick_dead_zone_x{0x487C58};
inline constexpr guest_word<u32> joystick_dead_zone_y{0x487C54};
// Sets the four words above from the joystick's capabilities (a guest JOYCAPSA).
void app_set_joystick_ranges(u32 caps);

// Texts of the game data.
inline constexpr u32 aux_class_name = 0x454F9C;
// The desktop key below HKEY_CURRENT_USER whose two values the game replaces while it runs.
inline constexpr u32 desktop_key_path = 0x455058;
inline constexpr u32 desktop_value_name_1 = 0x45503C;
inline constexpr u32 desktop_value_name_2 = 0x455020;
inline constexpr u32 desktop_old_value_1 = 0x454FEC;  // 4 bytes each
inline constexpr u32 desktop_old_value_2 = 0x454FF0;
inline constexpr u32 desktop_new_value = 0x454FF4;
inline constexpr guest_word<u32> desktop_value_length{0x454FFC};

// UI string buffers of the entry.
inline constexpr u32 ui_main_title = 0x487C60;        // string 1, 128 bytes
inline constexpr u32 ui_main_class_name = 0x487CE0;   // string 2, 128 bytes
inline constexpr u32 ui_timer_failure = 0x487B40;     // string 6
inline constexpr u32 ui_graphics_failure = 0x487BD0;  // string 17
inline constexpr u32 ui_out_of_memory = 0x487D60;     // string 19
inline constexpr u32 ui_file_error = 0x487A10;        // string 36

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
// UI thread: stop the game at its next frame end (or pause the movie), and let it go on.
void app_pause_game();
void app_resume_game();

// Routines of the platform layer that this round does not build yet (named stand-ins).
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
inline constexpr guest_word<u8> typed_word{0x455B38};  // 0-10, 11 for none
inline constexpr u8 kNoTypedWord = 11;
void typed_word_feed(u32 character);
// External programs: a fixed command line and the program associated with a document class.
void app_launch_program();
u32 app_launch_associated(u32 check_only);
// The auxiliary window.
inline constexpr guest_word<u32> aux_window_dc{0x487510};
void aux_window_create();
// The settings sheet and the information dialogs (named stand-ins).
u32 settings_sheet_run(u32 start_page);
inline constexpr u32 kAboutDialogProc = 0x403590;
inline constexpr u32 kPictureDialogProc = 0x4036F0;
u32 app_aux_window_proc(u32 window, u32 message, u32 wparam, u32 lparam);
