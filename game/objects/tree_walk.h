// The walk of an attachment tree that the conversions of shot victims use: the next sibling
// first, then the first child, then the actor itself, so the deepest last sibling comes
// first. No tree has more records than the actor pool: more is a cycle, and fatal.
#pragma once

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "runtime/hle.h"
#include "runtime/types.h"

template <class Visit>
void object_tree_walk(u32 a, u32& visited, const char* routine, Visit& visit) {
  if (++visited > kActorPoolSize) hle_fatal("%s: the tree of actors is a cycle", routine);
  const actor* r = actor_at(a);
  if (r->next_sibling != 0) object_tree_walk(r->next_sibling, visited, routine, visit);
  if (r->first_child != 0) object_tree_walk(r->first_child, visited, routine, visit);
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
    if (n == kActorPoolSize) hle_fatal("%s: the parent chain of actor 0x%08X is a cycle", routine, a);
    a = actor_at(a)->parent;
  }
  return a;
}
