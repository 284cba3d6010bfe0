/*
 * Drives one window from two entry points: the pump hook, which updates the cursor, drains desktop
 * events and presents, and the window hook, which presents alone. A frame goes from the window's
 * framebuffer through a rate limit to the frame hook and then to the SDL renderer. Input goes the
 * other way: an open menu takes it first, then the filters, and what is left is mapped to game
 * pixels and injected. Both directions share the source size and destination rectangle, so pointer
 * mapping depends on what was last presented. Opening or adopting a window must come before
 * pumping, on the same thread.
 */
#include "hle/screen/screen.h"

#include <cstdio>
#include <cstring>

#include "hle/gdi32/gdi.h"
#include "hle/user32/user32.h"
#include "runtime/hle.h"
#include "runtime/kernel32_thread.h"  // hle_exit
#include "runtime/reset.h"
#include "runtime/win32_constants.h"

int (*tov_input_pointer_filter)(int x, int y, int button) = nullptr;
int (*hle_screen_cursor_hook)() = nullptr;
void (*hle_screen_frame_hook)(const void* pixels, int width, int height, int pitch, int bpp) = nullptr;
tov_screen_overlay_fn hle_screen_overlay_hook = nullptr;
tov_screen_compose_fn hle_screen_compose_hook = nullptr;
void (*hle_screen_settings_hook)(const char* mode, int bars, int fullscreen, int display) = nullptr;
u32* g_screen_prefs_valid = nullptr;
u32* g_screen_prefs_display = nullptr;

