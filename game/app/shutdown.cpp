/*
 * Ends the game, and asks the user before it is quit or restarted. app_shutdown saves the
 * settings, stops both threads, releases display, sound, timer, drawing objects and windows, puts
 * back the desktop values and the screen saver state, and leaves through crt_exit. Handles, ids
 * and flags shared with app_main tell it what exists, with 0 meaning nothing to release, so it can
 * also be called when start-up breaks off halfway.
 */
#include "game/app/shutdown.h"

#include "frontend/save_menu.h"
#include "game/app/app.h"
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/crt.h"
#include "game/platform/display.h"
#include "game/platform/error_box.h"
#include "graphics/graphics_guest.h"
#include "game/platform/movie.h"
#include "game/platform/settings.h"
#include "game/platform/sound.h"
#include "game/platform/ui_pause.h"
#include "game/platform/ui_strings.h"
#include "runtime/advapi32.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"

namespace {

constexpr u32 kIdOk = 1;
constexpr u32 kConfirmStyle = 0x31;  // MB_OKCANCEL | MB_ICONEXCLAMATION
constexpr u32 kHelpQuit = 2;
constexpr u32 kStillActive = 259;
constexpr u32 kSpiSetScreenSaveActive = 17;
constexpr u32 kSpifSendChange = 2;
constexpr u32 kFramePeriod = 17;

u32 confirm(u32 text) {
  return win32_call<"MessageBoxA">(main_window.get(), text, message_box_caption, kConfirmStyle) == kIdOk ? 1
                                                                                                         : 0;
}

// Waits for a thread asked to end. One that has not ended after the wait limit (parked in a
// stop box, say) cannot be cut off on this host: it is told about once and left behind, so
// that shutdown always completes.
void wait_for_thread(u32 handle, u32 debug_text) {
  const u32 t0 = win32_call<"GetTickCount">();
  const u32 mark = hle_scratch_mark();
  const u32 code = hle_scratch(4);
  for (;;) {
    // A failing query ends the wait too, as otherwise a bad handle would hold it up to the limit.
    if (win32_call<"GetExitCodeThread">(handle, code) == 0 || rd32(code) != kStillActive) break;
    win32_call<"Sleep">(0);
    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10 it is
    // 32 ms.
    if (win32_call<"GetTickCount">() - t0 > kThreadStopWaitMs) {
      win32_call<"TerminateThread">(handle, 0);
      win32_call<"OutputDebugStringA">(debug_text);
      break;
    }
  }
  hle_scratch_release(mark);
}

void release_drawing_objects() {
  if (video_memory_dc != 0) {
    if (dc_previous_font != 0) {
      // SelectObject puts the earlier font back and returns the one in use until now, which may be
      // deleted only once it is no longer selected into a DC.
      const u32 font = win32_call<"SelectObject">(video_memory_dc.get(), dc_previous_font.get());
      win32_call<"DeleteObject">(font);
      dc_previous_font = 0;
    }
    if (dc_previous_bitmap != 0) {
      // The bitmap is only deselected here; the loop below deletes the bitmaps after the DC has
      // gone.
      win32_call<"SelectObject">(video_memory_dc.get(), dc_previous_bitmap.get());
      dc_previous_bitmap = 0;
    }
    win32_call<"DeleteDC">(video_memory_dc.get());
    video_memory_dc = 0;
  }
  for (const guest_word<u32>& bitmap :
       {video_memory_bitmap_8, video_memory_bitmap_555, video_memory_bitmap_565}) {
    if (bitmap != 0) {
      win32_call<"DeleteObject">(bitmap.get());
      bitmap = 0;
    }
  }
  if (video_memory_section != 0) {
    win32_call<"CloseHandle">(video_memory_section.get());
    video_memory_section = 0;
  }
}

void restore_desktop_values() {
  if (desktop_values_changed == 0) return;
  if (win32_call<"RegOpenKeyA">(kRegCurrentUser, desktop_key_path, desktop_key.addr) != 0) return;
  win32_call<"RegSetValueExA">(desktop_key.get(), desktop_value_name_1, 0, kRegSz, desktop_old_value_1, 2);
  win32_call<"RegSetValueExA">(desktop_key.get(), desktop_value_name_2, 0, kRegSz, desktop_old_value_2, 2);
  win32_call<"RegFlushKey">(kRegCurrentUser);
  win32_call<"RegCloseKey">(desktop_key.get());
}

}  // namespace

u32 app_request_close() { return win32_call<"PostMessageA">(main_window.get(), WM_CLOSE, 0, 0); }

u32 app_confirm_quit() {
  // When this call returns a value other than 0 the pause is left out; app_confirm_restart pauses
  // in every case.
  if (tov_save_take_close_request() == 0) app_pause_game();
  if (display_mode == 2) display_set_mode(1);  // so that the box can be seen
  return confirm(ui_text_quit);
}

u32 app_confirm_restart() {
  app_pause_game();
  if (display_mode == 2) display_set_mode(1);
  return confirm(ui_text_restart);
}

void app_stop_threads() {
  movie_close();
  if (stream_thread_handle != 0) {
    stream_quit = 1;
    wait_for_thread(stream_thread_handle, stop_text_stream_thread);
    win32_call<"CloseHandle">(stream_thread_handle.get());
    stream_thread_handle = 0;
  }
  if (game_thread_handle != 0) {
    // A value other than 0 also frees a game thread that still waits for game_active in
    // app_game_thread; without it, a shutdown during start-up would wait out the limit.
    game_quit_request = 2;
    wait_for_thread(game_thread_handle, stop_text_game_thread);
    win32_call<"CloseHandle">(game_thread_handle.get());
    game_thread_handle = 0;
  }
}

void app_shutdown() {
  settings_save();
  display_set_mode(0);
  if (main_window != 0) win32_call<"WinHelpA">(main_window.get(), 0, kHelpQuit, 0);
  // The threads are asked to end before the display and the sound bank are released, as they may
  // still be using them.
  if (game_thread_handle != 0 || stream_thread_handle != 0) app_stop_threads();
  display_destroy();
  sound_free_bank();
  aux_window_destroy();
  if (frame_timer_id != 0) {
    win32_call<"timeKillEvent">(frame_timer_id.get());
    win32_call<"timeEndPeriod">(kFramePeriod);
    frame_timer_id = 0;
  }
  release_drawing_objects();
  if (main_window != 0) {
    win32_call<"DestroyWindow">(main_window.get());
    main_window = 0;
  }
  // aux_window_destroy has already cleared the handle of a shown window, so this only catches one
  // that was created but not yet marked as shown.
  if (aux_window != 0) {
    win32_call<"DestroyWindow">(aux_window.get());
    aux_window = 0;
  }
  restore_desktop_values();
  // app_main reads the saved state before its first call of app_shutdown, so the word is filled
  // even when a later start-up step fails.
  win32_call<"SystemParametersInfoA">(kSpiSetScreenSaveActive, saved_screen_saver_active.get(), 0,
                                      kSpifSendChange);
  crt_exit(0);
}
