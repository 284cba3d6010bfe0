// Display packets the renderer front end writes into the packet arena.
#pragma once

#include "runtime/types.h"

// Queues a flat-coloured rectangle (16.16 position and size, 15-bit colour, effect word); the
// rectangle record is not read.
void packet_fill_rect(u32 rect, u32 x, u32 y, u32 width, u32 height, u32 colour, u32 effect);
