// The game thread's side of the pause handshake, and the UI thread's wait for it.
#include "game/flow/flow.h"
#include "game/platform/display.h"
#include "game/platform/input.h"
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
