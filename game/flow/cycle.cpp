/*
 * Loads a level, resets the play state, runs its frames and settles what is played next, keeping
 * or releasing the data on the way. level_play drives the ordinary path: load, prepare, run,
 * unload, with load and unload skipped when a checkpoint restart reuses the data. level_init_state
 * copies level_id into current_level; play may then change level_id, so level_finish reads
 * level_id as the next level and current_level as the one just played. The intro and the ending
 * wrap the same reset and finish in their own loading and frame loops. Waits poll through
 * flow_wait and give up once a quit is requested.
 */
#include "game/flow/cycle.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>

#include "game/actors/script_commands.h"
#include "game/collision/camera.h"
#include "game/collision/player_camera.h"
#include "game/flow/flow.h"
#include "game/flow/frame.h"
#include "game/flow/level.h"
#include "game/flow/level_start.h"
#include "game/flow/loader.h"
#include "game/flow/pending.h"
#include "game/movement/powerups.h"
#include "game/platform/display.h"
#include "game/platform/files.h"
#include "game/platform/memory.h"
#include "game/platform/pad.h"
#include "game/platform/sound.h"
#include "game/platform/switch_cases.h"
#include "game/platform/ui_strings.h"
#include "game/platform/voice.h"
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

// After a game over this holds kReloadLevel (1000): still >= 0, so level_unload releases the data,
// but unequal to the level about to be played, so the data is not taken for a checkpoint retry.
i32 g_resident_level = -1;
u32 g_level_prepared = 0;
u32 g_game_over_flag = 0;
// Holds the signed checkpoint number cast to u32; a -1 comes back unchanged when level_finish
// casts it to i32 again.
u32 g_bonus_return_checkpoint = 0;
u32 g_last_ordinary_level = 0;
u32 g_intro_enabled = 1;
u32 g_intro_backdrop = 0;
i32 g_camera_origin_x = 0, g_camera_origin_y = 0;
u32 g_playing_track = 0;
u8 g_pause_command = 0;

