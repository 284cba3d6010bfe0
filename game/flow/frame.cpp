#include "game/flow/frame.h"

#include "game/actors/anim_script.h"  // script_frame_begin
#include "game/collision/camera.h"
#include "game/flow/cycle.h"
#include "game/flow/flow.h"
#include "game/flow/level.h"
#include "game/flow/pending.h"
#include "game/flow/screens.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "game/platform/pad.h"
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

u32 g_frame_level_record = 0;
u32 g_substate_at_level_start = 0;
u32 g_level_change_check_off = 0;
u32 g_frame_ticks = 0;

namespace {

void frame_reset() {
  g_frame_level_record = g_substate_at_level_start = g_level_change_check_off = g_frame_ticks = 0;
}
TOV_ON_RESET(frame_reset);

constexpr i32 kPixel = 0x10000;
constexpr u32 kLevelsWithoutAbort[2] = {63, 69};  // the title, the demo and the ending's scenes

u32 list_head(u32 n) { return rd32(actor_list_header(n)); }
// The walkers are published for readers of the words; the frame calls them directly.
template <void (*Walker)(u32)>
void walk(u32 first, u32 last) {
  for (u32 n = first; n <= last; ++n) Walker(list_head(n));
}

// One axis of the view: the camera without its fraction, raised to 0 and then kept inside the
// map, in that order. Mended: on a map no larger than the screen that order put the view one
// pixel or more before the map's edge, and the tile layer then drew its first block a whole
// block early, off the screen; such an axis stays at 0.
i32 clamp_view(i32 camera, u32 extent, i32 screen) {
  const i32 limit = static_cast<i32>(extent);
  if (limit <= screen * kPixel) return 0;
  i32 v = camera & ~(kPixel - 1);
  if (v < 0) v = 0;
  if (v >= limit - screen * kPixel) v = limit - (screen + 1) * kPixel;
  return v;
}

void update_scroll(u32 record) {
  const i32 prev_x = static_cast<i32>(view_origin_x.get()) >> 16;
  const i32 prev_y = static_cast<i32>(view_origin_y.get()) >> 16;
  const u32 map = rd32(record + offsetof(level_data, map));
  i32 x = 0, y = 0;
  if (map != 0) {
    const level_map_header h = guest_read<level_map_header>(map);
    x = clamp_view(camera_position_x, h.width, 320);
    y = clamp_view(camera_position_y, h.height, 240);
  }
  view_origin_x = static_cast<u32>(x);
  view_origin_y = static_cast<u32>(y);
  view_half_step_x = static_cast<i16>(((x >> 16) - prev_x) / 2);
  view_half_step_y = static_cast<i16>(((y >> 16) - prev_y) / 2);
  if (parallax_origin_follows != 0) {
    parallax_origin_x = view_origin_x.get();
    parallax_origin_y = view_origin_y.get();
  }
}

void print_centred(u32 id, i32 y) {
  const u32 mark = hle_scratch_mark();
  constexpr u32 kRoom = 128;
  const u32 text = hle_scratch(kRoom);
  win32_call<"LoadStringA">(app_instance.get(), id, text, kRoom);
  text_print(static_cast<u32>(160 * kPixel) - text_width(text) / 2, static_cast<u32>(y * kPixel), text);
  hle_scratch_release(mark);
}

bool slot0_stream_ended() { return guest_read<pad_slot>(pad_slots).stream.active == 0; }

}  // namespace

u32 game_run_frame(u32 record) {
  g_frame_level_record = record;
  script_frame_begin();  // each actor's scripts: one count of work for all of this frame's passes
  if (fade_in_pending != 0) {
    fade_in_pending = 0;
    if (fade_in_suppressed != 1) fade_start(8, 0, 255, 0, 255, 0, 255);
  }
  if (game_abort_request != 0) {
    if (title_return_lock != 0) {
      game_abort_request = 0;
    } else if (level_id >= kLevelsWithoutAbort[0] && level_id <= kLevelsWithoutAbort[1]) {
      game_abort_request = 0;
    } else {
      level_id = kTitleLevel;
      level_change_kind = 1;  // the byte stays set until the level's end
    }
  }
  pad_update();
  if (title_return_lock == 0) voice_service();
  tov_graphics_camera_begin();
  actor_update_walker = kActorListUpdateEntry;
  actor_draw_walker = kActorListDrawEntry;

  if (game_frozen == 0 && tracks_held == 0) {
    const u32 tracks = level_tracks;
    for (i32 i = 0; i < level_track_count; ++i)
      activation_track_update(rd32(tracks + 4 * static_cast<u32>(i)), camera_position_x, camera_position_y,
                              0);
  }
  if (pause_screen_active == 0) {
    level_step_tile_timers(g_frame_level_record);
    level_step_anim_tiles();
  }
  level_apply_pause_command();

  if (game_frozen == 0) {
    // The player runs after every other actor of lists 0-8, whichever list it is on.
    const u32 player = player_actor;
    u32 handler = 0;
    if (player != 0) {
      handler = rd32(player + offsetof(actor, update));
      wr32(player + offsetof(actor, update), 0);
    }
    walk<actor_list_update>(0, 8);
    if (player != 0) {
      wr32(player + offsetof(actor, update), handler);
      if (handler != 0) recomp_icall(handler, {player});
    }
    collision_pass();
    camera_follow();
    walk<actor_list_update>(9, 9);
    camera_apply_shake();
  }
  update_scroll(record);

  tov_graphics_scene_begin();
  if (pause_screen_active == 0) {
    const bool actors = draw_actors != 0, tiles = tiles_hidden == 0;
    if (actors) walk<actor_list_draw>(0, 1);
    tile_group_table = rd32(record + offsetof(level_data, tile_pages));
    if (tiles) {
      tile_draw_layer(rd32(record + offsetof(level_data, map)),
                      rd32(record + offsetof(level_data, anim_tiles)), view_origin_x, view_origin_y);
      tile_chains_splice_back();
    }
    if (actors) walk<actor_list_draw>(2, 7);
    if (tiles) tile_chains_splice_front();
    if (actors) walk<actor_list_draw>(8, 9);
  }
  tov_graphics_scene_end();
  camera_remove_shake();

  if (player_actor != 0 && hub_active == 0) player_frame_hook();
  if (game_frozen != 0 && hub_active == 0 && pause_screen_active != 0) pause_screen_step(player_actor);
  g_frame_ticks = timer_get_ticks();
  if (demo_running != 0 && (frame_counter & 0x10) != 0) {
    print_centred(kDemoCaptionFirst, 80);
    print_centred(kDemoCaptionSecond, 100);
  }
  fade_step();

  const u32 draw = display_pace_frame() | pause_state;
  display_chain_flush(draw);
  if (pause_state == 1) {
    display_save_pause_picture();
    pause_state = 2;
  }
  screen_present(draw);
  game_pause_point();
  if (keep_backdrop_chain == 0) display_chain_cut_at_backdrop();
  if (game_frozen == 0) frame_counter = frame_counter + 1;
  level_draw_backdrop();

  if (title_return_lock == 0 && demo_running != 0) {
    if (pad_read_slot(0) != 0 || slot0_stream_ended()) {
      level_id = kTitleLevel;
      level_change_kind = 1;
    }
  }
  const bool level_changed = g_level_change_check_off == 0 && level_id != current_level;
  return level_changed || static_cast<u32>(play_substate.get()) != g_substate_at_level_start ? 0 : 1;
}