namespace {

// The video thread is told apart by the address of a thread-local cell.
thread_local char t_thread_cell;
// Null means no owner, so on_video_thread is then false for every caller. The thread checks
// therefore also ask have_window, which lets windowless presenting run on any thread.
const void* g_video_thread = nullptr;

int g_open = 0;
int g_headless = 0;
int g_fullscreen = 0;
int g_initial_window_sized = 0;
int g_mode = TOV_SCREEN_SHARP;
int g_bars = 1;
tov_screen_rect g_dst{0, 0, 0, 0};
int g_src_w = 0, g_src_h = 0;
i64 g_shown_seq = -1;
u64 g_last_present = 0;
u64 g_presents = 0;
u64 (*g_clock)() = tov_screen_ticks_ms;

struct cursor_memory {
  u32 was_handle = 0;
  // -1 matches no state, so the next cursor_line always records and logs.
  int shown = -1;  // what the host shows: 0 hidden, 1 system arrow, 2 the game's image
} g_cur;

bool on_video_thread() { return g_video_thread == &t_thread_cell; }

bool have_window() { return tov_screen_sdl_has_window() != 0; }

// Callers may dereference g_screen_prefs_display only after this returns true, since both pointers
// can be null.
bool prefs_valid() { return g_screen_prefs_valid && g_screen_prefs_display && *g_screen_prefs_valid != 0; }

void tell_settings(int display) {
  if (hle_screen_settings_hook) hle_screen_settings_hook(k_modes[g_mode], g_bars, g_fullscreen, display);
}

// A sequence number is a u32 widened to i64, so it can never equal -1, and present skips its rate
// limit once.
void force_present() { g_shown_seq = -1; }

// Reached from both the pump and the window hook, so one frame may be offered many times; the
// sequence number and the clock decide whether it is drawn.
void present() {
  if (have_window() && !on_video_thread()) return;
  void* px = nullptr;
  int w = 0, h = 0, pitch = 0, bpp = 0;
  u32 seq = 0;
  if (!hle_gdi_window_frame(&px, &w, &h, &pitch, &bpp, &seq)) return;
  // The fit to the first frame's size runs once per open and never on an adopted window. The flag
  // is set even in fullscreen, so leaving fullscreen later does not trigger a resize here.
  if (have_window() && !tov_screen_sdl_external() && !g_initial_window_sized) {
    g_initial_window_sized = 1;
    int ww = 0, wh = 0, fw = 0, fh = 0;
    tov_screen_sdl_window_size(&ww, &wh);
    tov_screen_fit_window(ww, wh, w, h, &fw, &fh);
    if (!g_fullscreen && (fw != ww || fh != wh)) tov_screen_sdl_set_window_size(fw, fh);
  }
  // Stored before the rate limit, so pointer mapping follows a new frame size even when this frame
  // is not drawn.
  g_src_w = w;
  g_src_h = h;
  const u64 now = g_clock();
  const u64 since = now - g_last_present;
  const bool repeat = static_cast<i64>(seq) == g_shown_seq;
  // A new frame needs 15 ms since the last present and an unchanged one 250 ms. A new frame
  // arriving after 14 ms is dropped without being recorded, so a later call still sees it as new
  // and can draw it.
  if (g_shown_seq != -1 && (repeat ? since <= 249 : since <= 14)) return;
  g_last_present = now;
  g_shown_seq = seq;
  ++g_presents;
  // Runs ahead of the renderer check, so frames are counted and handed out even when nothing can
  // be drawn.
  if (hle_screen_frame_hook) hle_screen_frame_hook(px, w, h, pitch, bpp);
  if (!tov_screen_sdl_has_renderer()) return;
  const tov_screen_picture p{
      px, w, h, pitch, bpp, g_mode, g_bars, hle_screen_overlay_hook, hle_screen_compose_hook};
  tov_screen_sdl_present(p, &g_dst);
}

// The point in window pixels as game pixels.
void map_pointer(int x, int y, int* gx, int* gy) {
  // Before any frame has arrived the size is 0, and the default keeps the divisions here valid.
  const int sw = g_src_w > 0 ? g_src_w : 320, sh = g_src_h > 0 ? g_src_h : 240;
  int ww = 0, wh = 0;
  tov_screen_sdl_window_size(&ww, &wh);
  if (tov_screen_sdl_external()) {
    // The device letterboxes in window coordinates.
    tov_screen_rect d{0, 0, ww, wh};
    if (ww > 0 && wh > 0) {
      // Cross-multiplying compares the aspect ratios without fractions, in 64 bits to avoid
      // overflow. An 800 x 480 window with a 320 x 240 source gives 192000 > 153600, so the
      // picture is 640 wide with x = 80, leaving bars at the sides.
      if (static_cast<i64>(ww) * sh > static_cast<i64>(wh) * sw) {
        d.w = static_cast<int>(static_cast<i64>(wh) * sw / sh);
        d.x = (ww - d.w) >> 1;
      } else {
        d.h = static_cast<int>(static_cast<i64>(ww) * sh / sw);
        d.y = (wh - d.h) >> 1;
      }
    }
    tov_screen_map_point(x, y, 0, 0, 0, 0, d, sw, sh, gx, gy);
    return;
  }
  int ow = 0, oh = 0;
  tov_screen_sdl_output_size(&ow, &oh);
  tov_screen_map_point(x, y, ww, wh, ow, oh, g_dst, sw, sh, gx, gy);
}

// The guest's SetCursorPos: game pixels back to window pixels.
void warp_pointer(int x, int y) {
  // An empty rectangle means nothing has been presented yet, so there is no mapping to invert.
  if (!have_window() || g_dst.w <= 0 || g_dst.h <= 0) return;
  const int sw = g_src_w > 0 ? g_src_w : 320, sh = g_src_h > 0 ? g_src_h : 240;
  // With a rectangle 640 wide at x = 80 and a 320 wide source, game x 160 becomes 160 * 640 / 320
  // + 80 = 400.
  tov_screen_sdl_warp(static_cast<int>(static_cast<i64>(x) * g_dst.w / sw + g_dst.x),
                      static_cast<int>(static_cast<i64>(y) * g_dst.h / sh + g_dst.y));
}

// Logs changes only; the pump reaches this on each pass while the cursor is hidden.
void cursor_line(int state, const char* what) {
  if (g_cur.shown == state) return;
  g_cur.shown = state;
  std::fprintf(stderr, "[screen] cursor: %s\n", what);
}

void update_cursor() {
  if (tov_screen_menu_depth() > 0) {
    if (g_cur.shown != 1) tov_screen_sdl_cursor_system();
    g_cur.shown = 1;
    g_cur.was_handle = ~0u;  // the game's cursor is made again after the menu
    return;
  }
  // With no hook installed the host cursor stays hidden, as it does when the hook returns 0.
  if (!hle_screen_cursor_hook || !hle_screen_cursor_hook()) {
    if (g_cur.shown != 0) tov_screen_sdl_cursor_hidden();
    cursor_line(0, "drawn by the game");
    return;
  }
  const u32 handle = hle_current_cursor();
  // The shown test matters as well as the handle: after a spell of being hidden the same handle
  // must be set again.
  if (handle == g_cur.was_handle && g_cur.shown >= 1) return;
  g_cur.was_handle = handle;
  const tov_user_cursor* c = hle_cursor_image(handle);
  if (c && tov_screen_sdl_cursor_image(c->and_mask, c->xor_mask, c->hot_x, c->hot_y)) {
    // Clearing the state first makes cursor_line log a change from one game image to another,
    // which would otherwise look like no change.
    g_cur.shown = -1;
    cursor_line(2, "the game's, from its resources");
    return;
  }
  // Reached when the handle has no image or SDL did not accept it.
  tov_screen_sdl_cursor_system();
  g_cur.shown = -1;
  cursor_line(1, "the system arrow");
}

u32 button_message(int button, int down) {
  if (button == TOV_SCREEN_RIGHT) return down ? 0x204 : 0x205;
  if (button == TOV_SCREEN_MIDDLE) return down ? 0x207 : 0x208;
  return down ? 0x201 : 0x202;
}

constexpr int kScancodeReturn = 40, kScancodeF11 = 68, kScancodeF12 = 69;

void handle_key(const tov_screen_event& ev) {
  // Both press and release are consumed before the key hook, so neither the hook nor the guest
  // sees half of the shortcut.
  if ((ev.scancode == kScancodeReturn && ev.alt) || ev.scancode == kScancodeF11) {
    if (ev.down) hle_screen_fullscreen(!g_fullscreen);
    return;
  }
  if (hle_screen_key_hook && hle_screen_key_hook(ev.scancode, ev.down)) return;
  if (ev.scancode == kScancodeF12) {
    if (!ev.down) return;
    if (tov_screen_sdl_external()) {
      std::fputs("[screen] external GPU presentation uses nearest sampling and black borders\n", stderr);
      return;
    }
    g_mode = (g_mode + 1) % TOV_SCREEN_MODES;
    std::fprintf(stderr, "[screen] scaling: %s\n", k_modes[g_mode]);
    force_present();
    tell_settings(-1);
    return;
  }
  u32 vk = 0, scan = 0;
  tov_desktop_key_code(ev.scancode, &vk, &scan);
  // Keys without a virtual key code are dropped.
  if (vk == 0) return;
  hle_input_key(ev.down, vk, scan);
}

void handle_event(const tov_screen_event& ev) {
  switch (ev.kind) {
    case TOV_SCREEN_EV_QUIT:
      // The filter's result is ignored here: it is told of the quit but cannot stop it.
      if (tov_input_key_filter) tov_input_key_filter(1, 0xFFFFFFFFu, 0);
      // With a window present the guest gets the close message and decides for itself; only
      // without one does the process exit directly.
      if (const u32 top = hle_first_hwnd()) {
        hle_post_message(top, WM_CLOSE, 0, 0);
      } else {
        hle_exit(0);
      }
      return;
    case TOV_SCREEN_EV_RESIZED:
      tov_screen_menu_close();
      force_present();
      return;
    case TOV_SCREEN_EV_EXPOSED:
      force_present();
      return;
    default:
      break;
  }
  // Checked after the window events above, so quitting, resizing and exposure still work while a
  // menu is open.
  if (tov_screen_menu_depth() > 0) {
    tov_screen_menu_event(ev);
    return;
  }
  if (ev.kind == TOV_SCREEN_EV_MOTION || ev.kind == TOV_SCREEN_EV_BUTTON) {
    // A release can arrive after the menu has closed, and the menu may still claim it so that it
    // does not reach the guest.
    if (ev.kind == TOV_SCREEN_EV_BUTTON && !ev.down && tov_screen_menu_swallow_up()) return;
    int gx = 0, gy = 0;
    map_pointer(ev.x, ev.y, &gx, &gy);
    const int filter_arg = ev.kind == TOV_SCREEN_EV_MOTION ? -1 : ev.down ? 1 : 0;
    if (tov_input_pointer_filter && tov_input_pointer_filter(gx, gy, filter_arg)) return;
    hle_input_mouse(ev.kind == TOV_SCREEN_EV_MOTION ? 0x200 : button_message(ev.button, ev.down), gx, gy);
    return;
  }
  if (ev.kind == TOV_SCREEN_EV_KEY) handle_key(ev);
}

void present_hook() { present(); }

}  // namespace

