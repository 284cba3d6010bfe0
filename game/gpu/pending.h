// Routines of later work that the graphics library calls: named stand-ins
// (game/gpu/pending.cpp) until their owners build them.
#pragma once

#include "runtime/types.h"

// The actor and tile renderers (game/render), which the host's widened drawing runs.
void sprite_draw_actor(u32 actor);
void tile_draw_block(u32 block, u32 table, u32 x, u32 y);
