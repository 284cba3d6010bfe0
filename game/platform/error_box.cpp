/*
 * Formats a message into one shared text buffer, shows it in a Windows message box, and then
 * either returns to the caller or ends the program, depending on the kind and the answer. A retry
 * box returns so that the caller can repeat its operation, and app_error_box_retry limits how
 * often that happens.
 */
#include "game/platform/error_box.h"

#include <cstdio>

#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/ui_strings.h"
#include "runtime/kernel32_thread.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"

namespace {

constexpr u32 kStyle[] = {0x30, 0x15,
                          0x10};  // MB_OK|MB_ICONEXCLAMATION, MB_RETRYCANCEL|MB_ICONHAND, MB_OK|MB_ICONHAND
constexpr u32 kIdCancel = 2;
constexpr u32 kInfinite = 0xFFFFFFFFu;

void format_text(u32 format, std::initializer_list<u32> args) {
  const u32 mark = hle_scratch_mark();
  app_format_bounded(error_box_text, kErrorBoxTextBytes, format, app_scratch_words(args));
  hle_scratch_release(mark);
}

}  // namespace

void app_error_box(u32 kind, u32 format, std::initializer_list<u32> args) {
  error_box_kind = kind;
  if (kind != kErrorBoxWarning) display_set_mode(0);  // the box must not hide behind full screen
  format_text(format, args);
  u32 owner = win32_call<"GetActiveWindow">();
  if (owner == 0) owner = main_window;
  // A kind above 2 takes the fatal style, which keeps the index inside kStyle.
  const u32 answer =
      win32_call<"MessageBoxA">(owner, error_box_text, message_box_caption, kStyle[kind > 2 ? 2 : kind]);
  // Cancel on a retry box leaves the same way as a fatal box: error_box_kind stays set and WM_QUIT
  // is posted.
  if (kind == kErrorBoxWarning || (kind == kErrorBoxRetry && answer != kIdCancel)) {
    error_box_kind = 0;
    return;
  }
  if (main_window != 0) win32_call<"PostMessageA">(main_window.get(), WM_QUIT, 0, 0);
  const u32 self = win32_call<"GetCurrentThreadId">();
  if (self == game_thread_id || self == stream_thread_id) {
    // Parked for good; the UI thread shuts the process down.
    for (;;) win32_call<"Sleep">(kInfinite);
  }
}

void app_error_box_retry(u32 attempt, const char* what, u32 format, std::initializer_list<u32> args) {
  // Attempts 0, 1 and 2 show the box; attempt 3 ends the process without one.
  if (attempt >= kErrorBoxRetries) {
    std::fprintf(stderr, "[tov] giving up after %u retries: %s\n", kErrorBoxRetries, what);
    hle_exit(1);
  }
  app_error_box(kErrorBoxRetry, format, args);
}
