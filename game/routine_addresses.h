// Stand-in guest addresses of game routines that must be reachable by address (window and
// timer procedures handed to Windows, thread start routines) but whose true entry address is
// not known. They lie in [0x0F000000, 0x10000000): above any part of the game image and below
// the window where guest memory is placed, so no guest code or data can ever sit there.
// Each is a stand-in; giving a routine its true address is a one-line change here, and no
// other file spells these numbers. Routines whose true address is known are registered at it
// beside their function instead.
#pragma once

#include "runtime/types.h"

namespace routine_address {

inline constexpr u32 kStandInBase = 0x0F000000;
inline constexpr u32 kStandInEnd = 0x10000000;

// The n-th stand-in address (16 bytes apart, like entry points of real code).
constexpr u32 stand_in(u32 n) { return kStandInBase + 16 * n; }
constexpr bool is_stand_in(u32 va) { return va >= kStandInBase && va < kStandInEnd; }

inline constexpr u32 app_window_proc = stand_in(1);      // stand-in
inline constexpr u32 app_aux_window_proc = stand_in(2);  // stand-in
inline constexpr u32 app_game_thread = stand_in(3);      // stand-in
inline constexpr u32 stream_thread = stand_in(4);        // stand-in
inline constexpr u32 timer_tick = stand_in(5);           // stand-in
// The pad readers, reached through the game's reader table.
inline constexpr u32 pad_reader_controls = stand_in(6);  // stand-in
inline constexpr u32 pad_reader_external = stand_in(7);  // stand-in
// The eight readers that answer 0: pad_reader_idle(1) .. pad_reader_idle(8).
constexpr u32 pad_reader_idle(u32 n) { return stand_in(7 + n); }  // stand-ins

// The game flow's completion callback of a whole-member read.
inline constexpr u32 chunk_read_done = stand_in(400);  // stand-in

// The tile handlers, which the game's tile attribute table names.
inline constexpr u32 tile_block_left_edge = stand_in(1000);           // stand-in
inline constexpr u32 tile_block_right_edge = stand_in(1001);          // stand-in
inline constexpr u32 tile_block_top_edge = stand_in(1002);            // stand-in
inline constexpr u32 tile_block_bottom_edge = stand_in(1003);         // stand-in
inline constexpr u32 tile_block_left_edge_player = stand_in(1004);    // stand-in
inline constexpr u32 tile_block_right_edge_player = stand_in(1005);   // stand-in
inline constexpr u32 tile_block_top_edge_player = stand_in(1006);     // stand-in
inline constexpr u32 tile_block_bottom_edge_player = stand_in(1007);  // stand-in
inline constexpr u32 tile_block_top_edge_sloped = stand_in(1008);     // stand-in
inline constexpr u32 tile_kill_player = stand_in(1009);               // stand-in
inline constexpr u32 tile_kill_block_left_edge = stand_in(1010);      // stand-in
inline constexpr u32 tile_kill_block_right_edge = stand_in(1011);     // stand-in
inline constexpr u32 tile_kill_block_top_edge = stand_in(1012);       // stand-in
inline constexpr u32 tile_kill_block_bottom_edge = stand_in(1013);    // stand-in
inline constexpr u32 tile_kill_pass = stand_in(1014);                 // stand-in
inline constexpr u32 tile_kill_lower_half = stand_in(1015);           // stand-in
inline constexpr u32 tile_hurt_player = stand_in(1016);               // stand-in
inline constexpr u32 tile_hurt_block_left_edge = stand_in(1017);      // stand-in
inline constexpr u32 tile_hurt_block_right_edge = stand_in(1018);     // stand-in
inline constexpr u32 tile_hurt_block_top_edge = stand_in(1019);       // stand-in
inline constexpr u32 tile_hurt_block_bottom_edge = stand_in(1020);    // stand-in
inline constexpr u32 tile_hurt_pass = stand_in(1021);                 // stand-in
inline constexpr u32 tile_pass_non_player = stand_in(1022);           // stand-in
// The four identical pass-through handlers: tile_pass_through(1) .. tile_pass_through(4).
constexpr u32 tile_pass_through(u32 n) { return stand_in(1022 + n); }  // stand-ins
// The player's wall-probe callback, handed to the tile probe by address.
inline constexpr u32 player_touch_callback = stand_in(900);  // stand-in

// Handlers of the solids that the game data names.
inline constexpr u32 player_contact_noop = stand_in(1400);   // stand-in
inline constexpr u32 solid_contact_step = stand_in(1401);    // stand-in
inline constexpr u32 path_restart_handler = stand_in(1402);  // stand-in
// The camera's handlers that the game data names.
inline constexpr u32 screen_lock_barrier_hard_update = stand_in(1403);  // stand-in
inline constexpr u32 screen_lock_barrier_soft_update = stand_in(1404);  // stand-in
inline constexpr u32 scroll_lock_trigger_update = stand_in(1405);       // stand-in
inline constexpr u32 camera_mode_step = stand_in(1406);                 // stand-in
inline constexpr u32 camera_script_reset = stand_in(1407);              // stand-in
// The parallax actor types' notify and per-frame handlers, and the empty handler beside them.
inline constexpr u32 sprite_set_cache_use = stand_in(1200);   // stand-in
inline constexpr u32 parallax_layer_update = stand_in(1201);  // stand-in
inline constexpr u32 parallax_noop_handler = stand_in(1202);  // stand-in

// The player's other probe callbacks and the effect draw handlers of its movement.
inline constexpr u32 player_wall_callback_left = stand_in(1600);   // stand-in
inline constexpr u32 player_wall_callback_right = stand_in(1601);  // stand-in
inline constexpr u32 conveyor_effect_draw = stand_in(1602);        // stand-in
inline constexpr u32 bubble_draw = stand_in(1603);                 // stand-in
inline constexpr u32 bubble_removed = stand_in(1604);              // stand-in
// The bounce tiles, the debug tile and the ground-ahead callback.
inline constexpr u32 tile_bounce_left_edge = stand_in(1610);    // stand-in
inline constexpr u32 tile_bounce_right_edge = stand_in(1611);   // stand-in
inline constexpr u32 tile_bounce_top_edge = stand_in(1612);     // stand-in
inline constexpr u32 tile_bounce_bottom_edge = stand_in(1613);  // stand-in
inline constexpr u32 tile_debug_cell = stand_in(1614);          // stand-in
inline constexpr u32 ground_ahead_callback = stand_in(1615);    // stand-in
// The player's draw handler, which its actor type names.
inline constexpr u32 player_draw_handler = stand_in(2100);  // stand-in

// The HUD's, the title's and the password entry's handlers, which the game data and the title
// menu name.
inline constexpr u32 hud_init = stand_in(2200);               // stand-in
inline constexpr u32 hud_draw = stand_in(2201);               // stand-in
inline constexpr u32 hud_floating_number = stand_in(2202);    // stand-in
inline constexpr u32 menu_title_init = stand_in(2203);        // stand-in
inline constexpr u32 menu_title_step = stand_in(2204);        // stand-in
inline constexpr u32 menu_password_screen = stand_in(2205);   // stand-in
inline constexpr u32 menu_password_letters = stand_in(2206);  // stand-in
inline constexpr u32 menu_password_help = stand_in(2207);     // stand-in

// The hub map's routines, which its actors hold as handlers.
inline constexpr u32 hub_setup = stand_in(2300);              // stand-in
inline constexpr u32 hub_controller_update = stand_in(2301);  // stand-in
inline constexpr u32 hub_controller_draw = stand_in(2302);    // stand-in
inline constexpr u32 hub_entrance_refresh = stand_in(2303);   // stand-in
inline constexpr u32 hub_entrance_check = stand_in(2304);     // stand-in
inline constexpr u32 hub_mode_step = stand_in(2305);          // stand-in
inline constexpr u32 hub_sign_request = stand_in(2306);       // stand-in
inline constexpr u32 hub_sign_update = stand_in(2307);        // stand-in
inline constexpr u32 hub_sign_draw = stand_in(2308);          // stand-in
inline constexpr u32 hub_sign_init = stand_in(2309);          // stand-in
inline constexpr u32 menu_box_update = stand_in(2310);        // stand-in
inline constexpr u32 menu_box_draw = stand_in(2311);          // stand-in

}  // namespace routine_address
