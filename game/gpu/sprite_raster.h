// The game's own sprite and flat rasterizers: they draw a sprite packet's block of texels one
// to one, or a flat rectangle, into video memory, clipped against the game's clip record.
// The texture page is the current one (raster_page_base, raster_page_depth).
#pragma once

#include "runtime/types.h"

// Sprite packet at a guest address; opaque members write every drawn texel as it is (or
// modulated, 15-bit), semi members average texels that carry bit 15 with the pixel below.
void raster_sprite_4bit(u32 packet);
void raster_sprite_8bit(u32 packet);
void raster_sprite_15bit(u32 packet);
void raster_sprite_4bit_semi(u32 packet);
void raster_sprite_8bit_semi(u32 packet);
void raster_sprite_15bit_semi(u32 packet);

// A flat rectangle of a 15-bit colour (low 16 bits); semi non-zero averages every pixel.
void raster_fill_rect(i32 x, i32 y, i32 width, i32 height, u32 colour, u32 semi);
