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