namespace {

// One pixel in 16.16 fixed point, so 160 px is 160 * 0x10000 = 0xA00000.
constexpr i32 kPixel = 0x10000;
constexpr u32 kLivesCheat = 99;
// Indexed by pause action minus 1: action 3 gives kPowerups[2], which is 6.
constexpr u32 kPowerups[5] = {5, 4, 6, 2, 8};
// The scenes of the ending whose camera origin is (120, 120).
constexpr u32 kCentredScenes[3] = {69, 134, 139};
constexpr u32 kCameraSettleFollows = 16;

u32 g_main_bundle = 0;  // guest bundle_record
u32 g_main_bundle_open = 0;
std::array<u8, kLevelCount> g_bonus_marker{};

// Has to repeat the initial values given above; a word added there and not here would carry its
// old value across a reset. Dropping g_main_bundle makes level_main_bundle allocate a new record
// on its next call.
void cycle_reset() {
  g_resident_level = -1;
  g_level_prepared = g_game_over_flag = g_bonus_return_checkpoint = g_last_ordinary_level = 0;
  g_intro_enabled = 1;
  g_intro_backdrop = 0;
  g_camera_origin_x = g_camera_origin_y = 0;
  g_playing_track = 0;
  g_pause_command = 0;
  g_main_bundle = g_main_bundle_open = 0;
  g_bonus_marker.fill(0);
}
TOV_ON_RESET(cycle_reset);

u32 attr(u32 id, u32 byte) { return rd8(level_attr_record(id) + byte); }
// True when the data in memory belongs to the level about to be played and a checkpoint is
// pending: resident 12, level_id 12, checkpoint 2 is a retry, level_id 13 is not. The answer
// changes as its words do, so level_play asks before level_init_state spends the checkpoint, and
// level_finish before it rewrites level_id.
bool checkpoint_retry() {
  return checkpoint_number >= 1 && g_resident_level == static_cast<i32>(level_id.get());
}

u32 map_of(u32 record) { return rd32(record + offsetof(level_data, map)); }

void camera_origin(i32 x, i32 y) {
  g_camera_origin_x = x * kPixel;
  g_camera_origin_y = y * kPixel;
}

// The start/confirm buttons that skip the intro and the ending's scenes (pressed bytes).
bool skip_pressed() {
  constexpr u32 kSkipButtons[3] = {4, 5, 6};
  for (const u32 b : kSkipButtons)
    if (rd8(button_bytes + kButtonPressed + b) != 0) return true;
  return false;
}

// The camera starts on the player: raised to 0, then kept inside the map (a map of 320 px or
// less leaves it negative), and followed until its bands and limits have settled.
void place_camera() {
  const u32 player = player_actor;
  if (player != 0) {
    const i32 x = static_cast<i32>(rd32(player + offsetof(actor, x)));
    const i32 y = static_cast<i32>(rd32(player + offsetof(actor, y)));
    camera_player_previous_x = x;
    camera_player_previous_y = y;
    // Puts the player 160 px right of and 168 px below the camera corner: a player at x = 400 px
    // gives a camera x of 240 px. The subtraction is done unsigned so that it wraps instead of
    // overflowing a signed value.
    camera_position_x = static_cast<i32>(static_cast<u32>(x) - 160 * kPixel);
    camera_position_y = static_cast<i32>(static_cast<u32>(y) - 168 * kPixel);
    camera_clamp_to_map();
  }
  for (u32 i = 0; i < kCameraSettleFollows; ++i) camera_follow();
  view_origin_x = static_cast<u32>(camera_position_x.get());
  view_origin_y = static_cast<u32>(camera_position_y.get());
  view_half_step_x = 0;
  view_half_step_y = 0;
}

// Builds one activation track for each entry of the map's zero-terminated pointer list. A list's
// first word is passed as a signed argument and its entries begin 4 bytes later. A record without
// a map, or a map with no lists, leaves the count and the table at 0, which update_tracks and
// free_tracks accept.
void create_tracks(u32 record) {
  level_track_count = 0;
  level_tracks = 0;
  const u32 map = map_of(record);
  const u32 lists = map != 0 ? guest_read<level_map_header>(map).tracks : 0;
  if (lists == 0) return;
  u32 count = 0;
  while (rd32(lists + 4 * count) != 0) ++count;
  if (count == 0) return;
  const u32 table = mem_alloc(4 * count);
  level_tracks = table;
  for (u32 i = 0; i < count; ++i) {
    const u32 list = rd32(lists + 4 * i);
    const u32 track =
        activation_track_create(list + 4, static_cast<i32>(rd32(list)), kActorSpawnPlacedEntry, 320 * kPixel,
                                240 * kPixel, 0, 0, track_window_margin, track_spawn_margin);
    wr32(table + 4 * i, track);
    // Raised after the entry is written, so that a walk over the table during creation meets
    // filled entries and not uninitialised ones.
    level_track_count = static_cast<i32>(i + 1);
  }
  // A second pass, so that the whole table exists before the first start key spawns an actor.
  for (u32 i = 0; i < count; ++i) activation_track_spawn_start_keys(rd32(table + 4 * i));
  actor_free_removed();
}

void update_tracks(u32 reset) {
  for (i32 i = 0; i < level_track_count; ++i)
    activation_track_update(rd32(level_tracks + 4 * static_cast<u32>(i)), camera_position_x,
                            camera_position_y, reset);
}

void free_tracks() {
  const u32 table = level_tracks;
  // The track pointers live in the table, so the tracks go first and the table last.
  for (i32 i = level_track_count - 1; i >= 0; --i) mem_free(rd32(table + 4 * static_cast<u32>(i)));
  if (table != 0) mem_free(table);
  level_tracks = 0;
  level_track_count = 0;
}

void wait_level_start(u32 record) {
  while (level_start_step(record) != 1)
    if (!flow_wait()) return;
}

// The intro's data: member 4 of the level's second bundle when it has one, else of its main
// bundle.
u32 intro_source() { return level_second_bundle_open != 0 ? level_second_bundle.get() : level_main_bundle(); }

}  // namespace

// The quit word is tested on both sides of the wait: a quit already pending costs no wait, and one
// that arrives during it is reported at once.
bool flow_wait() {
  if (game_quit_request != 0) return false;
  tov_guest_wait();
  return game_quit_request == 0;
}

u32 level_main_record() { return level_record; }

