// The player's movement runtime and drawing: the common start of every state, speed
// integration, map contact, sensors, power-ups and the player's sprite. Every routine takes the
// player actor unless stated.
#pragma once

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

inline constexpr u32 kPlayerLandCallbackEntry = 0x4219C0;

void player_enter_state(u32 a);
void player_reset_pose(u32 a);
void player_restore_upright(u32 a);
void player_move_horizontal(u32 a);
void player_move_vertical(u32 a);
void player_collide_horizontal(u32 level, u32 a);
u32 player_step_to_ground(u32 level, u32 a);
u32 player_follow_ground(u32 a, u32 unused);
void player_push_out(u32 a);
void player_land_callback(u32 a, u32 value);
void player_edge_nudge(u32 a);
u32 player_touch_callback(u32 a, u32 cell);  // sets player_probe_touched, answers 0
u32 player_bump_react(u32 a);
u32 player_try_wall_grab(u32 a);
u32 player_try_state4(u32 a);
u32 player_try_state56(u32 a);
i32 player_probe_ground_at(u32 level, u32 a, i32 x, i32 y);
u32 player_in_water(u32 a);
void player_water_transition(u32 a);
void player_carry_item(u32 a);
u32 player_touch_map_items(u32 a);
void player_start_powerup(u32 a);
void player_clear_powerups(u32 a);
void player_draw(u32 a);
u32 player_play_voice(u32 voice);
u32 player_faces_tile87(u32 a);
void player_attack(u32 a);
void player_clear_attack_request(u32 a);
void player_surface_contact(u32 a);
