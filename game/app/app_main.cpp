// The game's WinMain: start-up order on the UI thread, then the message loop.
#include <cstring>

#include "game/app/app.h"
#include "game/app/shutdown.h"
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/error_box.h"
#include "game/platform/input.h"
#include "game/platform/settings.h"
#include "game/platform/sound.h"
#include "game/platform/ui_pause.h"
#include "game/platform/ui_strings.h"
#include "game/routine_addresses.h"
#include "runtime/advapi32.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_records.h"

namespace {

// Both window classes are registered with this style. CS_OWNDC gives each window a DC of its own
// that lasts as long as the window, so settings made on it stay.
constexpr u32 kClassStyle = 0x1023;  // CS_VREDRAW | CS_HREDRAW | CS_OWNDC | CS_BYTEALIGNCLIENT
constexpr u32 kOverlappedWindow = 0xCF0000;
constexpr u32 kIconResource = 108;
constexpr u32 kMenuResource = 101;
constexpr u32 kIdcArrow = 32512;
constexpr u32 kBlackBrush = 4;
// Milliseconds: 1000 / 17 gives about 58.8 ticks a second. The same number goes to timeBeginPeriod
// here and to timeEndPeriod in app_shutdown, and those two calls must match, so change both
// constants together.
constexpr u32 kTimerPeriod = 17;
constexpr u32 kTimePeriodic = 1;

// UI strings loaded into fixed buffers (string 3 goes behind the current directory).
struct ui_string {
  u32 id, buffer, size;
};
constexpr ui_string kTitleStrings[] = {{1, ui_main_title, 128}, {2, ui_main_class_name, 128}};
constexpr ui_string kOtherStrings[] = {
    {6, ui_timer_failure, 128},
    {12, 0x487AC0, 128},
    {17, ui_graphics_failure, 128},
    {19, ui_out_of_memory, 128},
    {36, ui_file_error, 128},
    {38, ui_associated_failure, 128},
    {39, ui_program_failure, 128},
    {40, 0x487EF0, 128},
    {43, sound_retry_text, 256},
    {7, 0x4875D0, 32},
    {8, 0x4875B0, 32},
    {9, 0x487610, 32},
    {10, 0x4875F0, 32},
    {11, 0x487730, 32},
    {13, 0x487FA0, 32},
};
// Debug commands that the menu does not offer.
constexpr u32 kHiddenMenuItems[] = {40014, 40011, 40005, 40003, 40007};

void load_string(const ui_string& s) {
  win32_call<"LoadStringA">(app_instance.get(), s.id, s.buffer, s.size);
}

// Current directory, exactly one backslash, then UI string 3.
void load_help_file_path() {
  const u32 path = help_file_path.addr;
  win32_call<"GetCurrentDirectoryA">(help_file_path.size(), path);
  u32 n = static_cast<u32>(strnlen(guest_str(path), help_file_path.size() - 1));
  if (n == 0 || rd8(path + n - 1) != '\\') {
    if (n + 1 < help_file_path.size()) {
      wr8(path + n, '\\');
      ++n;
    }
  }
  wr8(path + n, 0);
  win32_call<"LoadStringA">(app_instance.get(), 3, path + n, help_file_path.size() - n);
}

// The two desktop values are replaced for the time of the run (restored by app_shutdown).
void replace_desktop_values() {
  const u32 mark = hle_scratch_mark();
  const u32 key_out = hle_scratch(4);
  wr32(key_out, 0);
  if (win32_call<"RegOpenKeyA">(kRegCurrentUser, desktop_key_path, key_out) == 0) {
    const u32 key = rd32(key_out);
    const u32 length = desktop_value_length.addr;
    win32_call<"RegQueryValueExA">(key, desktop_value_name_1, 0, 0, desktop_old_value_1, length);
    win32_call<"RegQueryValueExA">(key, desktop_value_name_2, 0, 0, desktop_old_value_2, length);
    win32_call<"RegSetValueExA">(key, desktop_value_name_1, 0, kRegSz, desktop_new_value,
                                 desktop_value_length.get());
    win32_call<"RegSetValueExA">(key, desktop_value_name_2, 0, kRegSz, desktop_new_value,
                                 desktop_value_length.get());
    win32_call<"RegFlushKey">(kRegCurrentUser);
    win32_call<"RegCloseKey">(key);
    // Set only when the key could be opened. While it is 0, restore_desktop_values writes nothing,
    // so old-value buffers that were not filled do not reach the registry.
    desktop_values_changed = 1;
  }
  hle_scratch_release(mark);
}

// 0 when the class could not be registered (an atom whose low 16 bits are 0).
u32 register_class(u32 procedure, u32 menu, u32 class_name) {
  const u32 mark = hle_scratch_mark();
  const u32 wc = hle_scratch(sizeof(WNDCLASSA));
  guest_fill(wc, 0, sizeof(WNDCLASSA));
  WNDCLASSA* c = guest_rec<WNDCLASSA>(wc);
  c->style = kClassStyle;
  c->lpfnWndProc = procedure;
  c->hInstance = app_instance;
  c->hIcon = win32_call<"LoadIconA">(app_instance.get(), kIconResource);
  c->hCursor = win32_call<"LoadCursorA">(0, kIdcArrow);
  c->hbrBackground = win32_call<"GetStockObject">(kBlackBrush);
  c->lpszMenuName = menu;
  c->lpszClassName = class_name;
  const u32 atom = win32_call<"RegisterClassA">(wc);
  hle_scratch_release(mark);
  return atom & 0xFFFF;
}

// Another instance of the game: brought forward (restored when minimised).
bool activate_earlier_instance() {
  // Runs before this process creates its own main window, so a match belongs to another instance.
  // The class name and the title must both be loaded by then.
  const u32 found = win32_call<"FindWindowA">(ui_main_class_name, ui_main_title);
  if (found == 0) return false;
  const u32 mark = hle_scratch_mark();
  const u32 wp = hle_scratch(sizeof(WINDOWPLACEMENT));
  guest_fill(wp, 0, sizeof(WINDOWPLACEMENT));
  guest_rec<WINDOWPLACEMENT>(wp)->length = sizeof(WINDOWPLACEMENT);
  win32_call<"GetWindowPlacement">(found, wp);
  win32_call<"SetForegroundWindow">(found);
  if (guest_rec<WINDOWPLACEMENT>(wp)->showCmd == SW_SHOWMINIMIZED)
    win32_call<"ShowWindow">(found, SW_RESTORE);
  hle_scratch_release(mark);
  return true;
}

void look_for_joystick() {
  joystick_present = 0;
  const u32 mark = hle_scratch_mark();
  const u32 caps = hle_scratch(sizeof(JOYCAPSA));
  const u32 position = hle_scratch(16);  // JOYINFO
  guest_fill(caps, 0, sizeof(JOYCAPSA));
  // The calls run in this order and stop at the first failure: a driver may be installed and
  // describe device 0 while no stick is plugged in, which only joyGetPos shows.
  if (win32_call<"joyGetNumDevs">() != 0 && win32_call<"joyGetDevCapsA">(0, caps, sizeof(JOYCAPSA)) == 0 &&
      win32_call<"joyGetPos">(0, position) == 0) {
    joystick_present = 1;
    app_set_joystick_ranges(caps);
  }
  hle_scratch_release(mark);
  // Without a joystick the id is 0xFFFFFFFF. With one, a set start parameter selects device 0;
  // otherwise joystick_id keeps the value it already had.
  if (!joystick_present)
    joystick_id = 0xFFFFFFFFu;
  else if (game_start_param)
    joystick_id = 0;
}

void start_timer() {
  if (win32_call<"timeBeginPeriod">(kTimerPeriod) != 0) {
    app_error_box(2, ui_timer_failure);
    app_shutdown();
  }
  // The id doubles as the flag by which app_shutdown decides whether there is a timer to stop;
  // timeSetEvent returns 0 when it fails.
  frame_timer_id =
      win32_call<"timeSetEvent">(kTimerPeriod, kTimerPeriod, routine_address::timer_tick, 0, kTimePeriodic);
  if (frame_timer_id == 0) {
    app_error_box(2, ui_timer_failure);
    app_shutdown();
  }
}

void start_threads() {
  // Neither thread is created suspended. The game thread holds itself back in app_game_thread
  // until game_active or game_quit_request is set, so it can be started before the message loop
  // runs.
  game_thread_handle =
      win32_call<"CreateThread">(0, 0, routine_address::app_game_thread, 0, 0, game_thread_id.addr);
  stream_thread_handle =
      win32_call<"CreateThread">(0, 0, routine_address::stream_thread, 0, 0, stream_thread_id.addr);
}

}  // namespace

