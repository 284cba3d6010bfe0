// The game's display modes: windowed, full screen 640x480 with the menu, full screen 320x240;
// the switch between them with the window style, menu and placement that go with each, the
// client rectangle of each mode, and sizing the window to a client size.
#include "game/platform/display.h"

#include <cstdio>

#include "game/platform/app_words.h"
#include "game/platform/error_box.h"
#include "game/platform/movie.h"
#include "game/platform/settings.h"
#include "graphics/graphics_guest.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_records.h"

namespace {

constexpr u32 kFrameBits = 0xCF0000;  // caption, system menu, sizing frame, minimise and maximise boxes

// The result is 0 only while a movie is pending and the created format is 8-bit. display_set_mode
// treats 0 as a wish for a palettised screen and 1 as a wish for any other.
u32 depth_request() { return movie_pending != 0 && created_pixel_format == 8 ? 0 : 1; }

void restore_frame_bits() {
  // The bits are added to the current style, so flags outside the frame survive.
  const u32 style = win32_call<"GetWindowLongA">(main_window.get(), GWL_STYLE);
  win32_call<"SetWindowLongA">(main_window.get(), GWL_STYLE, style | kFrameBits);
}

void show_movie(u32 command) {
  if (movie_window != 0) win32_call<"ShowWindow">(movie_window.get(), command);
}

// Back to the windowed mode: the desktop's resolution, the frame, menu and placement.
void leave_fullscreen() {
  // The resolution goes back first, so the saved placement is applied on the desktop it was taken
  // from.
  display_set_resolution(0, 1);
  restore_frame_bits();
  win32_call<"SetMenu">(main_window.get(), main_menu.get());
  // Applying the saved show command to a minimised window could open it again; this one keeps it
  // minimised and does not activate it.
  if (win32_call<"IsIconic">(main_window.get()) != 0)
    guest_rec<WINDOWPLACEMENT>(saved_window_placement)->showCmd = SW_SHOWMINNOACTIVE;
  win32_call<"SetWindowPlacement">(main_window.get(), saved_window_placement);
  if (display_pixel_format == 8 && main_window_dc != 0 && game_palette != 0) {
    // A palette must be selected into the device context before it can be realized.
    win32_call<"SelectPalette">(main_window_dc.get(), game_palette.get(), 0);
    win32_call<"RealizePalette">(main_window_dc.get());
  }
}

// The mode reached from `from` towards `to`.
u32 transition(u32 from, u32 to, u32 depth) {
  // A failed switch reports the mode still in force, so from windowed it yields 0.
  // display_go_fullscreen has by then undone its window changes.
  if (from == 0 && to == 1) return display_go_fullscreen(kResolution640, 0, depth) ? 1 : 0;
  if (from == 0 && to == 2) return display_go_fullscreen(kResolution320, 1, depth) ? 2 : 0;
  if ((from == 1 || from == 2) && to == 0) {
    leave_fullscreen();
    return 0;
  }
  if (from == 1 && to == 2) {
    // Between the two full-screen modes only the menu and resolution change, so the windowed
    // placement saved earlier stays valid. Here the menu goes first and is put back on failure; in
    // the other direction it returns only once the resolution has changed.
    win32_call<"SetMenu">(main_window.get(), 0);
    if (display_set_resolution(kResolution320, depth)) return 2;
    win32_call<"SetMenu">(main_window.get(), main_menu.get());
    return 1;
  }
  if (from == 2 && to == 1) {
    if (!display_set_resolution(kResolution640, depth)) return 2;
    win32_call<"SetMenu">(main_window.get(), main_menu.get());
    return 1;
  }
  return to;  // an unknown mode: nothing to do
}

}  // namespace

u32 display_query_format() { return tov_graphics_format(); }
u32 display_create() { return tov_graphics_create(); }
void display_destroy() { tov_graphics_destroy(); }
namespace {
// All bits set means that no resolution is refused. One code is held at a time, and a later call
// to display_refuse_resolution replaces it.
u32 g_refused_resolution = 0xFFFFFFFFu;
}

void display_refuse_resolution(u32 code) { g_refused_resolution = code; }
static void display_refusal_reset() { g_refused_resolution = 0xFFFFFFFFu; }
TOV_ON_RESET(display_refusal_reset);

u32 display_set_resolution(u32 code, u32 depth) {
  // A refusal looks to callers like a failed switch, so display_go_fullscreen and transition take
  // their ordinary way back.
  if (code == g_refused_resolution) {
    std::fprintf(stderr, "[renderer] unsupported original resolution 0x%X\n", code);
    return 0;
  }
  return tov_graphics_resolution(code, depth);
}