u32 level_main_bundle() {
  if (g_main_bundle == 0) g_main_bundle = hle_alloc_guest(sizeof(bundle_record));
  return g_main_bundle;
}

// Plays level_id once. When the run ends with a checkpoint pending in the same level, it returns
// with the data still loaded; the next call then skips level_load, and level_prepare returns at
// once because g_level_prepared is still 1.
void level_play() {
  if (player_common_set == 0) {
    screen_show_banner_once();
    level_request_player_set();
    while (level_poll_player_set() == 0)
      if (!flow_wait()) return;
  }
  if (!checkpoint_retry()) level_load();
  level_prepare();
  level_run();
  if (checkpoint_number > 0 && g_resident_level == static_cast<i32>(level_id.get())) return;
  level_unload();
}

void level_load() {
  // A level is already in memory, for instance the one game_run_intro loaded while the intro
  // played.
  if (g_resident_level >= 0) return;
  vram_cache_reset(1);
  backdrop_draw(1);
  sprite_set_cache_clear();
  // Cleared with the new load, so that level_prepare runs the start sequence and the map set-up
  // for it.
  g_level_prepared = 0;
  g_resident_level = static_cast<i32>(level_id.get());
  level_open_bundles();
  level_queue_chunks(level_main_bundle(), level_main_record(), kMemberMap);
}

// Each bundle has its own open flag, so a repeated call opens nothing twice; it also means the
// bundles of one level must be closed before another level's can be opened. A second bundle id of
// 0 means the level has none.
void level_open_bundles() {
  const u32 main = attr(level_id, kAttrBundle), second = attr(level_id, kAttrSecondBundle);
  if (g_main_bundle_open == 0) {
    file_open_bundle(0, level_main_bundle(), main);
    g_main_bundle_open = 1;
  }
  if (level_second_bundle_open == 0 && second != 0) {
    file_open_bundle(0, level_second_bundle, second);
    level_second_bundle_open = 1;
  }
}

void level_close_bundles() {
  if (g_main_bundle_open != 0) {
    file_close_bundle(level_main_bundle());
    g_main_bundle_open = 0;
  }
  if (level_second_bundle_open != 0) {
    file_close_bundle(level_second_bundle);
    level_second_bundle_open = 0;
  }
}

void level_prepare() {
  if (g_level_prepared != 0) return;
  g_level_prepared = 1;
  screen_show_banner_once();
  const u32 record = level_main_record();
  while (level_start_step(record) != 1)
    if (!flow_wait()) return;  // a close: the map is never set up, and nothing runs on it
  level_setup_map(record);
}

// Does nothing until level_prepare has been entered for the resident level. The id is set to -1
// here, which is what lets the next level_load go ahead.
void level_unload() {
  if (g_level_prepared == 0 || g_resident_level < 0) return;
  sprite_set_cache_clear();
  sprite_graphics_free();
  tile_graphics_free();
  sound_unload_stub(2);
  level_free_map(level_main_record());
  g_resident_level = -1;
  level_close_bundles();
}

void level_run() {
  if (game_quit_request != 0) return;
  camera_origin(160, 192);
  const u32 record = level_main_record();
  level_init_state(record);
  display_clear_frame();
  while (game_quit_request == 0 && game_run_frame(record) != 0) {
  }
  level_finish(record);
}

