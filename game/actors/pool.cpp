// The actor pool and lists. Keys, definitions and their lists come from the user's level
// files: every number taken from them is checked before it addresses anything, and a spawn
// that would go wrong is refused the way the game refuses a bad list number.
#include "game/actors/pool.h"

#include <bitset>

#include "game/actors/anim_script.h"
#include "game/actors/diag.h"
#include "game/actors/tracks.h"
#include "game/collision/collision.h"
#include "game/flow/flow.h"
#include "game/platform/memory.h"
#include "game/platform/ui_strings.h"
#include "runtime/hle.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

// The type table entry of `type`, or 0 when it would lie outside the executable's image.
u32 type_entry(u32 type) {
  const u64 at = u64{actor_type_table} + u64{sizeof(actor_type_entry)} * type;
  if (!pe_image_holds(at, sizeof(actor_type_entry))) return 0;
  return static_cast<u32>(at);
}

// Definition n (1 .. the pairs of the level's first object group), or 0.
u32 definition_at(u32 n) {
  const u32 table = object_definitions;
  if (n == 0 || table == 0) return 0;
  for (u32 i = 0; i < n; ++i) {
    const u32 at = table + 8 * i;
    if (!guest_span_ok(at, sizeof(object_definition)) || rd32(at) == 0) return 0;
  }
  return table + 8 * (n - 1);
}

// Stores one field initialiser; an index past the record skips the pair.
void apply_field(u32 record, u32 field, u32 value) {
  const u32 index = field & 0xFFFF;
  if (index > kTypeFieldLast) {
    actor_line("field index %u of actor 0x%08X lies past the record; pair skipped", index, record);
    return;
  }
  wr32(record + offsetof(actor, type_field0) + 4 * index, value);
}

// Applies a zero-ended list of pairs, which also ends where it would leave guest memory.
void apply_initialisers(u32 record, u32 list) {
  for (u32 at = list;; at += sizeof(field_initialiser)) {
    if (!guest_span_ok(at, sizeof(field_initialiser))) {
      actor_line("initialiser list at 0x%08X leaves guest memory; ended there", list);
      return;
    }
    const field_initialiser pair = guest_read<field_initialiser>(at);
    if (pair.field == 0) return;
    apply_field(record, pair.field, pair.value);
  }
}

// The key a children entry names (track << 16 | index) and its track, or 0 with a line.
u32 child_key(u32 ref, u32* track_out = nullptr) {
  const u32 t = ref >> 16, k = ref & 0xFFFF;
  const i32 tracks = level_track_count;
  const u32 table = level_tracks;
  u32 track = 0;
  if (tracks > 0 && t < static_cast<u32>(tracks) && guest_span_ok(table + 4 * t, 4))
    track = rd32(table + 4 * t);
  if (track == 0 || !guest_span_ok(track, sizeof(activation_track))) {
    actor_line("child names track %u of %d; refused", t, tracks);
    return 0;
  }
  const activation_track* tr = guest_rec<activation_track>(track);
  if (tr->count <= 0 || k >= static_cast<u32>(tr->count) || !guest_span_ok(tr->keys + 16 * k, 16)) {
    actor_line("child names key %u of track %u's %d; refused", k, t, tr->count);
    return 0;
  }
  if (track_out != nullptr) *track_out = track;
  return tr->keys + 16 * k;
}

// True when every key a children list names exists; the list ends at its zero word or where
// it would leave guest memory.
bool children_ok(u32 list) {
  for (u32 at = list; guest_span_ok(at, 8); at += 8) {
    const u32 w0 = rd32(at);
    if (w0 == 0) return true;
    if ((w0 & kChildIsKey) != 0 && child_key(rd32(at + 4)) == 0) return false;
  }
  return true;
}

// Takes a record from the free list and zeroes it; 0 when the pool is exhausted. It is a new
// actor, with a count of script work of its own.
u32 take_record() {
  const u32 record = list_remove_tail(actor_free_list);
  if (record != 0) {
    guest_fill(record, 0, kActorBytes);
    script_count_forget(record);
  }
  return record;
}

