// The main window's procedure: window events become the game's reactions (pause and resume,
// the function keys, the quit path, palettes, movies), and the private messages hand work
// from the game thread to the UI thread.
#include "game/app/app.h"
#include "game/app/shutdown.h"
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/input.h"
#include "game/platform/movie.h"
#include "game/platform/settings.h"
#include "game/platform/sound.h"
#include "game/platform/ui_pause.h"
#include "game/routine_addresses.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_records.h"

namespace {

// The first two are WinHelp commands, the next two the MCI completion codes this procedure reacts
// to, and the last three the ids of items in the main menu.
enum : u32 { kHelpQuit = 2, kHelpContents = 3 };
enum : u32 { kNotifySuccessful = 1, kNotifyFailure = 8 };
enum : u32 { kMenuReturnToTitle = 40006, kMenuPause = 40019, kMenuAssociated = 40020 };

u32 default_proc(u32 hwnd, u32 msg, u32 wparam, u32 lparam) {
  return win32_call<"DefWindowProcA">(hwnd, msg, wparam, lparam);
}

// The actions of the two jump tables, by the code address an entry holds.
enum : u32 {
  kActFeedTypedWord = 0x403F73,
  kActStoreChar = 0x403F85,
  kActSwallowF10 = 0x403F94,
  kActDefault = 0x4041DF,
  kActHideCursor = 0x4040D6,
  kActPlayMovie = 0x4040FB,
  kActFullScreen = 0x40411B,
  kActCloseMovie = 0x404133,
};

// The entry read from the guest table picks the action. The first four actions can end in the
// default procedure, while the other four consume the message and return a fixed value. An address
// outside the list stops with hle_fatal, so a new table entry needs its own case here.
u32 table_action(u32 hwnd, u32 msg, u32 wparam, u32 lparam, u32 target) {
  switch (target) {
    case kActFeedTypedWord:
      typed_word_feed(wparam);
      return default_proc(hwnd, msg, wparam, lparam);
    case kActStoreChar:
      typed_char = static_cast<u8>(wparam);
      return default_proc(hwnd, msg, wparam, lparam);
    case kActSwallowF10:
      // 0x79 is F10. The default procedure would take that key as a request to open the menu bar,
      // so it is answered with 0.
      return wparam == 0x79 ? 0 : default_proc(hwnd, msg, wparam, lparam);
    case kActDefault:
      return default_proc(hwnd, msg, wparam, lparam);
    case kActHideCursor:
      if (window_focused != 0 && game_active != 0) win32_call<"SetCursor">(0);
      return 0;
    case kActPlayMovie:
      movie_open_and_play(wparam, lparam);
      return 1;
    case kActFullScreen:
      display_set_mode(2);
      return 1;
    case kActCloseMovie:
      movie_close();
      return 1;
    default:
      hle_fatal("window procedure jump table entry 0x%08X for message 0x%X is no label of the procedure",
                target, msg);
  }
}

// BeginPaint and EndPaint must run even when nothing is drawn, since they clear the update region;
// otherwise Windows would keep sending WM_PAINT. The PAINTSTRUCT sits in guest scratch memory,
// which is released after EndPaint has used it.
u32 on_paint(u32 hwnd) {
  const u32 mark = hle_scratch_mark();
  const u32 ps = hle_scratch(sizeof(PAINTSTRUCT));
  win32_call<"BeginPaint">(hwnd, ps);
  if (main_window_dc != 0 && video_memory_dc != 0 && display_switching == 0 && movie_window == 0 &&
      game_active == 0)
    display_flush();  // paused: no new frame comes, so the last one is shown again
  win32_call<"EndPaint">(hwnd, ps);
  hle_scratch_release(mark);
  // While paused with a movie open, the repaint is passed on to the movie's own window.
  if (game_active == 0 && display_switching == 0 && movie_window != 0)
    win32_call<"InvalidateRect">(movie_window.get(), 0, 0);
  return 1;
}

// Refusing the confirmation returns 0, which leaves the window open.
u32 on_close(u32 hwnd, u32 msg, u32 wparam, u32 lparam) {
  if (app_confirm_quit() == 0) return 0;
  // Taken before the switch to mode 0. DestroyWindow then sends WM_DESTROY straight back into
  // app_window_proc, so settings_save runs with this value already set.
  fullscreen_at_exit = display_mode != 0 ? 1 : 0;
  display_set_mode(0);
  win32_call<"DestroyWindow">(hwnd);
  return default_proc(hwnd, msg, wparam, lparam);
}

// While the game runs, modes 0 and 1 go to 2, and 2 goes back to 0. While it is paused, 0 goes to
// 1, and both 1 and 2 go to 0.
void toggle_display_mode() {
  switch (display_mode) {
    case 2:
      display_set_mode(0);
      break;
    case 1:
      display_set_mode(game_active != 0 ? 2 : 0);
      break;
    case 0:
      display_set_mode(game_active != 0 ? 2 : 1);
      break;
    default:
      break;
  }
}

u32 on_key_down(u32 hwnd, u32 msg, u32 wparam, u32 lparam) {
  const u32 key = wparam;
  if ((key & 0xFF) == 0x72 || (key & 0xFF) == 0x13) {  // F3 or Pause
    if (game_active != 0)
      app_pause_game();
    else
      app_resume_game();
    return 0;
  }
  switch (key) {
    case 0x70:  // F1
      app_pause_game();
      win32_call<"WinHelpA">(main_window.get(), help_file_path.addr, kHelpContents, 100);
      return 0;
    case 0x71:  // F2
      app_return_to_title();
      return 0;
    case 0x73:  // F4
      toggle_display_mode();
      return 0;
    case 0x74:  // F5
      display_size_window(320, 224);
      return 0;
    case 0x75:  // F6
      display_size_window(640, 448);
      return 0;
    case 0x1B:  // Escape
      if (front_menu_active != 0 && current_level == kTitleLevel) {
        // With the title menu running, Escape does nothing here; with it paused, the key resumes.
        if (game_active == 0) app_resume_game();  // the title menu handles Escape itself
      } else if (movie_window != 0 && game_active != 0) {
        movie_close();
      } else {
        // Posted rather than called, so the quit confirmation starts from the message loop after
        // this key message has returned.
        win32_call<"PostMessageA">(hwnd, WM_CLOSE, 0, 0);
      }
      return 0;
    case 0x0D:
    case 0x20:  // Enter, Space
      // A paused movie does not take these keys; they then go to the default procedure.
      if (movie_window != 0 && game_active != 0) {
        movie_close();
        return 0;
      }
      return default_proc(hwnd, msg, wparam, lparam);
    default:
      return default_proc(hwnd, msg, wparam, lparam);
  }
}

u32 on_enter_menu_loop() {
  app_pause_game();
  // Clearing this keeps the hide-cursor action from removing the pointer while the menu is in use.
  // WM_EXITMENULOOP sets it again.
  window_focused = 0;
  // These are two of the conditions under which app_return_to_title returns without acting.
  const u32 title_locked = title_return_lock != 0 || current_level == kTitleLevel;
  win32_call<"EnableMenuItem">(main_menu.get(), kMenuReturnToTitle, title_locked ? MF_GRAYED : MF_ENABLED);
  win32_call<"EnableMenuItem">(main_menu.get(), kMenuAssociated,
                               app_launch_associated(1) != 0 ? MF_ENABLED : MF_GRAYED);
  win32_call<"CheckMenuItem">(main_menu.get(), kMenuPause, game_active == 0 ? MF_CHECKED : MF_UNCHECKED);
  return 0;
}

u32 realize_palette(u32 hwnd) {
  // 0x555 and 0x565 are 16-bit colour layouts, which need no palette. The result 0 says that
  // nothing was realized.
  if (main_window_dc == 0 || game_palette == 0 || display_pixel_format == 0x555 ||
      display_pixel_format == 0x565)
    return 0;
  if (movie_window != 0) {
    movie_realize_palette();
  } else {
    win32_call<"SelectPalette">(main_window_dc.get(), game_palette.get(), 0);
    win32_call<"RealizePalette">(main_window_dc.get());
    // A paused game draws no new frame, so a repaint is requested to show the picture in the new
    // colours.
    if (game_active == 0) win32_call<"InvalidateRect">(hwnd, 0, 1);
  }
  return 1;
}

// Keeps the client area on a multiple of 4 pixels with a width rounded up to one.
void align_window_pos(u32 pos) {
  // With a border of 4, x = 10 becomes ((10 + 4) & ~3) - 4 = 8, putting the client area at 12. A
  // cx of 330 holds 322 client pixels and becomes 324 + 8 = 332. y and cy stay as they are.
  WINDOWPOS* w = guest_rec<WINDOWPOS>(pos);
  const i32 b = static_cast<i32>(window_border_width.get());
  w->x = ((w->x + b) & ~3) - b;
  w->cx = ((w->cx - 2 * b + 3) & ~3) + 2 * b;
}

}  // namespace

