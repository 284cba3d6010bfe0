// The desktop window that shows the game's window framebuffer: an SDL window with a 2D
// renderer, its scaling modes, the host cursor, desktop events and the popup menu.
//
// Only the video thread calls the functions that touch SDL (the window emulation's screen
// makes sure of it); the geometry functions are pure.
#pragma once

#include <cstddef>

#include "platform/types.h"

// --- scaling modes and geometry (pure) ------------------------------------------------------
enum tov_screen_mode : int {
  TOV_SCREEN_SHARP = 0,
  TOV_SCREEN_SMOOTH = 1,
  TOV_SCREEN_CRT = 2,
  TOV_SCREEN_NEAREST = 3,
  TOV_SCREEN_INTEGER = 4,
  TOV_SCREEN_MODES = 5,
};
inline constexpr const char* k_modes[TOV_SCREEN_MODES] = {"sharp", "smooth", "crt", "nearest", "integer"};

struct tov_screen_rect {
  int x, y, w, h;
};

// The picture rectangle of a w x h frame in a W x H output: the aspect fit, or in "integer"
// the largest whole multiple (at least 1); centred, divisions toward zero.
tov_screen_rect tov_screen_letterbox(int mode, int out_w, int out_h, int w, int h);
// The factor of the nearest pre-scale of "sharp" and "crt": m = min(dst.w / tw, dst.h / th)
// when it is at least 1 and m x tw by m x th differs from dst; else 0 (no pre-scale).
int tov_screen_prescale(int mode, tov_screen_rect dst, int tw, int th);
// The rows of the "crt" scanline for source row i: [y0, y1) relative to dst.y; none (false)
// when dst.h is below 2 x h.
bool tov_screen_scanline(int i, int dst_h, int h, int* y0, int* y1);
// The window size that fits w:h into the current window size (keeps the height when the
// window is relatively wider, else the width), at least 1 x 1.
void tov_screen_fit_window(int win_w, int win_h, int w, int h, int* out_w, int* out_h);
// Window-pixel point to game pixel: scaled by output / window size, then through dst into a
// src_w x src_h frame, clamped; an empty dst passes the point unchanged.
void tov_screen_map_point(int x, int y, int win_w, int win_h, int out_w, int out_h, tov_screen_rect dst,
                          int src_w, int src_h, int* gx, int* gy);
// SDL scancode to Windows virtual key and set-1 scan code (0, 0 for keys the game has no use for).
void tov_desktop_key_code(int scancode, u32* vk, u32* scan);

// --- SDL application window -----------------------------------------------------------------
// Sets the window-class hints and starts SDL video; 0 on success (message readable through
// tov_screen_sdl_error).
int tov_app_video_init();
// An SDL window that carries the application icon; null on failure.
void* tov_app_window(const char* title, int x, int y, int width, int height, u32 sdl_flags);
// The application icon: a 128 x 128 top-down 32-bit BMP with bit masks.
const u8* tov_app_icon_bmp(size_t* size);

const char* tov_screen_sdl_error();
u64 tov_screen_ticks_ms();

// --- the screen's SDL side ------------------------------------------------------------------
// Opens the window (centred, 1280 x 960, resizable, high-DPI, desktop fullscreen on request) and
// a vsync renderer with a software fallback. 0, or -1 after a "[screen]" line.
int tov_screen_sdl_open(const char* title, int fullscreen);
// Drops textures, renderer and (own) window; quits SDL video when asked.
void tov_screen_sdl_close(int quit_video);
// Drops the own window and renderer and takes a device's window (null: none).
void tov_screen_sdl_adopt(void* window);
int tov_screen_sdl_has_window();
int tov_screen_sdl_has_renderer();
int tov_screen_sdl_external();
const char* tov_screen_sdl_driver();
const char* tov_screen_sdl_renderer_name();
void tov_screen_sdl_window_size(int* w, int* h);
void tov_screen_sdl_output_size(int* w, int* h);
void tov_screen_sdl_set_window_size(int w, int h);  // and centre it
void tov_screen_sdl_set_title(const char* title);
// flags: 0 window, else SDL_WINDOW_FULLSCREEN_DESKTOP (1) or SDL_WINDOW_FULLSCREEN (2). 0, or -1
// with the SDL error readable through tov_screen_sdl_error.
int tov_screen_sdl_set_display(int mode);
// The desktop size of the display showing the window (or display 0 without one); 0 or -1.
int tov_screen_sdl_desktop(int* w, int* h, int use_window);
int tov_screen_sdl_video_ready();
int tov_screen_sdl_display_count();
// The pointer's position in window pixels.
void tov_screen_sdl_pointer(int* x, int* y);
void tov_screen_sdl_warp(int x, int y);
// Host cursor: hidden, the system arrow, or a 32 x 32 image from AND and XOR masks (32 rows of
// 4 bytes, most significant bit leftmost); the image form returns 0 when SDL refused it.
// SDL's cursor bits from Windows masks: data = NOT (AND XOR XOR), mask = NOT AND (AND 0/XOR 0
// black, 0/1 white, 1/0 transparent, 1/1 inverted).
void tov_screen_cursor_bits(const u8* and_mask, const u8* xor_mask, u8 data[128], u8 mask[128]);
void tov_screen_sdl_cursor_hidden();
void tov_screen_sdl_cursor_system();
int tov_screen_sdl_cursor_image(const u8* and_mask, const u8* xor_mask, int hot_x, int hot_y);

