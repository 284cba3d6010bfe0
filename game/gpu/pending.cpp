// Routines of later work that the graphics library calls: named stand-ins, each saying so once
// and drawing nothing.
#include "game/gpu/pending.h"

#include "game/stand_in.h"

void tile_draw_block(u32, u32, u32, u32) { GAME_STAND_IN("the tile renderer (tile_draw_block)"); }
