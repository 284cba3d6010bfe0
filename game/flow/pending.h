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