// The optional 16-bit picture processing of the presenter.
using tov_screen_overlay_fn = int (*)(const void* pixels, int pitch, int w, int h, u32* overlay, int* x,
                                      int* y, int* width, int* height);
using tov_screen_compose_fn = int (*)(const void* pixels, int pitch, int w, int h, u32* picture);

struct tov_screen_picture {
  const void* pixels;
  int w, h, pitch, bpp;
  int mode, bars;
  tov_screen_overlay_fn overlay;
  tov_screen_compose_fn compose;
};
// Uploads, letterboxes, scales, draws bars, overlay, scanlines and the popup menu, and presents.
// The picture rectangle is stored in *dst. Failures are fatal.
void tov_screen_sdl_present(const tov_screen_picture& p, tov_screen_rect* dst);
// Arms a copy of the next presented output (w x h 32-bit ARGB words) taken just before it is
// presented (the back buffer is undefined afterwards); the result is SDL_RenderReadPixels's.
void tov_screen_sdl_capture_next(u32* out, int w, int h);
int tov_screen_sdl_capture_result();

// --- desktop events -------------------------------------------------------------------------
enum tov_screen_event_kind : int {
  TOV_SCREEN_EV_QUIT = 1,
  TOV_SCREEN_EV_RESIZED,
  TOV_SCREEN_EV_EXPOSED,
  TOV_SCREEN_EV_MOTION,
  TOV_SCREEN_EV_BUTTON,
  TOV_SCREEN_EV_KEY,
  TOV_SCREEN_EV_TEXT,
  TOV_SCREEN_EV_OTHER,
};
enum tov_screen_button : int { TOV_SCREEN_LEFT = 1, TOV_SCREEN_MIDDLE = 2, TOV_SCREEN_RIGHT = 3 };

struct tov_screen_event {
  int kind;
  int x, y;      // window pixels (motion, button)
  int button;    // tov_screen_button or another SDL button number
  int down;      // button or key
  int scancode;  // SDL scancode
  int alt;       // an Alt key is held
};
// The next pending event; 0 when the queue is empty.
int tov_screen_sdl_poll(tov_screen_event* ev);

// --- popup menu -----------------------------------------------------------------------------
struct tov_screen_menu_item {
  const char* text;      // UTF-8; null: a separator
  const char* shortcut;  // right-hand text, optional
  u32 command;           // non-zero: choosable
  u32 checked;
  const tov_screen_menu_item* submenu;
  i32 submenu_count;
};
static_assert(sizeof(void*) != 8 || sizeof(tov_screen_menu_item) == 40);

struct tov_screen_menu_level {
  const tov_screen_menu_item* items;
  int count;
  int x, y, w, h;  // renderer output pixels
  int selected;    // -1 none
};
inline constexpr int kScreenMenuLevels = 4;

// Opens the menu at the window point (x, y); 0 when nothing opened.
int tov_screen_menu_open(const tov_screen_menu_item* items, int count, int x, int y, void (*chosen)(u32));
void tov_screen_menu_close();
int tov_screen_menu_depth();
const tov_screen_menu_level* tov_screen_menu_level_at(int level);
// Handles one event while the menu is open.
void tov_screen_menu_event(const tov_screen_event& ev);
// A button-up right after a menu-closing click is swallowed; 1 when this one was.
int tov_screen_menu_swallow_up();
void tov_screen_menu_draw();
void tov_screen_menu_shutdown();
