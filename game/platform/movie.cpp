/*
 * Drives one movie at a time through MCI. Play and stop requests are posted to the main window as
 * messages; movie_open_and_play opens the device and starts it, and movie_close tears it down and
 * writes 1 to the done word the requester named. A nonzero movie_window marks an open movie, and
 * the time-out, pause, resume and placement routines test it first. A failed start also sets the
 * done word, so a requester waiting on it is released either way.
 */
#include "game/platform/movie.h"

#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/error_box.h"
#include "game/platform/ui_pause.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_records.h"

namespace {

enum : u32 {
  kOpenFlags = 0x32200,  // element, type, window style, parent
  kStatusItem = 0x100,
  kWait = 2,
  kSetTimeFormat = 0x400,
  kRealizeNormal = 0x10000,
  kWindowState = 0x40000,
  kPlayNotifyWindow = 0x01000001,
  kPutWindowRect = 0x210002,
};
constexpr u32 kBlackness = 0x42;

// A parameter block in the calling thread's scratch, released when the call is done.
template <class T>
struct mci_block {
  // The mark is declared before the address so that it is taken first; releasing to it in the
  // destructor gives the block back on early returns too.
  u32 mark = hle_scratch_mark();
  u32 addr = hle_scratch(sizeof(T));
  T* operator->() const { return guest_rec<T>(addr); }
  ~mci_block() { hle_scratch_release(mark); }
};

u32 mci(u32 device, u32 command, u32 flags, u32 block) {
  return win32_call<"mciSendCommandA">(device, command, flags, block);
}

u32 mci_generic(u32 command, u32 flags) {
  mci_block<MCI_GENERIC_PARMS> b;
  return mci(movie_device, command, flags, b.addr);
}

// MCI_STATUS of one item; the value goes to *value on success.
u32 mci_status(u32 item, u32 flags, u32* value) {
  mci_block<MCI_STATUS_PARMS> b;
  b->dwItem = item;
  const u32 e = mci(movie_device, MCI_STATUS, flags, b.addr);
  *value = b->dwReturn;
  return e;
}

// Steps of the start that can fail; the first error ends the start.
u32 start_movie(u32 name) {
  {
    mci_block<MCI_OPEN_PARMSA> b;
    b->lpstrDeviceType = movie_device_type;
    b->lpstrElementName = name;
    b->dwStyle = 0x40000000;  // WS_CHILD
    b->hWndParent = main_window;
    // Device 0 is passed because no id exists until the open succeeds; the driver returns it in
    // wDeviceID.
    if (const u32 e = mci(0, MCI_OPEN, kOpenFlags, b.addr)) return e;
    movie_device = b->wDeviceID;
  }
  u32 value = 0;
  if (const u32 e = mci_status(MCI_DGV_STATUS_HWND, kStatusItem, &value)) return e;
  movie_window = value;
  {
    mci_block<MCI_SET_PARMS> b;
    b->dwTimeFormat = 0;  // milliseconds
    if (const u32 e = mci(movie_device, MCI_SET, kSetTimeFormat, b.addr)) return e;
  }
  if (const u32 e = mci_status(MCI_STATUS_LENGTH, kStatusItem, &value)) return e;
  // The time format was set first, so the length is in milliseconds. A 5000 ms movie gets 7000,
  // which movie_timeout_tick uses up in 412 ticks of 17.
  movie_timeout = static_cast<i32>(value + 2000);
  if (const u32 e = mci_generic(MCI_REALIZE, kRealizeNormal)) return e;
  movie_move_window();
  {
    mci_block<MCI_DGV_WINDOW_PARMSA> b;
    b->nCmdShow = SW_SHOW;
    if (const u32 e = mci(movie_device, MCI_WINDOW, kWindowState, b.addr)) return e;
  }
  mci_block<MCI_PLAY_PARMS> b;
  b->dwCallback = main_window;
  return mci(movie_device, MCI_PLAY, kPlayNotifyWindow, b.addr);
}

}  // namespace

u32 movie_request_play(u32 name, u32 done) {
  // Raised before the post, so the movie already counts as pending while the message waits in the
  // queue.
  movie_pending = 1;
  return win32_call<"PostMessageA">(main_window.get(), kMsgPlayMovie, name, done);
}

u32 movie_request_stop() { return win32_call<"PostMessageA">(main_window.get(), kMsgCloseMovie, 0, 0); }

void movie_timeout_tick() {
  if (movie_window == 0 || movie_timeout == 0 || movie_paused != 0) return;
  const i32 left = movie_timeout - 17;
  movie_timeout = left;
  if (left <= 0) {
    // Zero stops the countdown, so one expiry posts one close message.
    movie_timeout = 0;
    win32_call<"PostMessageA">(main_window.get(), kMsgCloseMovie, 0, 0);
  }
}

