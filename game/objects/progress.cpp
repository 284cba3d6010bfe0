/*
 * Reports whether a level's collectible is recorded or was taken this visit, clears the restart
 * bytes, and keeps this visit's pickups in six slots of game memory. A free slot holds 4 and not
 * zero, because a zero word would read as kind 0 of level 0.
 */
#include "game/objects/progress.h"

#include "game/objects/diag.h"
#include "runtime/recomp.h"

u32 collectible_status(u32 level) {
  if (level >= kLevelIds) return 0;
  if (level_progress_values.get(level) != 0 || (level_progress.get(level) & kProgressDone) != 0) return 1;
  for (u32 i = 0; i < kPendingSlots; ++i) {
    const u32 w = pending_collectibles.get(i);
    if (pending_kind(w) <= 2 && pending_level(w) == level) return 2;
  }
  return 0;
}
RECOMP_CDECL(0x41A590, collectible_status);

void restart_point_clear() {
  restart_points.set(objects_level_index(level_restart_id, "level_restart_id", "restart_point_clear"), 0);
}
RECOMP_CDECL(0x41A600, restart_point_clear);

void restart_point_clear_all() { guest_fill(restart_points.addr, 0, kLevelIds); }
RECOMP_CDECL(0x41A610, restart_point_clear_all);

// With no free slot left, the word is not stored.
void pending_collectible_add(u32 word) {
  for (u32 i = 0; i < kPendingSlots; ++i) {
    if (pending_collectibles.get(i) == kPendingFree) {
      pending_collectibles.set(i, word);
      return;
    }
  }
}
RECOMP_CDECL(0x41A630, pending_collectible_add);

void pending_collectible_clear() {
  for (u32 i = 0; i < kPendingSlots; ++i) pending_collectibles.set(i, kPendingFree);
}
RECOMP_CDECL(0x41A660, pending_collectible_clear);

// Gives out ordinary kinds first, in slot order, and the carried item once none remain. With kinds
// 3, 1, 4 in the first slots, the 1 goes first and the 3 next.
u32 pending_collectible_drop() {
  u32 carried = kPendingSlots;
  for (u32 i = 0; i < kPendingSlots; ++i) {
    const u32 w = pending_collectibles.get(i);
    const u32 kind = pending_kind(w);
    if (kind != kPendingFree && kind != kPendingCarried) {
      pending_collectibles.set(i, kPendingFree);
      return w;
    }
    if (kind == kPendingCarried && carried == kPendingSlots) carried = i;
  }
  if (carried == kPendingSlots) return kPendingFree;
  const u32 w = pending_collectibles.get(carried);
  pending_collectibles.set(carried, kPendingFree);
  return w;
}
RECOMP_CDECL(0x41A680, pending_collectible_drop);
