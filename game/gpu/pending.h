// The game's own software rasterizers, which later work builds here; until then the dispatcher
// calls these named stand-ins (game/gpu/pending.cpp).
#pragma once

#include "runtime/types.h"

void raster_sprite_4bit(u32 packet);
void raster_sprite_4bit_semi(u32 packet);
void raster_sprite_8bit(u32 packet);
void raster_sprite_8bit_semi(u32 packet);
void raster_sprite_15bit(u32 packet);
void raster_sprite_15bit_semi(u32 packet);
void raster_fill_rect(u32 x, u32 y, u32 width, u32 height, u32 colour, u32 semi);
void quad_raster_4bit(u32 packet, u32 semi);
void quad_raster_8bit(u32 packet, u32 semi);
void quad_raster_15bit(u32 packet, u32 semi);

// The actor and tile renderers (game/render), which the host's widened drawing runs.
void sprite_draw_actor(u32 actor);
void tile_draw_block(u32 block, u32 table, u32 x, u32 y);
