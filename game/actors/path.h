// Byte paths: tracks of whole-pixel step pairs between a start and an end mark, walked by
// moving platforms, lifts and carts, a number of steps at a time or gliding with a speed.
#pragma once

#include "runtime/types.h"

// path_flags bits.
inline constexpr u32 kPathStopAtEnd = 0x1;
inline constexpr u32 kPathSlopeSpeed = 0x4;
inline constexpr u32 kPathReverse = 0x8;
inline constexpr u32 kPathWaitForRider = 0x10;
inline constexpr u32 kPathKeepGoing = 0x800;
inline constexpr u32 kPathPingPong = 0x4000;
inline constexpr u32 kPathRidden = 0x80000000;

inline constexpr u8 kPathMark = 0x81;

// Moves the record n steps; the address of the next pair (state + 1 at a stopping end).
u32 actor_path_advance(u32 record, i32 n);
// One frame of gliding along the actor's path.
void actor_path_glide(u32 actor);