u32 hle_screen_open(const char* title, int fullscreen, int headless) {
  g_initial_window_sized = 0;
  g_headless = headless ? 1 : 0;
  g_fullscreen = fullscreen ? 1 : 0;
  hle_set_pump_hook(hle_screen_pump);
  hle_gdi_window_hook = present_hook;
  g_open = 1;
  g_video_thread = &t_thread_cell;
  // Headless keeps both hooks installed, so pumping still feeds the frame hook without SDL being
  // opened.
  if (g_headless) return 0;
  if (tov_screen_sdl_open(title, g_fullscreen) != 0) {
    hle_set_pump_hook(nullptr);
    hle_gdi_window_hook = nullptr;
    g_open = 0;
    return 0xFFFFFFFFu;
  }
  hle_cursor_hook = warp_pointer;
  g_cur = {};
  g_cur.shown = 0;  // opening hides the host cursor
  std::fprintf(stderr, "[screen] %s, renderer %s, scaling %s (F12), fullscreen F11\n",
               tov_screen_sdl_driver(), tov_screen_sdl_renderer_name(), k_modes[g_mode]);
  return 0;
}

void hle_screen_close() {
  if (have_window() && !on_video_thread()) hle_fatal("SDL screen shutdown on a non-owner thread");
  // The hooks go before the window does, so no present or cursor warp is started through them
  // during shutdown.
  hle_gdi_window_hook = nullptr;
  hle_cursor_hook = nullptr;
  hle_set_pump_hook(nullptr);
  // Must be computed before g_open is cleared. Adopting a window does not set g_open, so closing
  // after adoption alone passes 0.
  const bool quit_video = g_open && !g_headless;
  tov_screen_sdl_close(quit_video ? 1 : 0);
  g_shown_seq = -1;
  g_last_present = 0;
  g_src_w = g_src_h = 0;
  g_dst = {0, 0, 0, 0};
  g_cur = {};
  g_open = 0;
  g_video_thread = nullptr;
}

