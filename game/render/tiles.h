// The tile map as the tile layers and probes read it.
#pragma once

#include "runtime/types.h"

// Address of the 16-byte cell record under the 16.16 point (map header, cell group table).
u32 tile_attribute_at(u32 map, u32 groups, i32 x, i32 y);
void tile_draw_block(u32 block, u32 table, u32 x, u32 y);
