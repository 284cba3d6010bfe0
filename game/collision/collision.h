// The collision registry: the actors' collision nodes, the class lists and the pass that
// calls the contact handlers.
#pragma once

#include "game/collision/tile_map.h"  // the tile probes and the attribute table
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