// The fields every spawn sets alike.
void fill_spawned(u32 record, u32 list, u32 type, u32 entry, i32 x, i32 y, u32 flags) {
  list_add_tail(actor_list_header(list), record);
  actor* a = actor_at(record);
  const actor_type_entry* e = actor_type_at(entry);
  a->type = static_cast<i32>(type);
  a->x = x, a->y = y, a->prev_x = x, a->prev_y = y;
  a->ground_distance = 0x7FFFFFFF;
  a->flags = flags;
  a->scale_x = a->scale_y = 0x10000;
  a->notify = e->notify;
  a->contact = e->contact;
  a->update = e->update;
  a->draw = e->draw;
}

void register_collision(u32 record, u32 entry_flags) {
  collision_register(record, (entry_flags >> 4) & 15, (entry_flags >> 8) & 15, kCollisionHitboxTestEntry);
}

// Spawn from the type table; the definition's initialisers (0: none) run before notify.
u32 spawn_typed(u32 type, i32 x, i32 y, u32 sprite_set, u32 definition) {
  const u32 record = take_record();
  if (record == 0) return 0;
  const u32 entry = type_entry(type);
  if (entry == 0) {
    actor_line("actor type %u lies outside the executable; spawn refused", type);
    list_add_tail(actor_free_list, record);
    return 0;
  }
  const u32 entry_flags = actor_type_at(entry)->flags;
  const u32 list = (entry_flags & 15) + 1;
  if (list >= kActorLists) {  // a nibble above 8 would index past the ten lists
    actor_line("actor type %u names list %u; spawn refused", type, list);
    list_add_tail(actor_free_list, record);
    return 0;
  }
  fill_spawned(record, list, type, entry, x, y, (entry_flags & ~15u) | list);
  actor_at(record)->sprite_set = sprite_set;
  actor_at(record)->cull_margin = 0xC00000;
  register_collision(record, entry_flags);
  if (definition != 0) apply_initialisers(record, rd32(definition + 4));
  actor_notify(record, 0);
  actor_count = actor_count + 1;
  return record;
}

// The actors whose removal notify is running. The handler may remove the actor again (a
// trigger link that removes its own actor): that removal notifies no more, or the handler
// would run again without end. A removal after the notify has returned notifies again, as
// the game's does.
std::bitset<kActorPoolSize> g_removal_notifying;
void removal_reset() { g_removal_notifying.reset(); }
TOV_ON_RESET(removal_reset);

void notify_removal(u32 a) {
  if ((actor_at(a)->flags & kActorNotifyOnRemoval) == 0) return;
  const u32 i = (a - actor_pool) / kActorBytes;
  if (g_removal_notifying[i]) return;
  g_removal_notifying[i] = true;
  actor_notify(a, 1);
  g_removal_notifying[i] = false;
}

// Removal of an actor, its later siblings and all their subtrees. `budget` counts the
// actors visited, so that a cycle in the links ends the walk.
void remove_chain(u32 first, u32& budget) {
  for (u32 a = first; a != 0; a = actor_at(a)->next_sibling) {
    if (budget == 0) {
      actor_line("more than %u actors linked below 0x%08X (a cycle); removal stopped", kActorPoolSize, first);
      return;
    }
    --budget;
    if (!actor_in_pool(a)) {
      actor_line("actor 0x%08X linked below 0x%08X is no actor of the pool; removal stopped", a, first);
      return;
    }
    notify_removal(a);
    collision_unregister(a);
    for (const u32 word : actor_reference_words)
      if (rd32(word) == a) wr32(word, 0);
    actor_at(a)->flags |= kActorRemoved;
    if (actor_at(a)->first_child != 0) remove_chain(actor_at(a)->first_child, budget);
    if (budget == 0) return;
  }
}

