#include <array>

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/collision/collision.h"
#include "game/collision/diag.h"
#include "game/platform/memory.h"
#include "game/platform/ui_strings.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

// The list each pool node is in (its header, 0 none), kept beside the guest links so that a
// walk whose remembered successor was moved by a handler stops instead of running on through
// another list.
u32 g_collision_pool = 0;
std::array<u32, kCollisionNodes> g_node_list{};

void forget_pool() {
  g_collision_pool = 0;
  g_node_list.fill(0);
}
TOV_ON_RESET(forget_pool);

u32* list_of(u32 n) {
  const u32 off = n - g_collision_pool;
  if (g_collision_pool == 0 || off % sizeof(collision_node) != 0 ||
      off / sizeof(collision_node) >= kCollisionNodes)
    return nullptr;
  return &g_node_list[off / sizeof(collision_node)];
}

void file_node(u32 list, u32 n) {
  list_add_tail(list, n);
  if (u32* l = list_of(n)) *l = list;
}
u32 take_last(u32 list) {
  const u32 n = list_remove_tail(list);
  if (n != 0)
    if (u32* l = list_of(n)) *l = 0;
  return n;
}
void unlink_node(u32 n) {
  list_remove(n);
  if (u32* l = list_of(n)) *l = 0;
}
void free_node(u32 n) {
  file_node(collision_free_list, n);
  collision_node_count = collision_node_count - 1;
}

collision_node* node_at(u32 n) { return guest_rec<collision_node>(n); }
u32 class_of(const actor* r) { return (r->flags >> kCollisionClassShift) & 15; }
bool removed(const actor* r) { return (r->flags & kActorRemoved) != 0; }

// Walks `list` from its head, each successor remembered before `visit` runs. The walk ends at
// the list's end, or at a node that a handler has meanwhile moved to another list (logged with
// `number`, as when the walk reaches the free list's end).
template <class Visit>
void walk_from(u32 list, u32 n, i32 number, Visit visit) {
  while (rd32(n) != 0) {
    if (const u32* l = list_of(n); l != nullptr && *l != list) {
      app_debug_printf(collision_walk_overrun_format, {static_cast<u32>(number)});
      return;
    }
    const u32 next = rd32(n);
    if (!visit(n)) return;
    n = next;
  }
  if (n == collision_free_list + 4)
    app_debug_printf(collision_walk_overrun_format, {static_cast<u32>(number)});
}
template <class Visit>
void walk(u32 list, i32 number, Visit visit) {
  walk_from(list, rd32(list), number, visit);
}

}  // namespace

void collision_init() {
  list_init(collision_free_list);
  list_init(collision_pending_list);
  const u32 pool = mem_alloc(kCollisionNodes * sizeof(collision_node));
  if (pool == 0) collision_refuse("no memory for the %u collision nodes", kCollisionNodes);
  g_collision_pool = pool;
  g_node_list.fill(0);
  for (u32 i = 0; i < kCollisionNodes; ++i) file_node(collision_free_list, pool + i * sizeof(collision_node));
  for (u32 c = 0; c < kCollisionClasses; ++c) list_init(collision_class_list(c));
}

// Before collision_init there is no pool: registration finds no node, the walks no lists.
static bool have_pool() { return g_collision_pool != 0; }

void collision_register(u32 a, u32 mask, u32 cls, u32 test) {
  actor* r = actor_at(a);
  if (removed(r)) {
    app_debug_printf(collision_removed_register_format, {static_cast<u32>(r->type)});
    return;
  }
  if (cls == 0 || cls >= kCollisionClasses) return;
  const u32 n = have_pool() ? take_last(collision_free_list) : 0;
  if (n == 0) {
    app_debug_stub(collision_pool_empty_text);
    return;
  }
  collision_node_count = collision_node_count + 1;
  node_at(n)->actor = a;
  r->collision_mask = mask;
  r->flags = (r->flags & ~kActorCollisionClassBits) | (cls << kCollisionClassShift);
  r->collision_handler = test;
  r->collision_node = n;
  file_node(collision_pending_list, n);
}