// Puts the words of play back to their starting values, then creates the tracks and places the
// player and camera. The order matters: player_actor and the start position are cleared before
// create_tracks and read after it, and the camera is placed from the player's final position.
void level_init_state(u32 record) {
  g_frame_level_record = record;
  level_record = record;  // the record shown: the intro's while the intro plays
  draw_actors = 1;
  tiles_hidden = 0;
  player_actor = 0;
  game_frozen = 0;
  pause_screen_active = 0;
  hub_active = 0;
  level_change_kind = 0;
  fade_in_suppressed = 0;
  fade_in_pending = 1;
  parallax_enabled = 1;
  parallax_origin_follows = 1;
  parallax_origin_x = 0;
  parallax_origin_y = 0;
  frame_counter = 4;
  static_palette_index = 0;  // the first static palette, the one every level's table holds
  keep_backdrop_chain = 1;   // the player may pause
  sprite_set_registry_reset();
  // No exit is pending when a level starts: the player's exit step reads these as "none".
  exit_request_level = -1;
  exit_request_checkpoint = -1;
  exit_request_case = -1;
  exit_level = -1;
  exit_case = -1;
  player_no_hurt_switch = 0;
  for (const u32 w : tile_switch_state_words) wr32(w, 0);
  for (const u32 w : tile_switch_count_words) wr32(w, 0);
  item_use_signal = 0;
  camera_position_x = 0;
  camera_position_y = 0;
  camera_shake_x = 0;
  camera_shake_y = 0;
  camera_scroll_lock_x = 0;
  camera_scroll_lock_y = 0;
  camera_follow_enabled = 1;
  // The start marker sets them; a level without one must not reuse the previous level's.
  player_start_x = -1;
  player_start_y = -1;

  // A restart point reached on an earlier visit is where the player starts again.
  const u32 id = level_id;
  // A positive checkpoint number, as on a retry, wins over the stored restart point. The id test
  // keeps the lookup inside the restart_points table.
  if (checkpoint_number <= 0 && id < kLevelIds && restart_points.get(id) != 0)
    checkpoint_number = static_cast<i32>(restart_points.get(id));
  arrival_marker_number = static_cast<u32>(checkpoint_number.get());

  create_tracks(record);
  const u32 player = player_actor;
  if (player != 0 && player_start_x >= 0) {
    wr32(player + offsetof(actor, x), static_cast<u32>(player_start_x.get()));
    wr32(player + offsetof(actor, y), static_cast<u32>(player_start_y.get()));
    wr32(player + offsetof(actor, pending_state), 1);  // every level begins with the player's state 1
  } else if (player != 0 && debug_print_enabled != 0) {
    std::fprintf(stderr, "[tov] level %u has no player start\n", id);
  }
  checkpoint_number = -1;  // spent: a later visit starts from its restart point or the start

  place_camera();
  // Runs after place_camera, since the tracks are updated against the camera position.
  update_tracks(1);

  const u32 track = attr(level_id, kAttrMusic);
  // A track that is already playing goes on without a restart. It can still be playing here
  // because level_finish kept it for a retry or under the keep-music flag.
  if (track != 0 && track != g_playing_track) {
    music_play_looped();
    g_playing_track = track;
  }

  g_substate_at_level_start = static_cast<u32>(play_substate.get());
  current_level = level_id.get();

  player_reset_stats();
  if (g_demo_reading != 0) {
    g_demo_reading = 0;
    demo_running = 1;
    pad_slot_play_stream(0, demo_buffer, 0);
  }
}

// Settles the next level, then frees the actors and tracks and runs the closing fade or
// transition. After a quit request it returns before any of this.
void level_finish(u32 /*record*/) {
  if (game_quit_request != 0) return;
  // Taken now because the steps below may change level_id, g_resident_level and checkpoint_number,
  // all of which the test reads.
  const bool retry = checkpoint_retry();
  // An intro (title_return_lock set) and a retry skip this block, so the voice group and the idle
  // set stay in place for the play that follows.
  if (title_return_lock == 0 && !retry) {
    while (voice_poll_load() == 0)
      if (!flow_wait()) return;
    while (voice_poll_playing() == 0)
      if (!flow_wait()) return;
    voice_reset();
    voice_clear_group();
    while (idle_set_poll() == 0)
      if (!flow_wait()) return;
    idle_set_free();
  }
  if (demo_running != 0) {
    demo_running = 0;
    pad_slot_stop_stream(0);
    menu_buttons_restore();
    level_id = kTitleLevel;
    level_change_kind = 1;
  }
  if (!retry && g_game_over_flag != 0) {
    play_substate = kSubstateText;
    level_change_kind = 1;
    // Makes level_play unload and load afresh, although level_id goes back to the same level.
    g_resident_level = kReloadLevel;
    level_id = current_level.get();
  }
  // Leaving a side level returns to the stored level and checkpoint, unless the game is being
  // aborted. Otherwise, if the next level is a bonus level, the way back is stored: going from
  // level 12 to a bonus level stores 12, and the end of the bonus level puts 12 back into
  // level_id.
  if (side_level_active != 0) {
    if (game_abort_request == 0) {
      level_id = side_level_return.get();
      checkpoint_number = static_cast<i32>(g_bonus_return_checkpoint);
    }
    side_level_active = 0;
  } else if (attr(level_id, kAttrFlags) & kAttrBonusLevel) {
    side_level_active = 1;
    side_level_return = current_level.get();
    g_bonus_return_checkpoint = static_cast<u32>(checkpoint_number.get());
    g_bonus_marker[level_id] = 1;
  }
  actor_remove_all();
  free_tracks();
  // Computed after level_id and the checkpoint are final. When the data stays, the music is left
  // alone even if the level lacks the keep-music flag.
  const bool keeps_data = (title_return_lock != 0 || checkpoint_number > 0) &&
                          g_resident_level == static_cast<i32>(level_id.get());
  if (!keeps_data) level_update_music(0);
  switch (level_change_kind) {
    case 1:
      fade_start(10, 0, 0, 0, 0, 0, 0);
      fade_run();
      break;
    case 3:
      break;
    default:
      transition_run();
  }
  tov_graphics_hold_black(0);
  backdrop_draw(1);
  if (title_return_lock == 0 && (attr(current_level, kAttrFlags) & kAttrNotOrdinary) == 0)
    g_last_ordinary_level = current_level;
  game_abort_request = 0;
}

