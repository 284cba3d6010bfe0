// The collision registry: the actors' collision nodes, the class lists and the pass that
// calls the contact handlers.
#pragma once

#include "game/collision/tile_map.h"  // the tile probes and the attribute table
#include "runtime/guest_mem.h"
#include "runtime/types.h"

#pragma pack(push, 1)
// One node of the pool, in exactly one list: free, pending, or its actor's class list.
struct collision_node {
  u32 next, prev;
  u32 actor;  // 0: the actor was unregistered; a later walk frees the node
};
#pragma pack(pop)
static_assert(sizeof(collision_node) == 12);

inline constexpr u32 kCollisionNodes = 100;
inline constexpr u32 kCollisionClasses = 12;
inline constexpr u32 kCollisionClassShift = 8;

// The default actor-against-actor test routine that every spawn registers.
inline constexpr u32 kCollisionHitboxTestEntry = 0x41E190;

// List headers (actor engine lists: head, tail 0, tailpred).
inline constexpr u32 collision_pending_list = 0x463680;
inline constexpr u32 collision_class_lists = 0x463698;  // 12 headers, class c at + 12c
inline constexpr u32 collision_free_list = 0x463728;
inline constexpr u32 collision_class_list(u32 c) { return collision_class_lists + 12 * c; }
inline constexpr guest_word<i32> collision_node_count{0x4A23C0};
// Counters of the tests, zeroed by every pass; nothing in the game reads them.
inline constexpr guest_word<u32> collision_plain_tests{0x463734};
inline constexpr guest_word<u32> collision_box_overlaps{0x46368C};
inline constexpr guest_word<u32> collision_quarter_tests{0x463690};
inline constexpr guest_word<u32> collision_turned_tests{0x463738};
// Game data: word t has bit c set when class c is tested against class list t (t >= c).
inline constexpr guest_array<u32, kCollisionClasses> collision_masks{0x4594F8};
// Debug formats of the game data.
inline constexpr u32 collision_removed_register_format = 0x459604;  // (type)
inline constexpr u32 collision_pool_empty_text = 0x4595E8;
inline constexpr u32 collision_removed_pending_format = 0x459598;  // (type)
inline constexpr u32 collision_removed_walk_format = 0x459528;     // (type)
inline constexpr u32 collision_walk_overrun_format = 0x459568;     // (list number)

// Takes the pool of 100 nodes (the program ends when there is no memory) and empties the lists.
void collision_init();
// Files the actor under `cls` with its mask nibble and test routine (class 0 or above 11:
// nothing). The node waits on the pending list until the next pass.
void collision_register(u32 actor, u32 mask, u32 cls, u32 test);
void collision_unregister(u32 actor);
// Files the actor again under a new class with its kept nibble and test routine.
void collision_reregister(u32 actor, u32 cls);
// Once a frame: files the pending nodes, frees the orphaned ones and tests every pair.
void collision_pass();
// Tests one node of class `cls` against the lists its class may meet.
void collision_test_class(u32 cls, u32 node);
// Returns the nodes of detached actors to the free list.
void collision_purge_list(u32 list, i32 number);
void collision_purge_lists();
// Returns every node to the free list.
void collision_clear_list(u32 list);
void collision_clear_lists();
