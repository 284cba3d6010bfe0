// Routines of other subsystems that the game flow calls and that are not built yet: each is a
// named stand-in (game/flow/pending.cpp), declared here until its owner's header takes it.
#pragma once

#include "game/render/vram_cache.h"  // vram_cache_reset and the releases
#include "runtime/types.h"

// The renderer front end's level graphics.
void sprite_graphics_relocate(u32 picture);
void tile_graphics_relocate(u32 graphics);
void tile_graphics_load(u32 table, u32 first_word);
void sprite_graphics_load(u32 table, u32 first_word);
// The renderer front end: screens, fades, text, the backdrop and the level graphics.
void screen_init();
void screen_clear_and_show(u32 mode);
void screen_show_banner_once();
void screen_hide();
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
void sprite_draw_actor_simple(u32 actor);
// The level objects.
void sprite_set_registry_reset();
// Collision and the camera.
void collision_init();
void collision_pass();
void camera_follow();