u32 app_message_step(u32 message) {
  if (win32_call<"GetMessageA">(message, 0, 0, 0) == 0) return 0;
  win32_call<"TranslateMessage">(message);
  const u32 id = guest_rec<MSG>(message)->message;
  if (id == WM_SYSKEYDOWN || id == WM_SYSKEYUP) {
    if (display_switching != 0) return 1;  // dropped during a display-mode switch
    // A press in mode 2 pauses the game and changes to mode 1 first, then is dispatched as usual,
    // so the window procedure handles it after the change. A release does neither.
    if (display_mode == 2 && id == WM_SYSKEYDOWN) {
      app_pause_game();
      display_set_mode(1);
    }
  }
  win32_call<"DispatchMessageA">(message);
  return 1;
}

u32 app_main(u32 instance, u32 /*previous*/, u32 command_tail, u32 /*show_command*/) {
  // Handles and the timer id start at 0 because app_shutdown tests them: when a later step fails
  // and calls it, only what has been made by then is released.
  app_instance = instance;
  game_active = 0;
  dc_previous_bitmap = 0;
  desktop_values_changed = 0;
  aux_window = 0;
  main_window = 0;
  game_thread_handle = 0;
  frame_timer_id = 0;
  fps_display_enabled = 0;
  debug_print_enabled = 0;
  fps_frame_count = 0;
  start_time = win32_call<"timeGetTime">();
  aux_window_shown = 0;

  win32_call<"InitCommonControls">();
  for (const ui_string& s : kTitleStrings) load_string(s);
  load_help_file_path();
  for (const ui_string& s : kOtherStrings) load_string(s);

  settings_load();
  // Leaves before the desktop values and the screen saver are touched, so a plain return is enough
  // and app_shutdown is not needed.
  if (activate_earlier_instance()) return 0;

  // Only the first character counts, and only as a capital: the tails J and JOY set the parameter,
  // j does not.
  if (command_tail != 0 && rd8(command_tail) == 'J') game_start_param = 1;
  replace_desktop_values();
  // The present screen saver state is read before it is switched off; in the other order
  // app_shutdown would restore the switched-off state.
  win32_call<"SystemParametersInfoA">(16, 0, saved_screen_saver_active.addr, 0);
  win32_call<"SystemParametersInfoA">(17, 0, 0, 2);

  if (register_class(routine_address::app_aux_window_proc, 0, aux_class_name) == 0) app_shutdown();
  if (register_class(routine_address::app_window_proc, kMenuResource, ui_main_class_name) == 0)
    app_shutdown();

  main_window = win32_call<"CreateWindowExA">(0, ui_main_class_name, ui_main_title, kOverlappedWindow,
                                              window_left.get(), window_top.get(), window_width.get(),
                                              window_height.get(), 0, 0, app_instance.get(), 0);
  win32_call<"ShowWindow">(main_window.get(), SW_SHOWDEFAULT);
  win32_call<"UpdateWindow">(main_window.get());
  main_menu = win32_call<"GetMenu">(main_window.get());

  if (display_create() == 0) {
    app_error_box(2, ui_graphics_failure);
    app_shutdown();
  }
  display_palette_setup();
  fps_frame_count = 0;
  start_time = win32_call<"timeGetTime">();
  // The last argument 0 means by command id, so removing one item does not change which item the
  // next number names.
  for (const u32 item : kHiddenMenuItems) win32_call<"DeleteMenu">(main_menu.get(), item, 0);
  fps_display_enabled = 0;

  sound_load_bank();
  look_for_joystick();
  settings_save();
  app_load_ui_strings();
  start_timer();
  start_threads();

  win32_call<"PostMessageA">(main_window.get(), kMsgHideCursor, 0, 0);
  if (fullscreen_at_exit != 0) win32_call<"PostMessageA">(main_window.get(), kMsgFullScreen, 0, 0);
  // This lets app_game_thread leave its wait and call game_main, so the display, the sound bank
  // and the UI strings have to be ready by now.
  game_active = 1;

  const u32 mark = hle_scratch_mark();
  const u32 message = hle_scratch(sizeof(MSG));
  while (app_message_step(message) != 0) {
  }
  hle_scratch_release(mark);
  // Ends the process through crt_exit and does not come back, which is why no value is returned
  // after it.
  app_shutdown();
}
