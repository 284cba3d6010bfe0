// Routines of the graphics library that later work builds: named stand-ins, each saying so
// once and drawing nothing.
#include "game/gpu/pending.h"

#include "game/platform/stand_in.h"

void raster_sprite_4bit(u32) { GAME_STAND_IN("the game's sprite rasterizers (raster_sprite_4bit)"); }
void raster_sprite_4bit_semi(u32) {
  GAME_STAND_IN("the game's sprite rasterizers (raster_sprite_4bit_semi)");
}
void raster_sprite_8bit(u32) { GAME_STAND_IN("the game's sprite rasterizers (raster_sprite_8bit)"); }
void raster_sprite_8bit_semi(u32) {
  GAME_STAND_IN("the game's sprite rasterizers (raster_sprite_8bit_semi)");
}
void raster_sprite_15bit(u32) { GAME_STAND_IN("the game's sprite rasterizers (raster_sprite_15bit)"); }
void raster_sprite_15bit_semi(u32) {
  GAME_STAND_IN("the game's sprite rasterizers (raster_sprite_15bit_semi)");
}
void raster_fill_rect(u32, u32, u32, u32, u32, u32) {
  GAME_STAND_IN("the game's flat rasterizer (raster_fill_rect)");
}
void quad_raster_4bit(u32, u32) { GAME_STAND_IN("the game's quad rasterizers (quad_raster_4bit)"); }
void quad_raster_8bit(u32, u32) { GAME_STAND_IN("the game's quad rasterizers (quad_raster_8bit)"); }
void quad_raster_15bit(u32, u32) { GAME_STAND_IN("the game's quad rasterizers (quad_raster_15bit)"); }
void sprite_draw_actor(u32) { GAME_STAND_IN("the actor renderer (sprite_draw_actor)"); }
void tile_draw_block(u32, u32, u32, u32) { GAME_STAND_IN("the tile renderer (tile_draw_block)"); }