// The last actor of list n, 0 when it is empty (tail_pred is then the header, whose +4 word
// is 0).
u32 list_tail(u32 n) {
  const u32 last = rd32(actor_list_header(n) + 8);
  return rd32(last + 4) != 0 ? last : 0;
}
bool actor_lists_empty() {
  for (u32 n = 0; n < kActorLists; ++n)
    if (list_tail(n) != 0) return false;
  return true;
}

// Unlinks a removed actor and returns it to the pool.
void free_record(u32 node) {
  list_remove(node);
  list_add_tail(actor_free_list, node);
  actor_count = actor_count - 1;
}

}  // namespace

// --- list primitives --------------------------------------------------------------------------
void list_init(u32 header) {
  wr32(header, header + 4);
  wr32(header + 4, 0);
  wr32(header + 8, header);
}

void list_insert_before(u32 a, u32 b) {
  const u32 a_prev = rd32(a + 4);
  wr32(b + 4, a_prev);
  wr32(b, a);
  wr32(a_prev, b);
  wr32(a + 4, b);
}

void list_insert_after(u32 a, u32 b) {
  const u32 a_next = rd32(a);
  wr32(b + 4, a);
  wr32(b, a_next);
  wr32(a_next + 4, b);
  wr32(a, b);
}

void list_remove(u32 n) {
  const u32 next = rd32(n), prev = rd32(n + 4);
  wr32(prev, next);
  wr32(next + 4, prev);
}

void list_add_tail(u32 header, u32 n) { list_insert_before(header + 4, n); }

u32 list_remove_tail(u32 header) {
  const u32 last = rd32(header + 8);
  if (rd32(last + 4) == 0) return 0;  // tail_pred is the header: its +4 word is the tail
  list_remove(last);
  return last;
}

// --- pool and spawning ------------------------------------------------------------------------
void actor_pool_init() {
  list_init(actor_free_list);
  const u32 pool = mem_alloc(kActorPoolBytes);
  if (pool == 0) hle_fatal("actor_pool_init: no memory for the %u actor records", kActorPoolSize);
  actor_pool = pool;
  for (u32 i = 0; i < kActorPoolSize; ++i) list_add_tail(actor_free_list, pool + kActorBytes * i);
  for (u32 n = 0; n < kActorLists; ++n) list_init(actor_list_header(n));
}

u32 actor_spawn(u32 type, i32 x, i32 y, u32 sprite_set) { return spawn_typed(type, x, y, sprite_set, 0); }

u32 actor_spawn_defined(u32 type, i32 x, i32 y, u32 definition) {
  const u32 n = definition & 0xFFFF;
  const u32 def = definition_at(n);
  if (def == 0) {
    // Checked before a record is taken: the refusal changes nothing.
    actor_line("object definition %u is not one of the level's; spawn refused", n);
    return 0;
  }
  return spawn_typed(type, x, y, rd32(def), def);
}

