// Stand-in guest addresses of game routines that must be reachable by address but whose true
// entry address is not known here. They lie in [0x0F000000, 0x10000000): above any part of the
// game image and below the window where guest memory is placed, so no guest code or data can ever
// sit there. Routines whose true address is known are registered at it beside their function.
//
// Every routine of the list is a stand-in. Its group names the game data that reaches it by its
// true address (actor types, the tile attribute table, handler tables); "" marks one that only
// this project's code or Windows reaches, by whatever address it is handed. A packager who knows
// the true addresses gives them to the build (TOV_ROUTINE_ADDRESSES): each routine is then
// registered there as well. No other file spells these numbers.
#pragma once

#include "runtime/types.h"

namespace routine_address {

inline constexpr u32 kStandInBase = 0x0F000000;
inline constexpr u32 kStandInEnd = 0x10000000;

// The n-th stand-in address (16 bytes apart, like entry points of real code).
constexpr u32 stand_in(u32 n) { return kStandInBase + 16 * n; }
constexpr bool is_stand_in(u32 va) { return va >= kStandInBase && va < kStandInEnd; }

// X(name, n, group): the routine `name` at stand_in(n).
// clang-format off
#define TOV_ROUTINE_STAND_INS(X) \
  X(app_window_proc, 1, "") \
  X(app_aux_window_proc, 2, "") \
  X(app_game_thread, 3, "") \
  X(stream_thread, 4, "") \
  X(timer_tick, 5, "") \
  X(pad_reader_controls, 6, "") \
  X(pad_reader_external, 7, "") \
  X(pad_reader_idle_1, 8, "") \
  X(pad_reader_idle_2, 9, "") \
  X(pad_reader_idle_3, 10, "") \
  X(pad_reader_idle_4, 11, "") \
  X(pad_reader_idle_5, 12, "") \
  X(pad_reader_idle_6, 13, "") \
  X(pad_reader_idle_7, 14, "") \
  X(pad_reader_idle_8, 15, "") \
  X(chunk_read_done, 400, "") \
  X(tile_block_left_edge, 1000, "tiles") \
  X(tile_block_right_edge, 1001, "tiles") \
  X(tile_block_top_edge, 1002, "tiles") \
  X(tile_block_bottom_edge, 1003, "tiles") \
  X(tile_block_left_edge_player, 1004, "tiles") \
  X(tile_block_right_edge_player, 1005, "tiles") \
  X(tile_block_top_edge_player, 1006, "tiles") \
  X(tile_block_bottom_edge_player, 1007, "tiles") \
  X(tile_block_top_edge_sloped, 1008, "tiles") \
  X(tile_kill_player, 1009, "tiles") \
  X(tile_kill_block_left_edge, 1010, "tiles") \
  X(tile_kill_block_right_edge, 1011, "tiles") \
  X(tile_kill_block_top_edge, 1012, "tiles") \
  X(tile_kill_block_bottom_edge, 1013, "tiles") \
  X(tile_kill_pass, 1014, "tiles") \
  X(tile_kill_lower_half, 1015, "tiles") \
  X(tile_hurt_player, 1016, "tiles") \
  X(tile_hurt_block_left_edge, 1017, "tiles") \
  X(tile_hurt_block_right_edge, 1018, "tiles") \
  X(tile_hurt_block_top_edge, 1019, "tiles") \
  X(tile_hurt_block_bottom_edge, 1020, "tiles") \
  X(tile_hurt_pass, 1021, "tiles") \
  X(tile_pass_non_player, 1022, "tiles") \
  X(tile_pass_through_1, 1023, "tiles") \
  X(tile_pass_through_2, 1024, "tiles") \
  X(tile_pass_through_3, 1025, "tiles") \
  X(tile_pass_through_4, 1026, "tiles") \
  X(player_touch_callback, 900, "") \
  X(player_contact_noop, 1400, "paths") \
  X(solid_contact_step, 1401, "paths") \
  X(path_restart_handler, 1402, "paths") \
  X(screen_lock_barrier_hard_update, 1403, "barriers") \
  X(screen_lock_barrier_soft_update, 1404, "barriers") \
  X(scroll_lock_trigger_update, 1405, "barriers") \
  X(camera_mode_step, 1406, "camera") \
  X(camera_script_reset, 1407, "camera") \
  X(sprite_set_cache_use, 1200, "parallax") \
  X(parallax_layer_update, 1201, "parallax") \
  X(parallax_noop_handler, 1202, "parallax") \
  X(player_wall_callback_left, 1600, "") \
  X(player_wall_callback_right, 1601, "") \
  X(conveyor_effect_draw, 1602, "player") \
  X(bubble_draw, 1603, "player") \
  X(bubble_removed, 1604, "player") \
  X(tile_bounce_left_edge, 1610, "tiles") \
  X(tile_bounce_right_edge, 1611, "tiles") \
  X(tile_bounce_top_edge, 1612, "tiles") \
  X(tile_bounce_bottom_edge, 1613, "tiles") \
  X(tile_debug_cell, 1614, "tiles") \
  X(ground_ahead_callback, 1615, "") \
  X(player_draw_handler, 2100, "player") \
  X(hud_init, 2200, "HUD") \
  X(hud_draw, 2201, "HUD") \
  X(hud_floating_number, 2202, "HUD") \
  X(menu_title_init, 2203, "title") \
  X(menu_title_step, 2204, "title") \
  X(menu_password_screen, 2205, "") \
  X(menu_password_letters, 2206, "") \
  X(menu_password_help, 2207, "") \
  X(hub_setup, 2300, "hub") \
  X(hub_controller_update, 2301, "hub") \
  X(hub_controller_draw, 2302, "hub") \
  X(hub_entrance_refresh, 2303, "hub") \
  X(hub_entrance_check, 2304, "hub") \
  X(hub_mode_step, 2305, "hub") \
  X(hub_sign_request, 2306, "hub") \
  X(hub_sign_update, 2307, "hub") \
  X(hub_sign_draw, 2308, "hub") \
  X(hub_sign_init, 2309, "hub") \
  X(menu_box_update, 2310, "hub") \
  X(menu_box_draw, 2311, "hub")

// clang-format on

#define TOV_ROUTINE_DECLARE(name, n, group) inline constexpr u32 name = stand_in(n);
TOV_ROUTINE_STAND_INS(TOV_ROUTINE_DECLARE)
#undef TOV_ROUTINE_DECLARE

// The eight pad readers that answer 0, and the four identical pass-through tile handlers.
constexpr u32 pad_reader_idle(u32 n) { return stand_in(7 + n); }       // stand-ins
constexpr u32 tile_pass_through(u32 n) { return stand_in(1022 + n); }  // stand-ins

struct stand_in_routine {
  const char* name;
  u32 address;
  const char* group;  // "" where only this project's code or Windows reaches it
};
#define TOV_ROUTINE_ROW(name, n, group) stand_in_routine{#name, stand_in(n), group},
inline constexpr stand_in_routine kStandInRoutines[] = {TOV_ROUTINE_STAND_INS(TOV_ROUTINE_ROW)};
#undef TOV_ROUTINE_ROW

}  // namespace routine_address
