// The walk of an attachment tree that the conversions of shot victims use: the next sibling
// first, then the first child, then the actor itself, so the deepest last sibling comes
// first. No tree has more records than the actor pool: more is a cycle, refused
// like damaged level data (a script can link one).
#pragma once

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/objects/diag.h"
#include "runtime/hle.h"
#include "runtime/types.h"

template <class Visit>
void object_tree_walk(u32 a, u32& visited, const char* routine, Visit& visit) {
  if (++visited > kActorPoolSize) objects_refuse("%s: the tree of actors is a cycle", routine);
  const actor* r = actor_at(a);
  // A script may write the links: one that names no actor of the pool is not followed.
  for (const u32 next : {r->next_sibling, r->first_child}) {
    if (next == 0) continue;
    if (actor_in_pool(next))
      object_tree_walk(next, visited, routine, visit);
    else
      objects_line("%s: actor 0x%08X links 0x%08X, no actor of the pool; not followed", routine, a, next);
  }
  visit(a);
}
template <class Visit>
void object_tree_walk(u32 root, const char* routine, Visit visit) {
  u32 visited = 0;
  object_tree_walk(root, visited, routine, visit);
}

// The root of the actor's attachment tree (parent links at +348).
inline u32 object_tree_root(u32 a, const char* routine) {
  for (u32 n = 0; actor_at(a)->parent != 0; ++n) {
    if (n == kActorPoolSize) objects_refuse("%s: the parent chain of actor 0x%08X is a cycle", routine, a);
    if (!actor_in_pool(actor_at(a)->parent)) {
      objects_line("%s: the parent 0x%08X of actor 0x%08X is no actor of the pool; 0x%08X taken as root",
                   routine, actor_at(a)->parent, a, a);
      break;
    }
    a = actor_at(a)->parent;
  }
  return a;
}
