// Routines of later work that the graphics library calls: named stand-ins, each saying so once
// and drawing nothing.
#include "game/gpu/pending.h"

#include "game/platform/stand_in.h"

void sprite_draw_actor(u32) { GAME_STAND_IN("the actor renderer (sprite_draw_actor)"); }
void tile_draw_block(u32, u32, u32, u32) { GAME_STAND_IN("the tile renderer (tile_draw_block)"); }
