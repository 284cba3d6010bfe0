// Routines of later work that the graphics library calls: named stand-ins
// (game/gpu/pending.cpp) until their owners build them.
#pragma once

#include "game/render/sprites.h"  // sprite_draw_actor
#include "game/render/tiles.h"    // tile_draw_block
