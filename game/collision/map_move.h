// Map-bound movement of script-driven actors: per-axis movers that add a speed, follow the
// ground, test a few points against the tile attribute flag words, snap out of walls and
// ceilings and report what they met as the actor's contact class (flags bits 24-28).
#pragma once

#include "runtime/types.h"

// Contact classes the movers write.
inline constexpr u32 kContactBlockedLeft = 1, kContactBlockedRight = 2, kContactWallEnd = 3,
                     kContactGround = 4, kContactMovedLeft = 5, kContactMovedRight = 6,
                     kContactGroundClass8 = 9, kContactGroundClass4 = 10, kContactClass4Below = 13,
                     kContactClass8Below = 14, kContactHead = 31;

// `flags` bits of the movers.
inline constexpr u32 kMoveTestX = 0x10000, kMoveTestY = 0x20000;
// `flags2` bits of the movers.
inline constexpr u32 kMoveAtHotSpot = 0x80, kMoveNoTestY = 0x400, kMoveLeftGround = 0x1000,
                     kMoveNoSnap = 0x2000, kMoveOnConveyors = 0x4000, kMoveScaledBox = 0x400000,
                     kMoveFootClear = 0x800000;

u32 actor_contact_class(u32 actor);
void map_move_step_x(u32 actor);
void map_move_step_y(u32 actor);
void map_move_horizontal(u32 actor, i32 dx);
void map_move_vertical(u32 actor, i32 dy);
