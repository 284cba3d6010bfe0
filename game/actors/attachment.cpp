/*
 * Converts attached actors between parent-relative and absolute positions by walking the parent,
 * child and sibling links of pool records. Going absolute sums the ancestors' offsets up to the
 * root, so an actor must be converted before its ancestors are; going relative needs the direct
 * parent still absolute. A broken link or cycle ends the walk with a diagnostic line.
 */
#include "game/actors/attachment.h"

#include "game/actors/actor.h"
#include "game/actors/diag.h"
#include "game/actors/pool.h"

namespace {

// Links followed before a walk is taken for a cycle: no tree has more actors than the pool.
constexpr u32 kMaxLinks = kActorPoolSize;

// Unsigned arithmetic makes overflow wrap, where signed overflow would be undefined.
i32 add(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b)); }
i32 sub(i32 a, i32 b) { return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b)); }

void tree_to_relative(u32 a, u32& budget) {
  // Later siblings first, then the children, then the actor: each while its parent is
  // still absolute. The siblings' recursion is flattened into a list walked backwards.
  u32 chain[kMaxLinks];
  u32 n = 0;
  for (u32 s = a; s != 0; s = actor_at(s)->next_sibling) {
    // The budget is shared by reference across the recursion, bounding the whole tree; zero also
    // makes the callers stop.
    if (budget == 0 || n == kMaxLinks) {
      actor_line("more than %u actors linked below 0x%08X (a cycle); conversion stopped", kMaxLinks, a);
      budget = 0;
      return;
    }
    if (!actor_in_pool(s)) {
      actor_line("actor 0x%08X linked below 0x%08X is no actor of the pool; conversion stopped", s, a);
      budget = 0;
      return;
    }
    --budget;
    chain[n++] = s;
  }
  while (n > 0) {
    const u32 s = chain[--n];
    if (actor_at(s)->first_child != 0) {
      tree_to_relative(actor_at(s)->first_child, budget);
      if (budget == 0) return;
    }
    attachment_to_relative(s);
  }
}

}  // namespace

void attachment_to_absolute(u32 a) {
  actor* r = actor_at(a);
  u32 p = r->parent;
  if (p == 0) return;
  i32 sx = 0, sy = 0;
  for (u32 links = 0;; ++links) {
    if (!actor_in_pool(p)) {
      actor_line("parent 0x%08X above 0x%08X is no actor of the pool; left relative", p, a);
      return;
    }
    if (actor_at(p)->parent == 0) break;
    if (links == kMaxLinks) {
      actor_line("more than %u parents above 0x%08X (a cycle); left relative", kMaxLinks, a);
      return;
    }
    sx = add(sx, actor_at(p)->x), sy = add(sy, actor_at(p)->y);
    p = actor_at(p)->parent;
  }
  // With root x 100, parent offset 10 and own offset 5, sx is 10 and x becomes 115. Nothing is
  // written before the walk reaches the root, so a failed walk changes nothing.
  r->x = add(r->x, add(actor_at(p)->x, sx));
  r->drawn_x = r->x;
  r->y = add(r->y, add(actor_at(p)->y, sy));
  r->drawn_y = r->y;
}

void attachment_to_relative(u32 a) {
  actor* r = actor_at(a);
  if (r->parent == 0) return;
  if (!actor_in_pool(r->parent)) {
    actor_line("parent 0x%08X of 0x%08X is no actor of the pool; left as it is", r->parent, a);
    return;
  }
  // drawn_x and drawn_y keep their values here.
  r->x = sub(r->x, actor_at(r->parent)->x);
  r->y = sub(r->y, actor_at(r->parent)->y);
}

void attachment_tree_to_relative(u32 a) {
  u32 budget = kMaxLinks;
  tree_to_relative(a, budget);
}