u8 level_bonus_marker(u32 id) {
  level_attr_record(id);  // a level outside the tables ends the game
  return g_bonus_marker[id];
}

// With stop 0 the music survives if level_id names the same track and has the keep-music bit:
// track 5 followed by a flagged level with track 5 plays on, while without the flag it stops and
// level_init_state starts it again. A nonzero stop ends it regardless.
void level_update_music(u32 stop) {
  if (g_playing_track == 0) return;
  const u32 rec = level_attr_record(level_id);
  if (stop == 0 && rd8(rec + kAttrMusic) == g_playing_track && (rd8(rec + kAttrFlags2) & kAttrKeepMusic))
    return;
  music_stop();
  g_playing_track = 0;
}

void level_restart_tracks() { update_tracks(1); }

void level_draw_backdrop() {
  if (pause_screen_active != 0) return;  // the pause screen keeps the last backdrop
  if (g_intro_backdrop == 1) backdrop_make_static();
  backdrop_draw(0);
}

i32 pause_command_action(u8 command) {
  if (command < 2 || command > 8) return -1;
  std::array<u32, 7> targets{};
  for (u32 i = 0; i < 7; ++i) targets[i] = rd32(pause_command_cases + 4 * i);
  // Copied out before the fallback sorts the array. Commands that share a target get the same
  // action: with targets 30, 10, 30, 20, 20, 10, 30, command 4 has 30, the distinct values are 10,
  // 20, 30, and its rank is 2.
  const u32 mine = targets[command - 2];
  const u32 named = switch_cases::case_of(switch_cases::case_switch::pause_command_cases, mine);
  if (named != switch_cases::kNoCase) return static_cast<i32>(named);
  // Without the file: taken as lying in the game in the order the actions are listed here, so
  // a target's rank among the table's distinct targets names its action (an assumption).
  std::sort(targets.begin(), targets.end());
  const auto end = std::unique(targets.begin(), targets.end());
  return static_cast<i32>(std::lower_bound(targets.begin(), end, mine) - targets.begin());
}

// Values outside 0-6, including the -1 of pause_command_action, change nothing. The no-hurt switch
// lasts until level_init_state clears it at the next level start.
void pause_command_apply(i32 action) {
  if (action == 0) {
    player_lives = kLivesCheat;
    player_keep_lives_switch = 1;
  } else if (action >= 1 && action <= 5) {
    player_item_resume = static_cast<i32>(kPowerups[action - 1]);  // started when the pause ends
  } else if (action == 6) {
    player_no_hurt_switch = 1;
  }
}

void level_apply_pause_command() {
  // Returns before the command is marked done, so it stays pending while a demo or side level is
  // played.
  if (level_id == kLevelDemo || side_level_active != 0) return;
  const u8 command = g_pause_command;
  if (command < 2 || command > 8) return;
  // 11 lies outside 2-8, so a later call does not apply the command again.
  g_pause_command = kPauseCommandDone;
  pause_command_apply(pause_command_action(command));
}

