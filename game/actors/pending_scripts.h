// Routines and words of other subsystems that the scripts, paths and sequences call and that
// are not built yet: each routine is a named stand-in (game/actors/pending_scripts.cpp),
// declared here until its owner's header takes it; each word under its owner's name.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Level ids of the level progress flags.
inline constexpr u32 kLevelIds = 144;

// --- collision and camera
void map_move_step_x(u32 actor);
void map_move_step_y(u32 actor);
void camera_apply_motion(u32 actor);

// --- the renderer front end
void sprite_draw_actor_simple(u32 actor);
void sprite_draw_actor_warped(u32 actor, u32 piece, i32 x0, i32 y0, i32 x1, i32 y1, i32 x2, i32 y2, i32 x3,
                              i32 y3);
void palette_adjust_hsv(u32 source, u32 destination, i32 hue, i32 saturation, i32 value);
void palette_cycle_actor(u32 actor);

// --- the game flow's text and score
void menu_spell_text(i32 x, i32 y, u32 style, u32 a, u32 b, i32 c, u32 text, u32 actor);
void score_award_points(u32 actor, i32 value, u32 a, u32 b);
void score_award_type_points(u32 actor, u32 a);

// --- the player's movement runtime
void player_spawn_splash(u32 actor);
void player_proximity_voice(u32 actor, u32 group);

// --- enemies, level objects and collectibles
void tile_block_shatter(i32 x, i32 y);
void actor_start_static_draw(u32 actor);
void actor_start_static_vanish(u32 actor);
void actor_tree_static_vanish(u32 actor);
u32 arc_volley_step(u32 actor);
u32 collectible_status(u32 item);
void pending_collectible_add(u32 entry);
void restart_point_clear();

// --- the sequence extras
void sequence_spawn_extra_at_hot_spot(u32 actor);
void sequence_spawn_extra_at(u32 actor, i32 x, i32 y);
void sequence_spawn_extra_variant(u32 actor);

// --- words of the sequence props and the beam
inline constexpr guest_word<u8> prop_release_a{0x45B0A0};
inline constexpr guest_word<u8> prop_release_b{0x45B0A4};
inline constexpr guest_word<u32> beam_on{0x45B128};
inline constexpr guest_word<u32> prop_burst_flag{0x45B130};
