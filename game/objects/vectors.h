// Directions of short motion vectors from the game's 17 x 17 tables in place of an arctangent,
// and the power-of-two scaling that brings a vector to the tables' size.
#pragma once

#include "runtime/types.h"

// The centre entries (0, 0) of the two tables; entry (c, r) is at centre + 4 (17 r + c).
inline constexpr u32 direction_table_centre = 0x45F440;
inline constexpr u32 vector_second_table_centre = 0x45F8C8;
inline constexpr i32 kVectorTableReach = 8;  // rows and columns -8 .. 8

// The angle (0x1000000 per turn) of a vector of 16.16 components.
i32 vector_direction_lookup(i32 x, i32 y);
// The second table's entry for whole-number components, shifted left by 16.
i32 vector_table_lookup(i32 x, i32 y);
// Scales the two 16.16 guest words in place so that the larger lies in 4..8 px.
void vector_scale_to_step(u32 x_word, u32 y_word);
