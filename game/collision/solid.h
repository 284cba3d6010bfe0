// Solid actors: platforms, lifts, walls and crushers that carry, push, block, crush or land
// the partners they touch; and the restart of a path-following object's path.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// motion_flags (+180) bits of a solid.
inline constexpr u32 kSolidPathReverse = 0x8;
inline constexpr u32 kSolidSides = 0x80;            // pushes partners out of its sides and underside
inline constexpr u32 kSolidSurfaceOnly = 0x100;     // only registers itself for the player's sensors
inline constexpr u32 kSolidClingable = 0x1000;      // the player may cling to its sides and underside
inline constexpr u32 kSolidNeedsSideways = 0x2000;  // moving vertically, acts only with left or right held
inline constexpr u32 kSolidModeThree = 0x8000;      // moving vertically, solid in camera mode 3
inline constexpr u32 kSolidPushAside = 0x10000;     // a squeeze pushes aside instead of killing

inline constexpr u32 kSupportLeftTop = 4;  // support2: above the top end of the solid's left side
inline constexpr u32 kLandedOn = 0x800;    // the solid's flags2: an actor landed on it

// Game data: the case of each five-bit side mask (1 left, 2 right, 3 underside, else none).
inline constexpr guest_array<u32, 32> solid_side_table{0x45B628};

// The first and second pass-through solids touching the player this pass.
inline constexpr guest_word<u32> player_sensor_solid{0x4A2874};
inline constexpr guest_word<u32> player_sensor_solid2{0x4A2814};
// The solid that pushed or blocked the player, and how: 1 its left side, 2 right, 3 under it.
inline constexpr guest_word<u32> side_contact_actor{0x4A27F0};
inline constexpr guest_word<u32> side_contact_kind{0x4A2860};

void solid_contact_step(u32 actor, u32 record);
void solid_contact_resolve(u32 solid, u32 record);
u32 solid_push_aside(u32 solid, u32 other);
void solid_crush(u32 solid, u32 partner);
void path_restart(u32 actor);
void path_restart_handler(u32 actor);
