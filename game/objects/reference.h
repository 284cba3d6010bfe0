// Words that name an actor record (a victim, a boss part, a slot) hold it only while it is
// live: still out of the pool, not removed and of the type it had when the word was written.
#pragma once

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "runtime/types.h"

inline bool object_live(u32 a, i32 type) {
  const u32 pool = actor_pool;
  if (a == 0 || a < pool || (a - pool) % kActorBytes != 0 || (a - pool) / kActorBytes >= kActorPoolSize)
    return false;
  const actor* r = actor_at(a);
  return (r->flags & kActorRemoved) == 0 && r->type == type;
}
