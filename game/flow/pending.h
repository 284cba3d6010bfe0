// Routines of other subsystems that the game flow calls and that are not built yet: each is a
// named stand-in (game/flow/pending.cpp), declared here until its owner's header takes it.
#pragma once

#include "game/collision/collision.h"      // collision_init, collision_pass
#include "game/collision/player_camera.h"  // camera_follow
#include "game/render/vram_cache.h"        // vram_cache_reset and the releases
#include "runtime/types.h"

// The renderer front end's level graphics.
void sprite_graphics_relocate(u32 picture);
void tile_graphics_relocate(u32 graphics);
void tile_graphics_load(u32 table, u32 first_word);
void sprite_graphics_load(u32 table, u32 first_word);
// The renderer front end: the transition, the level graphics and the tile layer.
void transition_run();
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
