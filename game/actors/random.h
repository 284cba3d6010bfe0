// The game's own pseudo-random generator: two shift-register words of guest data, apart from
// the C runtime's rand.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<i32> random_state_first{0x463AF0};   // stepped by random_bit
inline constexpr guest_word<i32> random_state_second{0x463AEC};  // stepped by random_below

// A value in 0 .. n - 1 (0 for n = 0); the word steps once per significant bit of n's low
// 16 bits.
u32 random_below(u32 n);
// The first word after one step (callers test its bits or its sign).
u32 random_bit();