void hle_screen_pump() {
  if (have_window() && !on_video_thread()) return;
  if (!have_window()) {
    present();
    return;
  }
  update_cursor();
  tov_screen_event ev;
  while (tov_screen_sdl_poll(&ev)) handle_event(ev);
  present();
}

void hle_screen_device_window(void* window) {
  tov_screen_sdl_adopt(window);
  // Ownership moves to the calling thread, even when the window is null.
  g_video_thread = &t_thread_cell;
  g_cur = {};
  if (!window) return;
  g_cur.shown = 1;
  // Until a frame is presented the whole window counts as the picture, which gives warp_pointer a
  // usable rectangle.
  g_dst = {0, 0, 0, 0};
  tov_screen_sdl_window_size(&g_dst.w, &g_dst.h);
  g_src_w = 320;
  g_src_h = 240;
  if (prefs_valid()) {
    char msg[256];
    if (tov_video_display(static_cast<int>(*g_screen_prefs_display), msg, sizeof msg) != 0)
      hle_fatal("%s", msg);
  } else if (g_fullscreen) {
    tov_screen_sdl_set_display(1);
  }
}

int tov_video_display_count() { return 3; }

// Nothing is stored until SDL has accepted the mode, so a failure leaves the preference and the
// fullscreen flag as they were. Modes 1 and 2 both count as fullscreen.
int tov_video_display(int mode, char* message, size_t size) {
  if (mode < 0 || mode > 2) {
    if (message && size) std::snprintf(message, size, "Display change failed: %s", "no such display mode");
    return -1;
  }
  if (tov_screen_sdl_set_display(mode) != 0) {
    if (message && size) std::snprintf(message, size, "Display change failed: %s", tov_screen_sdl_error());
    return -1;
  }
  force_present();
  if (prefs_valid()) *g_screen_prefs_display = static_cast<u32>(mode);
  g_fullscreen = mode != 0;
  tell_settings(mode);
  return 0;
}