void actor_spawn_placed(u32 key, u32 track) {
  // The key is level data that the spawn marks: one outside memory or over the actors' own
  // records is refused before anything changes.
  if (!guest_span_ok(key, sizeof(activation_key)) || overlaps_actor_pool(key, sizeof(activation_key))) {
    actor_line("key 0x%08X is no key of the level data (outside memory or over the actor pool); not spawned",
               key);
    return;
  }
  const u32 record = take_record();
  if (record == 0) return;
  const activation_key k = guest_read<activation_key>(key);
  const u32 list = ((k.placement >> 24) & 15) + 1;
  const u32 type = k.order & kKeyTypeMask;
  const u32 n = k.placement & kKeyDefinitionMask;
  const u32 entry = type_entry(type);
  const u32 def = n != 0 ? definition_at(n) : 0;
  const char* refusal = nullptr;
  if (list > 8) {
    app_debug_printf(actor_bad_list_format, {type, list});
    refusal = "its list number";
  } else if (entry == 0) {
    refusal = "its type";
  } else if (n != 0 && def == 0) {
    refusal = "its object definition";
  } else if (!children_ok(k.children)) {
    refusal = "a child";
  }
  if (refusal != nullptr) {
    actor_line("key 0x%08X (type %u, list %u, definition %u): %s is refused; not spawned", key, type, list, n,
               refusal);
    list_add_tail(actor_free_list, record);
    return;
  }

  const u32 entry_flags = actor_type_at(entry)->flags;
  const i32 x = static_cast<i32>(k.position & 0xFFFF0000u);
  const i32 y = static_cast<i32>(k.position << 16);
  fill_spawned(record, list, type, entry, x, y, (entry_flags & ~15u) | list | (k.placement & kKeyFlips));
  actor* a = actor_at(record);
  if (def != 0) a->sprite_set = rd32(def);
  a->cull_margin = guest_rec<activation_track>(track)->spawn_margin;
  a->spawn_key = key;
  a->spawn_track = track;
  wr32(key + 4, k.order | kKeySpawned);
  register_collision(record, entry_flags);
  if (def != 0) apply_initialisers(record, rd32(def + 4));

  for (u32 at = k.children; guest_span_ok(at, 8); at += 8) {
    const u32 w0 = rd32(at), w1 = rd32(at + 4);
    if (w0 == 0) break;
    if ((w0 & kChildIsKey) == 0) {
      apply_field(record, w0, w1);
      continue;
    }
    u32 child_track = 0;
    const u32 child = child_key(w1, &child_track);  // checked above
    if (child != 0 && (rd32(child + 4) & kKeySpawned) == 0) actor_spawn_placed(child, child_track);
  }
  actor_notify(record, 0);
  actor_count = actor_count + 1;
}
RECOMP_CDECL(kActorSpawnPlacedEntry, actor_spawn_placed);

void actor_notify(u32 a, u32 code) {
  const actor* r = actor_at(a);
  const u32 handler = r->notify;
  if (handler != 0)
    recomp_icall_from({"the notify word of actor 0x%08X (type %d)", a, static_cast<u32>(r->type)}, handler,
                      {a, code});
}

// --- removal ----------------------------------------------------------------------------------
void actor_remove(u32 a) {
  u32 budget = kActorPoolSize;
  remove_chain(a, budget);
}

void actor_despawn(u32 a) {
  const actor* r = actor_at(a);
  if (r->spawn_key != 0 && (r->flags & kActorNoRearm) == 0 &&
      activation_key_of_level(r->spawn_key, r->spawn_track))
    wr32(r->spawn_key + 4, rd32(r->spawn_key + 4) & ~kKeySpawned);
  actor_remove(a);
}

void actor_remove_auto(u32 a) {
  if ((actor_at(a)->flags & kActorRespawnable) != 0)
    actor_despawn(a);
  else
    actor_remove(a);
}

void actor_remove_all() {
  // The despawn's notify may run scripts that relink the actor or spawn others: it is
  // despawned while still linked and unlinked from wherever it then is, so that no record ends
  // in two lists, and the lists are gone over again while one holds an actor. Handlers that
  // spawn for every removal would go on without end: past a bound the rest are returned
  // without despawning.
  constexpr u32 kDespawnsMost = 4 * kActorPoolSize;
  u32 despawns = 0;
  // The emptying is a frame of its own: the removal notifies of each actor, however often the
  // removal of an earlier sibling repeats them, share one count of script work.
  script_frame_begin();
  do {
    for (u32 n = 0; n < kActorLists; ++n) {
      for (u32 a; (a = list_tail(n)) != 0;) {
        if ((actor_at(a)->flags & kActorRemoved) == 0) {
          if (despawns < kDespawnsMost)
            actor_despawn(a);
          else if (despawns == kDespawnsMost)
            actor_line(
                "the removal handlers spawned more than %u actors while the lists emptied; the rest "
                "are not despawned",
                kDespawnsMost);
          ++despawns;
        }
        list_remove(a);
        list_add_tail(actor_free_list, a);
        actor_count = actor_count - 1;
      }
    }
  } while (!actor_lists_empty());
  if (actor_count != 0) app_debug_printf(actor_count_left_format);
  actor_count = 0;
  collision_clear_lists();
}

