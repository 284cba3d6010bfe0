// 16.16 arithmetic that wraps in 32 bits as the game's does (no signed overflow on the host).
#pragma once

#include "runtime/types.h"

inline constexpr i32 kPixel = 0x10000;
constexpr i32 px(i32 p) { return static_cast<i32>(static_cast<u32>(p) << 16); }

constexpr i32 wadd(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
constexpr i32 wsub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }
constexpr i32 wneg(i32 a) { return static_cast<i32>(0u - static_cast<u32>(a)); }
constexpr i32 wmul(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b)); }
