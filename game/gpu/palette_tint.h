// The palette rasterizers draw through a copy of the palette tinted by the packet's colour
// bytes; the last copy is kept in a one-entry cache.
#pragma once

#include "runtime/types.h"

// Guest address of `count` (16 or 256) colours: the palette itself for the neutral colour
// 128, 128, 128, else a tinted copy. Colour bytes are the low 8 bits of their words.
u32 raster_tint_palette(u32 red, u32 green, u32 blue, u32 word, u32 count);

// Empties the cache (the video reset and every presented frame do this).
void raster_tint_cache_clear();
