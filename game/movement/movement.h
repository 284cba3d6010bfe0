// The player's movement runtime and drawing: the common start of every state, speed
// integration, map contact, sensors, power-ups and the player's sprite. Every routine takes the
// player actor unless stated.
#pragma once

#include <vector>

#include "game/switch_cases.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Power-up words.
inline constexpr guest_word<u32> player_jump_powerup{0x4A0214};  // the stronger jump
inline constexpr guest_word<i32> player_powerup_pending_kind{0x4A0224};
inline constexpr guest_word<u32> player_powerup_pending{0x4A0254};
inline constexpr guest_word<u32> player_halo_powerup{0x4A023C};         // hits are ignored
inline constexpr guest_word<u32> player_dormant_powerup{0x4A0244};      // no grab test in the air
inline constexpr guest_word<u32> player_trail_powerup{0x4A0264};        // double-stepped states
inline constexpr guest_array<i32, 3> player_powerup_history{0x4594A0};  // stored items, -1 empty
inline constexpr guest_word<i32> player_powerup_current{0x45A6E0};      // item in effect, -1 none
inline constexpr guest_word<u32> player_alt_draw_request{0x4A022C};
inline constexpr guest_word<i32> player_pending_sound{0x4A0218};  // -1 none
inline constexpr guest_word<u32> player_landed{0x463ACC};
inline constexpr guest_word<u32> player_probe_touched{0x463ABC};
inline constexpr guest_word<u32> player_bounce_count{0x4A23C8};
inline constexpr guest_word<u32> player_carrier{0x4A2864};
inline constexpr guest_word<u32> player_attack_request{0x4A2818};
inline constexpr guest_word<u32> player_powerup_freeze_share{0x4A27EC};
inline constexpr guest_word<i32> player_speed_limit_a{0x45A6D0};  // game data, set by player_create
inline constexpr guest_word<i32> player_speed_limit_b{0x45A6D4};

// Movement words.
inline constexpr guest_word<i32> player_wall_hit_speed{0x463AB8};  // x speed when a wall stopped it
inline constexpr guest_word<i32> player_ground_offset{0x4A025C};   // position to the upright box bottom
// The pull point a level object sets (active and attract are the player's anchor words).
inline constexpr guest_word<i32> player_anchor_x{0x4A2844};
inline constexpr guest_word<i32> player_anchor_y{0x4A2834};
// Once-per-frame caches, keyed by frame_counter and actor.
inline constexpr guest_word<i32> water_cache_frame{0x463AB4};
inline constexpr guest_word<u32> water_cache_actor{0x463AC0};
inline constexpr guest_word<i32> conveyor_cache_frame{0x463AB0};
inline constexpr guest_word<u32> conveyor_cache_actor{0x463AC4};
inline constexpr guest_word<u32> conveyor_cache_result{0x463AD4};
// The conveyor switch of the game code: per attribute 45-85 a byte that picks one of five case
// words, guest code addresses of the actions.
inline constexpr u32 conveyor_case_table = 0x4210F0;
inline constexpr u32 conveyor_case_words =
    switch_cases::words_of(switch_cases::case_switch::conveyor_case_table);
inline constexpr u32 kConveyorFirst = 45, kConveyorLast = 85, kConveyorCaseWords = 5;
// Debug format of a box stuck in solid tiles on all four corners (game data).
inline constexpr u32 push_out_message = 0x45AA9C;

inline constexpr u32 kPlayerLandCallbackEntry = 0x4219C0;

// What a case word of the conveyor switch does: its cases in the order game/switch_cases.h lists
// them. A word no case names acts as none.
enum class conveyor_action : u8 { none, fast_left, fast_right, slow_left, slow_right };
static_assert(switch_cases::position_of(switch_cases::conveyor_slow_right) ==
              static_cast<u32>(conveyor_action::slow_right));

// --- map queries of the current level (x, y 16.16); an attribute past the table reads as 0
u32 tile_flags_of_attribute(u32 attribute);
u32 map_point_attr_solid(i32 x, i32 y);
u32 map_point_solid(i32 x, i32 y);
u32 level_tile_flags_at(i32 x, i32 y);
u32 map_tile_flags_masked(u32 level, i32 x, i32 y);

// --- state entry and speed integration
void player_enter_state(u32 a);
void player_reset_pose(u32 a);
void player_restore_upright(u32 a);
u32 player_in_water(u32 a);
u32 player_water_divisor(u32 a);
void player_move_horizontal(u32 a);
void player_move_vertical(u32 a);
void player_pull_x(u32 a);
void player_pull_y(u32 a);
u32 tile_conveyor_step(u32 a);
void conveyor_spawn_effect(u32 a);
void conveyor_effect_draw(u32 effect);