// The F2 key and the menu command: leave the running game for the title when it may be left.
void app_return_to_title() {
  if (title_return_lock != 0 || current_level == kTitleLevel || sequence_hold != 0) return;
  if (demo_running != 0) {
    // A demo or a movie is left without asking. The request is set before the game resumes, so it
    // is already there when play goes on.
    game_abort_request = 1;
    app_resume_game();
  } else if (movie_window != 0) {
    game_abort_request = 1;
    app_resume_game();
    movie_close();
  } else {
    app_pause_game();
    // Any answer but 1 makes no request and does not resume the game.
    if (app_confirm_restart() == 1) {
      game_abort_request = 1;
      app_resume_game();
    }
  }
}

// Messages 0x101 to 0x106 and the private 0x658 to 0x65B are routed by guest tables before the
// switch; 0x102, for example, reads entry 1. In the switch, a break goes on to the default
// procedure and a return ends the message. WM_KEYDOWN is 0x100, just below the first table's
// range.
u32 app_window_proc(u32 hwnd, u32 msg, u32 wparam, u32 lparam) {
  if (msg >= 0x101 && msg <= 0x106)
    return table_action(hwnd, msg, wparam, lparam, rd32(window_proc_key_table + 4 * (msg - 0x101)));
  if (msg >= 0x658 && msg <= 0x65B)
    return table_action(hwnd, msg, wparam, lparam, rd32(window_proc_private_table + 4 * (msg - 0x658)));
  switch (msg) {
    case WM_DESTROY:
      win32_call<"WinHelpA">(main_window.get(), help_file_path.addr, kHelpQuit, 0);
      // The threads are asked to stop before the settings are saved, and main_window is cleared
      // last because the WinHelp call above still needs it.
      app_stop_threads();
      settings_save();
      win32_call<"PostQuitMessage">(0);
      main_window = 0;
      return 0;
    case WM_SIZE:
      window_width = static_cast<i32>(lparam & 0xFFFF);
      window_height = static_cast<i32>(lparam >> 16);
      movie_place_window();
      break;
    case WM_SETFOCUS:
      if (hwnd == main_window) window_focused = 1;
      break;
    case WM_KILLFOCUS:
      // For WM_KILLFOCUS, wparam is the window that gains the focus.
      if (wparam != main_window) window_focused = 0;
      break;
    case WM_PAINT:
      return on_paint(hwnd);
    case WM_CLOSE:
      return on_close(hwnd, msg, wparam, lparam);
    case WM_ERASEBKGND:
      // Answering 1 claims the background is already erased, which avoids a flash between frames.
      if (game_thread_handle != 0 && win32_call<"GetActiveWindow">() == hwnd) return 1;
      break;
    case WM_ACTIVATEAPP:
      // Losing activation pauses the game, but regaining it does not resume it here. The sound
      // code is told only when the state differs from the stored one.
      if (wparam == 0) app_pause_game();
      if (wparam != app_active_state) sound_set_app_active(wparam);
      app_active_state = wparam;
      break;
    case WM_SETCURSOR:
      if (display_mode == 2) {
        win32_call<"SetCursor">(0);
        return 1;
      }
      break;
    case WM_WINDOWPOSCHANGING:
      // lparam points to the WINDOWPOS that Windows reads back, so editing it in place moves the
      // window. Mode switches are left out and keep their exact rectangle.
      if (display_mode == 0 && display_switching == 0) {
        align_window_pos(lparam);
        return 0;
      }
      break;
    case WM_KEYDOWN:
      return on_key_down(hwnd, msg, wparam, lparam);
    case WM_COMMAND:
      return app_menu_command(hwnd, msg, wparam, lparam);
    case WM_SYSCOMMAND:
      // Not passing these on keeps the screen saver and monitor power-down from starting.
      if (wparam == SC_SCREENSAVE || wparam == SC_MONITORPOWER) return 0;
      break;
    case WM_ENTERMENULOOP:
      return on_enter_menu_loop();
    case WM_EXITMENULOOP:
      if (hwnd == main_window) window_focused = 1;
      return 0;
    case WM_QUERYNEWPALETTE:
      return realize_palette(hwnd);
    case WM_PALETTECHANGED:
      // wparam names the window that changed the palette. Reacting to our own change would set off
      // the same message again and again.
      return wparam == main_window ? 0 : realize_palette(hwnd);
    case MM_MCINOTIFY:
      // Other notification codes, such as an aborted or superseded command, leave the movie open.
      if (wparam == kNotifySuccessful || wparam == kNotifyFailure) movie_close();
      return 0;
    default:
      break;
  }
  return default_proc(hwnd, msg, wparam, lparam);
}
RECOMP_STDCALL(routine_address::app_window_proc, app_window_proc);
