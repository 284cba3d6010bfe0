// The display side of the platform layer: frame pacing, display modes, palette and the
// pause picture.
#pragma once

#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> frame_deadline{0x4517E8};  // 0: no frame paced yet
inline constexpr guest_word<u32> tick_count{0x4517E4};      // ticks of the 17 ms timer
inline constexpr guest_word<u32> display_mode{0x45103C};
// The palette set-up's drawing objects, released at shutdown.
inline constexpr guest_word<u32> main_window_dc{0x487F7C};
inline constexpr guest_word<u32> game_palette{0x455474};
inline constexpr guest_word<u32> video_memory_section{0x45547C};
inline constexpr guest_word<u32> video_memory_dc{0x47F0C8};
inline constexpr guest_word<u32> video_memory_bitmap_8{0x47F0C4};
inline constexpr guest_word<u32> video_memory_bitmap_555{0x4870D4};
inline constexpr guest_word<u32> video_memory_bitmap_565{0x487508};
inline constexpr guest_word<u32> dc_previous_bitmap{0x4870D0};
inline constexpr guest_word<u32> dc_previous_font{0x487A94};
inline constexpr guest_word<u32> video_memory_font{0x487AB8};

inline constexpr u32 kFramePeriodMs = 33;
inline constexpr i32 kCatchUpLimitMs = 333;  // this late or more: the schedule restarts
inline constexpr i32 kDrawLimitMs = 33;      // this late or more: the frame is not drawn

// The game's present of a finished frame (the host's Options menu calls it after each of its
// frames); a stand-in until its routine is built (game/platform/pending.cpp).
void app_present_frame();
inline constexpr u32 app_present_frame_address = 0x406C30;

// 1 when the frame should be drawn; waits (releasing the machine) while it is early.
u32 display_pace_frame();
u32 timer_get_ticks();

// Tests: makes the display layer refuse one known resolution code as the host would refuse
// an unknown one (0xFFFFFFFF: none).
void display_refuse_resolution(u32 code);

inline constexpr u32 saved_window_placement = 0x49FB60;
// resolution codes: the hexadecimal digits of width and height
inline constexpr u32 kResolution320 = 0x320240, kResolution640 = 0x640480;

// The display layer's entries to the host.
u32 display_query_format();
u32 display_create();
void display_destroy();
u32 display_set_resolution(u32 code, u32 depth_request);
// Display modes: 0 windowed, 1 full screen 640x480 with menu, 2 full screen 320x240.
u32 display_go_fullscreen(u32 code, u32 remove_menu, u32 depth_request);
// Fills the guest RECT with the client area of the current display mode.
void display_window_rect(u32 rect);
void display_set_mode(u32 mode);
void display_size_window(u32 client_width, u32 client_height);

// Palette set-up and frame hooks.
inline constexpr u32 palette_record = 0x455070;  // LOGPALETTE with 256 entries from 0x455074
inline constexpr u32 bitmap_info = 0x4870E0;     // BITMAPINFO: header and 256 colours from 0x487108
inline constexpr u32 kFrameRows = 240, kFrameRowBytes = 640, kVideoRowBytes = 2048;
void display_palette_setup();
void display_clear_frame();
void display_clear_frame_body();
void display_clear_unless_paused();
// Zeroes the frame's rows at the top of video memory.
void display_zero_frame();
void display_flush();
[[noreturn]] void display_obsolete_entry();

// The pause picture and the banners.
inline constexpr u32 kPauseCopyOffset = 0x78000;  // rows 240-479
void display_save_pause_picture();
void display_draw_banner();
void display_show_paused();
