// Colour maths: integer conversions between 8-bit red, green, blue and hue (degrees),
// saturation and value, and palettes recoloured through them.
#pragma once

#include <cstddef>

#include "runtime/types.h"

struct __attribute__((packed)) colour_hsv {
  i32 red, green, blue;
  i32 hue;  // 0..360
  i32 saturation, value;
};
static_assert(sizeof(colour_hsv) == 24);
static_assert(offsetof(colour_hsv, hue) == 12);

// Host forms of the conversions, on a record in host memory.
void colour_rgb_to_hsv(colour_hsv& c);
void colour_hsv_to_rgb(colour_hsv& c);

// The game routines, on a record in guest memory.
void colour_rgb_to_hsv(u32 record);
void colour_hsv_to_rgb(u32 record);
void palette_adjust_hsv(u32 source, u32 destination, u32 hue_shift, u32 saturation_percent,
                        u32 value_percent);
