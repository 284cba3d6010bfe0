// The collision registry: the actors' collision nodes, the class lists and the pass that
// calls the contact handlers.
#pragma once

#include "runtime/types.h"

// The default actor-against-actor test routine that every spawn registers.
inline constexpr u32 kCollisionHitboxTestEntry = 0x41E190;

// Files the actor under `cls` with its mask nibble and test routine (class 0: nothing).
void collision_register(u32 actor, u32 mask, u32 cls, u32 test);
void collision_unregister(u32 actor);
// Returns the nodes of detached actors to the free list.
void collision_purge_lists();
// Returns every node to the free list.
void collision_clear_lists();

// Takes the actor out of collision and files it again under `cls` (0: left out).
void collision_reregister(u32 actor, u32 cls);

// Tile probes: the result words of the last probes, the vertical probe at the leading edge
// (callback: a guest routine (actor, value)) and the one cell ahead at y + offset.
inline constexpr u32 tile_probe_results = 0x4A01E0;
void tile_probe_vertical(u32 level, u32 actor, u32 callback);
void tile_probe_ahead(u32 level, u32 actor, u32 callback, i32 offset);

// 32-byte tile attribute entries of the game data by attribute number; word 0 is the flag word.
inline constexpr u32 tile_attribute_table = 0x45B9A0;
inline constexpr u32 kTileAttributeBytes = 32;