void actor_free_removed() {
  collision_purge_lists();
  for (u32 n = 0; n < kActorLists; ++n) {
    for (u32 node = actor_lists.get(n).head; rd32(node) != 0;) {
      const u32 next = rd32(node);
      if ((actor_at(node)->flags & kActorRemoved) != 0) free_record(node);
      node = next;
    }
  }
}

// --- relinking --------------------------------------------------------------------------------
u32 actor_move_to_list(u32 a, u32 list) {
  actor* r = actor_at(a);
  if (list >= kActorLists) {
    actor_line("actor 0x%08X: list %u does not exist; not moved", a, list);
    return r->flags;
  }
  list_remove(a);
  list_add_tail(actor_list_header(list), a);
  r->flags = (r->flags & ~kActorListMask) | list;
  return r->flags;
}

void actor_place_before(u32 a, u32 other) {
  if (other == 0) {
    actor_line("actor 0x%08X: placed before no actor; not moved", a);
    return;
  }
  if (other == a) {  // would link the actor to itself: every walk of its list would loop
    actor_line("actor 0x%08X: placed before itself; not moved", a);
    return;
  }
  list_remove(a);
  list_insert_before(other, a);
}

void actor_place_after(u32 a, u32 other) {
  if (other == 0) {
    actor_line("actor 0x%08X: placed after no actor; not moved", a);
    return;
  }
  if (other == a) {
    actor_line("actor 0x%08X: placed after itself; not moved", a);
    return;
  }
  list_remove(a);
  list_insert_after(other, a);
}

// --- walkers ----------------------------------------------------------------------------------
void actor_list_update(u32 first) {
  for (u32 node = first; rd32(node) != 0;) {
    if ((actor_at(node)->flags & kActorRemoved) != 0) {
      const u32 next = rd32(node);
      free_record(node);
      node = next;
      continue;
    }
    const actor* r = actor_at(node);
    const u32 handler = r->update;
    if (handler != 0)
      recomp_icall_from({"the update word of actor 0x%08X (type %d)", node, static_cast<u32>(r->type)},
                        handler, {node});
    node = rd32(node);  // after the handler: it may have moved the actor
  }
}
RECOMP_CDECL(kActorListUpdateEntry, actor_list_update);

void actor_list_draw(u32 first) {
  for (u32 node = first; rd32(node) != 0;) {
    if ((actor_at(node)->flags & kActorRemoved) != 0) {
      const u32 next = rd32(node);
      free_record(node);
      node = next;
      continue;
    }
    const actor* r = actor_at(node);
    const u32 handler = r->draw;
    if (handler != 0)
      recomp_icall_from({"the draw word of actor 0x%08X (type %d)", node, static_cast<u32>(r->type)}, handler,
                        {node});
    actor* a = actor_at(node);
    if ((a->flags2 & kActor2KeepDrawnPosition) == 0) a->drawn_x = a->x, a->drawn_y = a->y;
    a->last_draw_frame = frame_counter;
    node = rd32(node);
  }
}
RECOMP_CDECL(kActorListDrawEntry, actor_list_draw);

void actor_handler_nop() {}
RECOMP_CDECL(kActorHandlerNopEntries[0], actor_handler_nop);
RECOMP_CDECL(kActorHandlerNopEntries[1], actor_handler_nop);
RECOMP_CDECL(kActorHandlerNopEntries[2], actor_handler_nop);
RECOMP_CDECL(kActorHandlerNopEntries[3], actor_handler_nop);
RECOMP_CDECL(kActorHandlerNopEntries[4], actor_handler_nop);
RECOMP_CDECL(kActorHandlerNopEntries[5], actor_handler_nop);
RECOMP_CDECL(kActorHandlerNopEntries[6], actor_handler_nop);