void collision_unregister(u32 a) {
  actor* r = actor_at(a);
  const u32 n = r->collision_node;
  if (n == 0) return;
  // A script may have written the word: only a node of the pool that names this actor is let go.
  if (list_of(n) == nullptr || (node_at(n)->actor != a && node_at(n)->actor != 0)) {
    collision_line("actor 0x%08X names 0x%08X as its collision node, not a node of its own; left alone", a,
                   n);
    r->collision_node = 0;
    return;
  }
  node_at(n)->actor = 0;
  r->collision_node = 0;
}

void collision_reregister(u32 a, u32 cls) {
  collision_unregister(a);
  const actor* r = actor_at(a);
  collision_register(a, r->collision_mask, cls, r->collision_handler);
}

void collision_test_class(u32 c, u32 node) {
  if (c >= kCollisionClasses) return;
  const u32 a = node_at(node)->actor;
  for (u32 t = c; t < kCollisionClasses; ++t) {
    if ((collision_masks.get(t) & (1u << c)) == 0) continue;
    const u32 list = collision_class_list(t);
    // Inside one class each pair is tested once, by the earlier node.
    const u32 first = t == c ? rd32(node) : rd32(list);
    bool a_left = false;
    walk_from(list, first, static_cast<i32>(t), [&](u32 n) {
      const u32 b = node_at(n)->actor;
      if (b == 0 || b == a) return true;
      const u32 hb = actor_at(b)->collision_handler;
      if (hb == kCollisionHitboxTestEntry) {
        const u32 ha = actor_at(a)->collision_handler;
        if (ha != 0) recomp_icall(ha, {a, b});
      } else if (hb != 0) {
        recomp_icall(hb, {b, a});
      }
      // An actor unregistered by a handler is not tested again.
      a_left = node_at(node)->actor != a;
      return !a_left;
    });
    if (a_left) return;
  }
}

void collision_pass() {
  if (!have_pool()) return;
  collision_plain_tests = 0, collision_box_overlaps = 0, collision_quarter_tests = 0,
  collision_turned_tests = 0;
  for (u32 n; (n = take_last(collision_pending_list)) != 0;) {
    const u32 a = node_at(n)->actor;
    if (a == 0) {
      free_node(n);
      continue;
    }
    actor* r = actor_at(a);
    if (removed(r)) app_debug_printf(collision_removed_pending_format, {static_cast<u32>(r->type)});
    const u32 c = class_of(r);
    if (c >= kCollisionClasses) {
      collision_line("actor 0x%08X (type %d) shows collision class %u; its node is freed", a, r->type, c);
      if (r->collision_node == n) r->collision_node = 0;
      node_at(n)->actor = 0;
      free_node(n);
      continue;
    }
    file_node(collision_class_list(c), n);
  }
  for (u32 c = 0; c < kCollisionClasses; ++c) {
    walk(collision_class_list(c), static_cast<i32>(c), [c](u32 n) {
      const u32 a = node_at(n)->actor;
      if (a == 0) {
        unlink_node(n);
        free_node(n);
        return true;
      }
      const actor* r = actor_at(a);
      if (removed(r)) app_debug_printf(collision_removed_walk_format, {static_cast<u32>(r->type)});
      collision_test_class(c, n);
      return true;
    });
  }
}

void collision_purge_list(u32 list, i32 number) {
  if (!have_pool()) return;
  walk(list, number, [](u32 n) {
    const u32 a = node_at(n)->actor;
    if (a == 0) {
      unlink_node(n);
      free_node(n);
    } else if (removed(actor_at(a))) {
      app_debug_printf(collision_removed_walk_format, {static_cast<u32>(actor_at(a)->type)});
    }
    return true;
  });
}

void collision_purge_lists() {
  for (u32 c = 0; c < kCollisionClasses; ++c)
    collision_purge_list(collision_class_list(c), static_cast<i32>(c));
  collision_purge_list(collision_pending_list, -1);
}

void collision_clear_list(u32 list) {
  if (!have_pool()) return;
  for (u32 n; (n = take_last(list)) != 0;) free_node(n);
}

void collision_clear_lists() {
  for (u32 c = 0; c < kCollisionClasses; ++c) collision_clear_list(collision_class_list(c));
  collision_clear_list(collision_pending_list);
}
