// The actor pool of 100 records, the ten ordered actor lists and the free list, spawning,
// removal and the two list walkers through which every actor is updated and drawn.
#pragma once

#include "game/actors/actor.h"
#include "game/flow/level.h"  // object_definitions
#include "runtime/guest_mem.h"
#include "runtime/types.h"

#pragma pack(push, 1)
// A list header. Its +4 word is the end sentinel node: the last node's next points there, and
// its next word (tail) is always 0, which ends every walk.
struct actor_list {
  u32 head;       // first node; header + 4 when empty
  u32 tail;       // always 0
  u32 tail_pred;  // last node; the header itself when empty
};
// An object definition of the level data, numbered from 1.
struct object_definition {
  u32 sprite_set;
  u32 initialisers;  // field_initialiser pairs up to a zero word 0
};
// A pair of a definition's or a placement's list: a field index (low 16 bits) and a value.
struct field_initialiser {
  u32 field;
  u32 value;
};
#pragma pack(pop)
static_assert(sizeof(actor_list) == 12);
static_assert(sizeof(object_definition) == 8);
static_assert(sizeof(field_initialiser) == 8);

inline constexpr u32 kActorPoolSize = 100;
inline constexpr u32 kActorLists = 10;
inline constexpr u32 kActorPoolBytes = kActorPoolSize * kActorBytes;  // 51,600

inline constexpr guest_word<u32> actor_pool{0x4A27A0};
// True when a names a record of the pool (at a record's start). A word that data or a script can
// write and that names an actor is checked with this before anything reads or links through it.
inline bool actor_in_pool(u32 a) {
  const u32 pool = actor_pool;
  return pool != 0 && a - pool < kActorPoolBytes && (a - pool) % kActorBytes == 0;
}
inline constexpr guest_word<i32> actor_count{0x4A27A4};  // records out of the pool
inline constexpr u32 actor_free_list = 0x4A27B0;
inline constexpr guest_array<actor_list, kActorLists> actor_lists{0x4A28A0};
// The walkers' entry addresses, stored by the frame step, which calls them through these.
inline constexpr guest_word<u32> actor_update_walker{0x458ED4};
inline constexpr guest_word<u32> actor_draw_walker{0x458ED8};

// Words of the player and contact code that point at actors; removal clears the ones that
// point at the removed actor, in this order (held item, carrier, contact partner, the two
// carrier contacts, carried object).
inline constexpr u32 actor_reference_words[] = {0x4A2888, 0x4A2864, 0x4A27F0, 0x4A2874, 0x4A2814, 0x4A2838};

// Debug formats of the game data.
inline constexpr u32 actor_bad_list_format = 0x458EE0;    // (type, list)
inline constexpr u32 actor_count_left_format = 0x458F14;  // no arguments

// Guest entry addresses of the routines that game data names.
inline constexpr u32 kActorListUpdateEntry = 0x40EF40;
inline constexpr u32 kActorListDrawEntry = 0x40EFA0;
inline constexpr u32 kActorSpawnPlacedEntry = 0x419870;
inline constexpr u32 kActorHandlerNopEntries[] = {0x42CBA0, 0x4316D0, 0x4316E0, 0x4316F0,
                                                  0x431700, 0x431710, 0x431720};

// --- list primitives (nodes and headers are guest addresses)
void list_init(u32 header);
void list_insert_before(u32 a, u32 b);  // b in front of a
void list_insert_after(u32 a, u32 b);   // b behind a
void list_remove(u32 n);                // n's own links are left as they were
void list_add_tail(u32 header, u32 n);
u32 list_remove_tail(u32 header);  // the last node, unlinked; 0 when empty
inline u32 actor_list_header(u32 n) { return actor_lists.at(n); }

// --- actors
void actor_pool_init();
u32 actor_spawn(u32 type, i32 x, i32 y, u32 sprite_set);
u32 actor_spawn_defined(u32 type, i32 x, i32 y, u32 definition);
void actor_spawn_placed(u32 key, u32 track);
void actor_notify(u32 actor, u32 code);
void actor_remove(u32 actor);
void actor_despawn(u32 actor);
void actor_remove_auto(u32 actor);
void actor_remove_all();
void actor_free_removed();
u32 actor_move_to_list(u32 actor, u32 list);  // the new flags
void actor_place_before(u32 actor, u32 other);
void actor_place_after(u32 actor, u32 other);
// The walkers take a list header's head word, not the header.
void actor_list_update(u32 first);
void actor_list_draw(u32 first);
void actor_handler_nop();
