// Screen fades of the renderer front end.
#pragma once

#include "runtime/types.h"

// A screen-tint fade over `frames` frames towards the six colour values.
void fade_start(u32 frames, u32 c0, u32 c1, u32 c2, u32 c3, u32 c4, u32 c5);