// Plays the level's intro, if it has one, while the level itself is being loaded. It leaves the
// level resident but not prepared: a following level_play skips the load and still sets up the
// map.
void game_run_intro() {
  level_unload();
  const u32 intro = intro_level_record;  // the record the game data's word holds
  if (g_intro_enabled != 0 && (attr(level_id, kAttrFlags) & kAttrHasIntro) != 0) {
    vram_cache_reset(1);
    level_open_bundles();
    // From here on this also marks an intro in progress, both for the tests below and for
    // level_finish.
    title_return_lock = 1;
    g_intro_loading = 1;
    level_queue_chunks(intro_source(), intro, kMemberMap);
    g_intro_loading = 0;
    while (map_of(intro) == 0) {
      if (!flow_wait()) {
        title_return_lock = 0;
        return;
      }
    }
    level_setup_map(intro);
  }
  level_load();
  const u32 record = level_main_record();
  if (title_return_lock != 0) {
    camera_origin(160, 192);
    level_init_state(intro);
    g_intro_backdrop = 1;
    display_clear_frame();
    while (game_run_frame(intro) != 0) {
      if (skip_pressed() || game_quit_request != 0) break;
      // Advances the level's own start sequence by a step per intro frame. The result can be
      // ignored because wait_level_start finishes whatever remains, also after a skipped intro.
      level_start_step(record);
    }
    level_finish(intro);
    g_intro_backdrop = 0;
    level_record = record;  // the intro is no longer shown
  }
  wait_level_start(record);
  if (title_return_lock != 0) {
    // Reached after a quit during the wait too, so the intro's map is freed and the lock cleared
    // before the function returns.
    level_free_map(intro);
    title_return_lock = 0;
  }
  if (game_quit_request != 0) return;
  play_substate = kSubstateLevel;
  vram_cache_reset(0);
}

// Plays a zero-terminated list of scenes, chosen by whether bit 2 of the progress is set for each
// checked level; one level without it selects the other list. The scenes bypass level_load and
// level_play, so this loop opens, sets up and frees them itself.
void game_run_ending() {
  level_update_music(1);
  bool complete = true;
  for (const u32 id : kEndingCheckedLevels)
    if ((level_progress.get(id) & 2) == 0) complete = false;
  const u32 list = complete ? ending_scenes_complete : ending_scenes_other;
  level_release_player_set();
  level_unload();
  g_level_change_check_off = 1;
  const u32 record = level_main_record();
  for (u32 i = 0; game_quit_request == 0; ++i) {
    const u32 scene = rd8(list + i);
    if (scene == 0) break;
    g_last_ordinary_level = level_id;
    vram_cache_reset(1);
    level_id = scene;
    level_open_bundles();
    level_queue_chunks(level_main_bundle(), record, kMemberMap);
    wait_level_start(record);
    if (game_quit_request != 0) break;
    level_setup_map(record);
    // Clears the open flags; otherwise level_open_bundles would skip the next scene's bundle and
    // its chunks would be queued from this one.
    level_close_bundles();
    const bool centred =
        std::find(std::begin(kCentredScenes), std::end(kCentredScenes), scene) != std::end(kCentredScenes);
    if (centred)
      camera_origin(120, 120);
    else
      camera_origin(0, 1000);
    // Set before level_init_state, which records play_substate as the value at level start.
    play_substate = kSubstateDemo;
    game_mode = 6;
    level_init_state(record);
    // Has to follow level_init_state, which clears it; 1 makes level_finish fade out instead of
    // running the transition.
    level_change_kind = 1;
    display_clear_frame();
    // The frame comes first in the condition, so a scene shows at least one frame even if a skip
    // button is already pressed.
    while (game_run_frame(record) != 0 && game_abort_request == 0 && !skip_pressed() &&
           game_quit_request == 0) {
    }
    level_finish(record);
    // Freed by hand because g_resident_level does not name the scene, so level_unload would not
    // release it.
    sprite_graphics_free();
    tile_graphics_free();
    sound_unload_stub(2);
    level_free_map(record);
  }
  // A later game tests level changes again.
  g_level_change_check_off = 0;
  play_substate = kSubstateLeave;
  game_mode = 2;
}