u32 display_go_fullscreen(u32 code, u32 remove_menu, u32 depth) {
  // Windows requires the length to be filled in before the call. The placement is saved before the
  // style and resolution change, since it must describe the windowed state that leave_fullscreen
  // and the failure path below restore.
  guest_rec<WINDOWPLACEMENT>(saved_window_placement)->length = sizeof(WINDOWPLACEMENT);
  win32_call<"GetWindowPlacement">(main_window.get(), saved_window_placement);
  const u32 style = win32_call<"GetWindowLongA">(main_window.get(), GWL_STYLE);
  win32_call<"SetWindowLongA">(main_window.get(), GWL_STYLE, style & ~kFrameBits);
  if (remove_menu == 1) win32_call<"SetMenu">(main_window.get(), 0);
  if (display_set_resolution(code, depth)) return 1;
  // Undoes the steps above; setting the menu again does no harm when it was not removed.
  restore_frame_bits();
  win32_call<"SetMenu">(main_window.get(), main_menu.get());
  win32_call<"SetWindowPlacement">(main_window.get(), saved_window_placement);
  return 0;
}

void display_window_rect(u32 rect) {
  // The size follows the resolution in force, not the mode; windowed mode ignores it and uses the
  // stored window size.
  const bool small = display_resolution == kResolution320;
  const i32 width = small ? 320 : 640, height = small ? 240 : 480;
  RECT r{0, 0, 0, 0};
  if (display_mode == 1) {
    const i32 menu = static_cast<i32>(win32_call<"GetSystemMetrics">(SM_CYMENU));
    r.right = width;
    // The menu's height is rounded up to an even number: 19 becomes 20, which leaves 460 of 480
    // lines, and 20 stays 20.
    r.bottom = height - ((menu + 1) & ~1);
  } else if (display_mode == 2) {
    r.right = width;
    r.bottom = height;
  } else {
    r.right = window_width;
    r.bottom = window_height;
  }
  guest_write(rect, r);
}

void display_set_mode(u32 requested) {
  const u32 depth = depth_request();
  // While an error box is up any request becomes windowed mode, so a full-screen game leaves that
  // mode even if asked to stay.
  const u32 target = error_box_kind != 0 ? 0 : requested;
  const u32 current = display_mode;
  if (target == current) {
    if (current == 0) return;
    const bool palettised = display_pixel_format == 8;
    // Staying in full screen still needs a new resolution call when the screen's depth disagrees
    // with the request, as when a movie needing the palette becomes pending. The movie window is
    // hidden meanwhile.
    if ((depth == 1 && palettised) || (depth == 0 && !palettised)) {
      show_movie(SW_HIDE);
      display_set_resolution(display_resolution, depth);
      show_movie(SW_SHOW);
    }
    return;
  }
  // Remembered before the switch, which can change the activation, and given the foreground again
  // at the end.
  const u32 foreground = win32_call<"GetForegroundWindow">();
  show_movie(SW_HIDE);
  display_switching = 1;
  const u32 reached = transition(current, target, depth);
  // The mode reached is stored, not the one asked for, and before the switching flag drops.
  display_mode = reached;
  display_switching = 0;
  if (movie_window != 0) {
    // The movie window is still hidden here, so its palette and position are adjusted to the new
    // mode before it shows.
    movie_realize_palette();
    movie_move_window();
    win32_call<"ShowWindow">(movie_window.get(), SW_SHOW);
  }
  win32_call<"SetForegroundWindow">(foreground);
}

void display_size_window(u32 width, u32 height) {
  // Full screen is left first, because the placement set below belongs to a framed window on the
  // desktop.
  if (display_mode != 0) display_set_mode(0);
  const u32 mark = hle_scratch_mark();
  const u32 rect = hle_scratch(sizeof(RECT));
  guest_write(rect, RECT{0, 0, static_cast<i32>(width), static_cast<i32>(height)});
  // Grows the client size to the outer size for this frame with a menu; left and top may turn
  // negative, hence the subtractions below.
  win32_call<"AdjustWindowRect">(rect, kFrameBits, 1);
  const RECT outer = guest_read<RECT>(rect);
  const i32 outer_w = outer.right - outer.left, outer_h = outer.bottom - outer.top;
  const u32 placement = hle_scratch(sizeof(WINDOWPLACEMENT));
  guest_rec<WINDOWPLACEMENT>(placement)->length = sizeof(WINDOWPLACEMENT);
  // Reading the current placement first keeps the fields not set below, such as the minimised and
  // maximised positions.
  win32_call<"GetWindowPlacement">(main_window.get(), placement);
  i32 x = (static_cast<i32>(win32_call<"GetSystemMetrics">(SM_CXSCREEN)) - outer_w) / 2;
  // Rounds the centred position to a multiple of 4 before taking off the border width: 189 becomes
  // 188 and 190 becomes 192.
  x = ((x + 2) & ~3) - static_cast<i32>(window_border_width.get());
  const i32 y = (static_cast<i32>(win32_call<"GetSystemMetrics">(SM_CYSCREEN)) - outer_h) / 2;
  WINDOWPLACEMENT* p = guest_rec<WINDOWPLACEMENT>(placement);
  p->rcNormalPosition = RECT{x, y, x + outer_w, y + outer_h};
  p->showCmd = SW_SHOWNORMAL;
  win32_call<"SetWindowPlacement">(main_window.get(), placement);
  hle_scratch_release(mark);
}
