// The game thread's side of the pause handshake, the UI thread's wait for it, and the menus'
// identity button map.
#include "game/flow/flow.h"
#include "game/platform/display.h"
#include "game/platform/input.h"
#include "game/platform/pad.h"
#include "runtime/recomp.h"

u32 game_pause_wait() {
  if (game_mode != 2 && game_mode != 6) return 0;
  pause_state = 1;
  while (game_thread_alive != 0 && game_quit_request == 0) {
    win32_call<"Sleep">(0);
    if (banner_on_screen != 0) display_show_paused();
  }
  return 1;
}

void game_pause_point() {
  if (pause_state != 2) return;
  game_thread_alive = 0;
  while (pause_state != 0 && game_quit_request == 0) {
    win32_call<"Sleep">(0);
    input_read_controls(0);  // key state stays current while parked
  }
  game_thread_alive = 1;
}

void game_pause_release() { pause_state = 0; }

namespace {
// The player's configurable bindings among the pad's button numbers.
constexpr u8 kConfigurable[8] = {4, 5, 6, 8, 9, 12, 13, 14};
}  // namespace

void menu_buttons_identity() {
  for (u32 i = 0; i < 8; ++i) {
    const u32 entry = button_map + kConfigurable[i];
    button_map_saved.set(i, rd8(entry));
    wr8(entry, kConfigurable[i]);
  }
}

void menu_buttons_restore() {
  for (u32 i = 0; i < 8; ++i) wr8(button_map + kConfigurable[i], button_map_saved.get(i));
}
