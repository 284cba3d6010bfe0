// The game thread's outermost control: the top-level modes (movies, games, idle), one game's
// set-up and teardown, and the play sub-states inside a game.
#include <cstddef>

#include "game/actors/pool.h"
#include "game/collision/camera.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/flow/pending.h"
#include "game/flow/screens.h"
#include "game/platform/files.h"
#include "game/platform/input.h"
#include "game/platform/memory.h"
#include "game/platform/movie.h"
#include "game/platform/pad.h"
#include "game/platform/sound.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/font.h"
#include "game/render/screen.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "game/render/vram_cache.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

u32 g_text_screen_number = 0;

namespace {

u32 g_font = 0;        // guest font_record
u32 g_game_word = 0;   // the second per-game word cleared at start
u32 g_movie_flag = 0;  // guest word the UI thread sets when the movie ends

void main_loop_reset() { g_text_screen_number = g_font = g_game_word = g_movie_flag = 0; }
TOV_ON_RESET(main_loop_reset);

u32 movie_flag() {
  if (g_movie_flag == 0) g_movie_flag = hle_alloc_guest(4);
  return g_movie_flag;
}

// Waits until the movie ends or a quit is requested; either way the mode then advances.
void play_movie(u32 name, u32 sleep_ms) {
  const u32 finished = movie_flag();
  wr32(finished, 0);
  movie_request_play(name, finished);
  while (rd32(finished) == 0) {
    if (game_quit_request != 0) return;
    win32_call<"Sleep">(sleep_ms);
    // A held control stops the movie: one request per poll until it reports its end.
    if (input_read_controls() != 0 && movie_pending != 0) movie_request_stop();
  }
}

void run_mode() {
  switch (game_mode) {
    case 0:
      play_movie(opening_movie_name, 0);
      game_mode = 1;
      break;
    case 1:
      if (game_abort_request == 0) play_movie(second_movie_name, 0);
      game_abort_request = 0;
      game_mode = 2;
      break;
    case 2:
      level_id = kTitleLevel;
      play_substate = kSubstateLevel;
      game_run();
      level_id = kTitleLevel;
      play_substate = kSubstateLevel;
      break;
    case 3:
      game_mode = 2;
      break;
    case 4:
      play_movie(closing_movie_name, 100);
      game_mode = 6;
      break;
    case 5:
      play_substate = kSubstateDemo;
      game_run();
      break;
    case 6:
      // Nothing runs until a restart or a quit request.
      win32_call<"Sleep">(0);
      break;
    default:
      break;
  }
}

}  // namespace

u32 game_main(u32 skip_movies) {
  game_thread_alive = 1;
  packet_arena_reset();
  display_chain_reset();
  screen_init();
  g_text_screen_number = 0;
  g_game_word = 0;
  pad_init_slots();
  if (skip_movies != 0) game_mode = 2;
  if (game_quit_request < 2) {
    for (;;) {
      if (game_quit_request == 1) {
        game_quit_request = 0;
        game_mode = 2;
      }
      run_mode();
      if (game_quit_request >= 2) break;
    }
  }
  game_thread_alive = 0;
  return 0;
}

void game_run() {
  display_chain_reset();
  sound_init();
  screen_clear_and_show();
  screen_show_banner_once();
  file_load_resident();
  demo_buffer = mem_alloc(kDemoBufferBytes);
  fade_reset();
  if (g_font == 0) g_font = hle_alloc_guest(sizeof(font_record));
  font_load(g_font, numbered_files_source, 1);
  actor_pool_init();
  collision_init();
  loader_init_pool();
  player_reset_new_game();
  game_run_substates();
  level_release_player_set();
  loader_free_pool();
  font_free(g_font);
  file_close_all();
  screen_hide();
  sound_shutdown();
  mem_free_all();
  demo_buffer = 0;
}

void game_run_substates() {
  while (game_quit_request == 0) {
    const i32 substate = play_substate;
    if (substate == kSubstateText) {
      text_screen_run();
    } else if (substate == kSubstateLevel) {
      level_play();
    } else if (substate == kSubstateIntro) {
      game_run_intro();
    } else if (substate == kSubstateEnding) {
      game_run_ending();
    } else if (substate == kSubstateDemo) {
      const u32 saved = level_id;
      level_id = kLevelDemo;
      g_demo_requested = 1;
      level_play();
      level_id = saved;
      play_substate = kSubstateLevel;
    } else if (substate == kSubstateReplay) {
      play_substate = kSubstateLevel;
    } else {
      break;
    }
  }
  level_update_music(1);
}