int tov_video_desktop(int* width, int* height) {
  // A missing window alone does not give the fallback size: if SDL video is ready and has a
  // display, the desktop is still queried.
  if (!have_window() && (!tov_screen_sdl_video_ready() || tov_screen_sdl_display_count() < 1)) {
    *width = 320;
    *height = 240;
    return 0;
  }
  if (tov_screen_sdl_desktop(width, height, 1) != 0) {
    std::fprintf(stderr, "[video] cannot query display resolution: %s\n", tov_screen_sdl_error());
    return -1;
  }
  return 0;
}

int hle_screen_desktop(int* width, int* height) {
  if (!tov_screen_sdl_video_ready() || tov_screen_sdl_display_count() < 1) return 0;
  return tov_screen_sdl_desktop(width, height, 1) == 0 ? 1 : 0;
}

void hle_screen_fullscreen(int flag) {
  // With valid preferences the change goes through tov_video_display, which also saves it and
  // reports the mode; otherwise the hook is told -1.
  if (prefs_valid()) {
    char msg[256];
    if (tov_video_display(flag ? 1 : 0, msg, sizeof msg) != 0) std::fprintf(stderr, "[video] %s\n", msg);
  } else {
    g_fullscreen = flag ? 1 : 0;
    tov_screen_sdl_set_display(g_fullscreen ? 1 : 0);
    force_present();
    tell_settings(-1);
  }
  tov_screen_menu_close();
}

// Names must match exactly; an unknown or null one returns 0 and leaves the mode alone. Unlike
// F12, this neither forces a present nor calls the settings hook.
int hle_screen_scale(const char* mode) {
  if (!mode) return 0;
  for (int i = 0; i < TOV_SCREEN_MODES; ++i) {
    if (std::strcmp(mode, k_modes[i]) == 0) {
      g_mode = i;
      return 1;
    }
  }
  return 0;
}

int hle_screen_bars(int flag) {
  g_bars = flag != 0;
  return g_bars;
}

const char* hle_screen_settings(int* bars, int* fullscreen) {
  if (bars) *bars = g_bars;
  if (fullscreen) *fullscreen = g_fullscreen;
  return k_modes[g_mode];
}

void hle_screen_title(const char* title) { tov_screen_sdl_set_title(title); }

void hle_screen_menu(const tov_screen_menu_item* items, int count, void (*chosen)(u32 command)) {
  int x = 0, y = 0;
  tov_screen_sdl_pointer(&x, &y);
  tov_screen_menu_open(items, count, x, y, chosen);
}

int hle_screen_menu_open() { return tov_screen_menu_depth() > 0; }

hle_screen_state hle_screen_state_get() {
  // Filled by position, so the order must follow the fields of hle_screen_state.
  return {g_open, g_headless, g_fullscreen, g_mode, g_bars, g_dst, g_src_w, g_src_h, g_shown_seq, g_presents};
}

void hle_screen_set_clock(u64 (*ms)()) { g_clock = ms ? ms : tov_screen_ticks_ms; }

namespace {

// Back to closed with the hooks removed, without touching SDL.
void screen_reset() {
  g_video_thread = nullptr;
  g_open = g_headless = g_fullscreen = g_initial_window_sized = 0;
  g_mode = TOV_SCREEN_SHARP;
  g_bars = 1;
  g_dst = {0, 0, 0, 0};
  g_src_w = g_src_h = 0;
  g_shown_seq = -1;
  g_last_present = 0;
  g_presents = 0;
  g_clock = tov_screen_ticks_ms;
  g_cur = {};
  tov_input_pointer_filter = nullptr;
  hle_screen_cursor_hook = nullptr;
  hle_screen_frame_hook = nullptr;
  hle_screen_overlay_hook = nullptr;
  hle_screen_compose_hook = nullptr;
  hle_screen_settings_hook = nullptr;
  g_screen_prefs_valid = nullptr;
  g_screen_prefs_display = nullptr;
  // Cleared only if still ours, so a hook installed by other code survives the reset.
  if (hle_gdi_window_hook == present_hook) hle_gdi_window_hook = nullptr;
  if (hle_cursor_hook == warp_pointer) hle_cursor_hook = nullptr;
}

TOV_ON_RESET(screen_reset);

}  // namespace
