// The game screen: the one desktop window that shows the emulated window's framebuffer,
// letterboxed and scaled, and turns desktop input into injected guest input.
//
// The screen belongs to the thread that opened or adopted its window (the video thread); its
// pump and presenter do nothing on any other thread, which only marks the frame changed.
#pragma once

#include <cstddef>

#include "platform/screen.h"
#include "runtime/input.h"  // hle_screen_key_hook, tov_input_key_filter
#include "runtime/types.h"

// 0, or 0xFFFFFFFF after a "[screen]" line.
u32 hle_screen_open(const char* title, int fullscreen, int headless);
void hle_screen_close();
// The pump hook: cursor, desktop events, present.
void hle_screen_pump();
// Adopts a window made by a device presenter (null: none) and keeps only input and display duties.
void hle_screen_device_window(void* window);

int tov_video_display_count();
// Display mode 0 window, 1 borderless fullscreen, 2 exclusive fullscreen; 0, or -1 with
// "Display change failed: ..." in the buffer.
int tov_video_display(int mode, char* message, size_t size);
// The desktop size of the display showing the window; 320 x 240 and 0 without a window; -1 on
// an SDL error.
int tov_video_desktop(int* width, int* height);
// The desktop size of display 0 (of the window's display when there is one): 1, or 0.
int hle_screen_desktop(int* width, int* height);
void hle_screen_fullscreen(int flag);
int hle_screen_scale(const char* mode);
int hle_screen_bars(int flag);
const char* hle_screen_settings(int* bars, int* fullscreen);
void hle_screen_title(const char* title);
void hle_screen_menu(const tov_screen_menu_item* items, int count, void (*chosen)(u32 command));
int hle_screen_menu_open();

// --- hook points (all empty unless installed) ---------------------------------------------
extern int (*tov_input_pointer_filter)(int x, int y, int button);  // 1 down, 0 up, -1 move
extern int (*hle_screen_cursor_hook)();
extern void (*hle_screen_frame_hook)(const void* pixels, int width, int height, int pitch, int bpp);
extern tov_screen_overlay_fn hle_screen_overlay_hook;
extern tov_screen_compose_fn hle_screen_compose_hook;
// Mode name, bars, fullscreen, and the display mode when told by tov_video_display (else -1).
extern void (*hle_screen_settings_hook)(const char* mode, int bars, int fullscreen, int display);

// The saved preferences of the host front end: their valid flag and display mode (null: none).
extern u32* g_screen_prefs_valid;
extern u32* g_screen_prefs_display;

// --- state read by tests --------------------------------------------------------------------
struct hle_screen_state {
  int open, headless, fullscreen, mode, bars;
  tov_screen_rect dst;
  int src_w, src_h;
  i64 shown_seq;
  u64 presents;  // counted presents (the frame hook's calls)
};
hle_screen_state hle_screen_state_get();
// The presenter's clock in milliseconds (the SDL tick count unless a test sets one).
void hle_screen_set_clock(u64 (*ms)());