// --- contact callbacks handed to the tile probes (actor, cell)
u32 player_wall_callback_left(u32 a, u32 cell);
u32 player_wall_callback_right(u32 a, u32 cell);
u32 player_land_callback(u32 a, u32 cell);
u32 player_touch_callback(u32 a, u32 cell);  // sets player_probe_touched, answers 0
void player_collide_horizontal(u32 level, u32 a);
u32 player_bump_react(u32 a);

// --- ground following and push-out
u32 player_step_to_ground(u32 level, u32 a);
u32 player_follow_ground(u32 a);
void player_push_out(u32 a);
void player_edge_nudge(u32 a);
u32 player_headroom_blocked(u32 a);

// --- the player's senses and reach
// Game data by the 16-way orientation index (8 x flip + eighths of a turn): the point just
// ahead, {dx, dy}; and by quarter turn, the camera's orientation code.
inline constexpr u32 orientation_offset_table = 0x45A710;
inline constexpr u32 camera_quadrant_table = 0x45A6E8;
// Per camera mode 0-5 a case word of the game code naming the orientation method (its cases in
// the order game/switch_cases.h lists them); a word no case names answers 6.
inline constexpr u32 orientation_mode_table =
    switch_cases::words_of(switch_cases::case_switch::orientation_mode_table);
inline constexpr u32 kOrientationModes = 6;
enum class orientation_method : u8 { facing, index16, quadrant };
static_assert(switch_cases::position_of(switch_cases::orientation_quadrant) ==
              static_cast<u32>(orientation_method::quadrant));
// Bubbles: {speed step, target speed, slow-down step, still band, wobble range, wobble base}.
inline constexpr u32 bubble_tuning = 0x45A6F8;
inline constexpr guest_word<u32> player_state4_unlocked{0x45A6D8};
inline constexpr u32 kTileAttributeWaterBit = 1;

u32 player_proximity_voice(u32 a, u32 group);
u32 player_orientation();
u32 player_faces_tile87(u32 a);
void player_spawn_splash(u32 a);
void bubble_draw(u32 bubble);
void bubble_removed(u32 bubble, u32 code);

// The sensors: one byte per probe point of each side of the body, 1 blocked.
inline constexpr guest_array<u8, 4> player_sensor_top{0x4A286C};     // left to right
inline constexpr guest_array<u8, 4> player_sensor_bottom{0x4A2820};  // left to right
inline constexpr guest_array<u8, 4> player_sensor_left{0x4A2848};    // top to bottom
inline constexpr guest_array<u8, 4> player_sensor_right{0x4A2868};   // top to bottom
inline constexpr guest_word<i32> player_surface_frame{0x463AD8};
void player_sensor_clear();
void player_sensor_sample_actor(u32 player, u32 solid);
void player_sensor_sample_map(u32 player);
void player_sensor_refresh(u32 player);
u32 player_sensor_count();
u32 player_sensor_left_full(u32 player);
u32 player_sensor_right_full(u32 player);
u32 player_sensor_top_full(u32 player);
u32 player_sensor_bottom_full(u32 player);
u32 player_sensor_enclosed(u32 player);
u32 player_sensor_enclosed_check(u32 player);
void player_surface_contact(u32 player);

u32 player_try_wall_grab(u32 a);
u32 player_try_state4(u32 a);
u32 player_try_state56(u32 a);
i32 player_probe_ground_at(u32 level, u32 a, i32 x, i32 y);
void player_water_transition(u32 a);
u32 player_touch_map_items(u32 a);
u32 player_play_voice(u32 voice);

// --- power-ups and held items (the argument of start, use and clear_attack_request is unused)
void player_start_powerup(u32 a);
void player_clear_powerups(u32 a);  // a may be 0
void player_retire_powerup();
void player_use_item(u32 a);
void player_take_item(u32 item);
void player_carry_item(u32 a);

// --- the attack and its shots
void player_attack(u32 a);
void player_clear_attack_request(u32 a);
void player_launch_object(u32 player, u32 object);
void player_scale_launch_speed(u32 object);

// --- the player's sprite, its effects and the power-up sequence
void player_draw(u32 a);
void player_recolour_palette(u32 a);  // the shot tint: builds the colours and draws the player
void player_draw_handler(u32 a);