void movie_open_and_play(u32 name, u32 done) {
  movie_pending = 1;
  movie_paused = 0;
  display_set_mode(display_mode);  // lets the display choose its depth for the movie
  if (const u32 e = start_movie(name)) {
    movie_error_box(e);
    movie_window = 0;
    wr32(done, 1);
    return;
  }
  movie_done_flag = done;
  if (win32_call<"GetForegroundWindow">() != main_window) app_pause_game();
}

// Also works with no movie open: the teardown is skipped, but a registered done word is still set,
// movie_pending cleared and the display mode set again.
void movie_close() {
  if (movie_window != 0) {
    while (display_switching != 0) win32_call<"Sleep">(0);
    win32_call<"ShowWindow">(movie_window.get(), SW_HIDE);
    {
      mci_block<RECT> r;
      win32_call<"GetClientRect">(main_window.get(), r.addr);
      win32_call<"BitBlt">(main_window_dc.get(), 0, 0, r->right, r->bottom, main_window_dc.get(), 0, 0,
                           kBlackness);
    }
    const u32 e = mci_generic(MCI_CLOSE, kWait);
    // The handle is kept aside because movie_window is zeroed before the error box and the wait.
    // The loop below yields until the movie's window is really gone, and only then is the game
    // palette realized again.
    const u32 old = movie_window;
    movie_device = 0;
    movie_window = 0;
    if (e != 0) movie_error_box(e);
    while (win32_call<"IsWindow">(old) != 0) {
      win32_call<"OutputDebugStringA">(movie_wait_text);
      win32_call<"Sleep">(0);
    }
    movie_paused = 0;
    if (main_window_dc != 0 && game_palette != 0) {
      win32_call<"SelectPalette">(main_window_dc.get(), game_palette.get(), 0);
      win32_call<"RealizePalette">(main_window_dc.get());
    }
  }
  if (movie_done_flag != 0) {
    wr32(movie_done_flag, 1);
    // Forgetting the address keeps a second close from writing the word again.
    movie_done_flag = 0;
  }
  movie_pending = 0;
  display_set_mode(display_mode);
}

void movie_pause() {
  if (movie_window == 0) return;
  if (const u32 e = mci_generic(MCI_PAUSE, kWait)) {
    movie_error_box(e);
    movie_close();
    return;
  }
  movie_paused = 1;
}

void movie_resume() {
  if (movie_window == 0 || movie_paused == 0) return;
  u32 e;
  {
    mci_block<MCI_DGV_RECT_PARMS> b;
    display_window_rect(b.addr + offsetof(MCI_DGV_RECT_PARMS, rc));
    e = mci(movie_device, MCI_PUT, kPutWindowRect, b.addr);
  }
  // Up to 20 rounds 250 ms apart, about 5 seconds. The mode read back, not the result of
  // MCI_RESUME, decides whether playing has restarted; a movie still paused after the last round
  // is closed.
  for (u32 round = 0; e == 0 && round < 20; ++round) {
    mci_generic(MCI_RESUME, 0);
    u32 mode = 0;
    e = mci_status(MCI_STATUS_MODE, kStatusItem | kWait, &mode);
    if (e != 0 || mode != MCI_MODE_PAUSE) break;
    win32_call<"Sleep">(250);
    if (round == 19) movie_close();
  }
  if (e != 0) {
    movie_error_box(e);
    movie_close();
  }
  movie_move_window();  // after a close this addresses window 0 and has no effect
  movie_paused = 0;
}

void movie_move_window() {
  mci_block<RECT> r;
  display_window_rect(r.addr);
  // MoveWindow takes a width and a height here, so right and bottom of this rectangle hold
  // extents, not edges.
  win32_call<"MoveWindow">(movie_window.get(), r->left, r->top, r->right, r->bottom, 0);
}

void movie_place_window() {
  if (movie_window != 0 && display_mode == 0 && display_switching == 0) movie_move_window();
}

void movie_realize_palette() {
  // Values below 9 are palette depths; 0x555 and 0x565 lie far above, so with those formats no
  // command is sent.
  if (static_cast<i32>(display_pixel_format.get()) < 9) mci_generic(MCI_REALIZE, kRealizeNormal);
}

void movie_error_box(u32 error) {
  const u32 mark = hle_scratch_mark();
  const u32 directory = hle_scratch(512);
  const u32 text = hle_scratch(512);  // cleared: the emulated error-text lookup writes nothing
  win32_call<"GetCurrentDirectoryA">(512, directory);
  win32_call<"mciGetErrorStringA">(error, text, 512);
  app_error_box(kErrorBoxWarning, movie_error_format, {text, directory});
  hle_scratch_release(mark);
}
