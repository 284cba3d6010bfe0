// The display side of the platform layer: frame pacing, display modes, palette and the
// pause picture.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> frame_deadline{0x4517E8};  // 0: no frame paced yet
inline constexpr guest_word<u32> tick_count{0x4517E4};      // ticks of the 17 ms timer
inline constexpr guest_word<u32> display_mode{0x45103C};
inline constexpr guest_word<u32> display_switching{0x451040};
inline constexpr guest_word<u32> video_memory_base{0x487F70};  // first 240 rows: the frame
inline constexpr guest_word<u32> banner_on_screen{0x4A295C};
// The palette set-up's drawing objects, released at shutdown.
inline constexpr guest_word<u32> main_window_dc{0x487F7C};
inline constexpr guest_word<u32> game_palette{0x455474};
inline constexpr guest_word<u32> display_pixel_format{0x454FC8};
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

// 1 when the frame should be drawn; waits (releasing the machine) while it is early.
u32 display_pace_frame();
u32 timer_get_ticks();

// Host graphics hooks. (Local stand-ins until the graphics hooks land: no picture is
// GPU-owned, so the host never performs a routine itself.)
u32 tov_graphics_native_operation(u32 routine_entry);
void tov_graphics_cpu_access();

// Not built yet (named stand-ins).
u32 display_create();
void display_palette_setup();
void display_set_mode(u32 mode);
// Fills the guest RECT with the client area of the current display mode.
void display_window_rect(u32 rect);
void display_destroy();
void display_size_window(u32 client_width, u32 client_height);
void display_flush();
void display_show_paused();
