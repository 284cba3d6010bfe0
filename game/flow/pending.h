// Routines of other subsystems that the game flow calls and that are not built yet: each is a
// named stand-in (game/flow/pending.cpp), declared here until its owner's header takes it.
#pragma once

#include "runtime/types.h"

// The renderer front end's video-memory cache and level graphics.
void vram_cache_reset(u32 flag);
void vram_cache_release_picture(u32 picture);
void vram_cache_release_palette(u32 handle);
void sprite_graphics_relocate(u32 picture);
void tile_graphics_relocate(u32 graphics);
void tile_graphics_load(u32 table, u32 first_word);
void sprite_graphics_load(u32 table, u32 first_word);
// The player's idle animation sets.
void idle_set_request(u32 set);
u32 idle_set_poll();
void idle_set_free();

// The renderer front end: packet arena, display chains, screens, fades, text and drawing.
void packet_arena_reset();
void display_chain_reset();
void screen_init();
void screen_clear_and_show(u32 mode);
void screen_show_banner_once();
void screen_hide();
void screen_present(u32 swap);
void display_chain_flush(u32 draw);
void display_chain_cut_at_backdrop();
void fade_reset();
void fade_start(u32 frames, u32 r_from, u32 r_to, u32 g_from, u32 g_to, u32 b_from, u32 b_to);
void fade_step();
void fade_run();
void transition_run();
u32 font_load(u32 source, u32 member);
void font_free(u32 font);
i32 text_width(u32 text);                   // 16.16
void text_print(i32 x, i32 y, u32 format);  // 16.16 position
void backdrop_draw(u32 colour);
void backdrop_make_static();
void sprite_set_cache_clear();
void sprite_graphics_free();
void tile_graphics_free();
void tile_draw_layer(u32 map, u32 tiles, u32 x, u32 y);
void tile_chains_splice_back();
void tile_chains_splice_front();
void sprite_draw_actor(u32 actor);
void sprite_draw_actor_simple(u32 actor);
void packet_fill_rect(u32 chain, i32 x, i32 y, i32 width, i32 height, u32 mode, u32 colour15);
// The host graphics hooks around the frame's scene.
void tov_graphics_camera_begin();
void tov_graphics_scene_begin();
void tov_graphics_scene_end();
void tov_graphics_hold_black(u32 flag);
// The actor engine: pool, lists and their walkers, activation tracks.
void actor_pool_init();
void actor_remove_all();
void actor_free_removed();
void actor_list_update(u32 first);
void actor_list_draw(u32 first);
u32 activation_track_create(u32 keys, i32 count, u32 handler, i32 width, i32 height, i32 word12, i32 word16,
                            i32 margin, i32 spawn_margin);
void activation_track_spawn_start_keys(u32 track);
void activation_track_update(u32 track, i32 x, i32 y, u32 reset);
void sprite_set_registry_reset();
// Collision and the camera.
void collision_init();
void collision_pass();
void camera_follow();
void camera_apply_shake();
void camera_remove_shake();
// The player.
void player_reset_new_game();
void player_reset_stats();
void player_frame_hook();
