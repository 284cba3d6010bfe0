// The game's own pseudo-random generator: two shift-register words of guest data, apart from
// the C runtime's rand. And the 16.16 product every kind of actor uses.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<i32> random_state_first{0x463AF0};   // stepped by random_bit
inline constexpr guest_word<i32> random_state_second{0x463AEC};  // stepped by random_below

// The first word after one step (callers test its bits or its sign).
u32 random_bit();
// A value in 0 .. n - 1 (0 for n = 0); the word steps once per significant bit of n's low
// 16 bits.
u32 random_below(u32 n);

// The 16.16 product as the game forms it, in wrapping 32-bit arithmetic: the high halves
// times the other value, plus the low halves' product taken as signed before its shift.
inline i32 fixed_mul(i32 a, i32 b) {
  const u32 ah = static_cast<u32>(a >> 16), bh = static_cast<u32>(b >> 16);
  const u32 al = static_cast<u32>(a) & 0xFFFF, bl = static_cast<u32>(b) & 0xFFFF;
  const u32 low = static_cast<u32>(static_cast<i32>(al * bl) >> 16);
  return static_cast<i32>(ah * static_cast<u32>(b) + bh * al + low);
}
