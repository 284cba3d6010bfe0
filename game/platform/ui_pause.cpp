// The UI thread's half of the pause handshake.
#include "game/platform/ui_pause.h"

#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/error_box.h"
#include "game/platform/movie.h"
#include "game/platform/sound.h"
#include "graphics/graphics_guest.h"
#include "runtime/recomp.h"

void app_pause_game() {
  if (game_active == 0 || error_box_kind != 0) return;
  if (movie_window != 0) {
    movie_pause();
    if (display_mode == 2) display_set_mode(1);
    game_active = 0;
    return;
  }
  if (game_pause_wait() == 0) return;  // this game mode allows no pause
  stream_pause();
  if (display_mode == 2) display_set_mode(1);
  game_active = 0;
}

void app_resume_game() {
  // On a GPU-owned picture the host clears it itself and the game skips its own clearing.
  const bool host_cleared = tov_graphics_native_operation(kAppResumeGameEntry) == 1;
  if (!host_cleared) tov_graphics_cpu_access();
  if (game_active != 0) return;
  if (movie_window == 0) {
    // No video memory without its section.
    if (!host_cleared && video_memory_base != 0) display_zero_frame();
    if (display_mode == 1) display_set_mode(2);
    stream_pause_request = 0;
    game_pause_release();
  } else {
    if (display_mode == 1) display_set_mode(2);
    movie_resume();
  }
  game_active = 1;
}
RECOMP_CDECL(kAppResumeGameEntry, app_resume_game);
