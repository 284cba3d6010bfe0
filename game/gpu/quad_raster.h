// The game's own textured-quad rasterizers: an axis-aligned rectangle takes a stepped fast
// path, every other quad a walk of its perimeter that fills one span per scanline. The
// texture page is the current one (raster_page_base, raster_page_depth), set by the caller.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Row advances of the rectangle path, four words of the game's data: after a carry out of
// v's fraction and without one, first in bytes (8-bit and 15-bit members), then in 4-bit
// texels (4-bit member).
inline constexpr guest_array<i32, 4> texture_row_step_table{0x4610C8};
enum : u32 { kRowStepCarry = 0, kRowStepPlain = 1, kRowStepCarry4 = 2, kRowStepPlain4 = 3 };

// Quad packet at a guest address; semi (0 or 2) blends texels that carry bit 15.
void quad_raster_4bit(u32 packet, u32 semi);
void quad_raster_8bit(u32 packet, u32 semi);
void quad_raster_15bit(u32 packet, u32 semi);

// One scanline from the left edge to the right one; x, u, v and y are 16.16 values. The
// palette is the one the last quad of that depth fetched.
void quad_span_4bit(i32 left_x, i32 right_x, i32 left_u, i32 left_v, i32 right_u, i32 right_v, i32 y,
                    u32 semi);
void quad_span_8bit(i32 left_x, i32 right_x, i32 left_u, i32 left_v, i32 right_u, i32 right_v, i32 y,
                    u32 semi);
void quad_span_15bit(i32 left_x, i32 right_x, i32 left_u, i32 left_v, i32 right_u, i32 right_v, i32 y,
                     u32 semi);
