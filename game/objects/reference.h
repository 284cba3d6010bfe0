// Words that name an actor record (a victim, a boss part, a slot) hold it only while it is
// live: still out of the pool, not removed and of the type it had when the word was written.
#pragma once

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline bool object_live(u32 a, i32 type) {
  if (!actor_in_pool(a)) return false;
  const actor* r = actor_at(a);
  return (r->flags & kActorRemoved) == 0 && r->type == type;
}

// The actor a reference word names while it is live; otherwise the word is cleared and 0.
inline u32 object_ref(u32 word, i32 type) {
  const u32 a = rd32(word);
  if (a == 0) return 0;
  if (object_live(a, type)) return a;
  wr32(word, 0);
  return 0;
}
