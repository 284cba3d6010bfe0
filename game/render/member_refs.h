// References inside a loaded member, from level data: resolved only through a block of the
// item's own 0-ended block list.
#pragma once

#include "game/flow/loader.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The guest address the packed reference designates, or 0 when its block number lies past the
// item's list (or the list is not readable).
inline u32 member_resolve_ref(u32 item, u32 ref) {
  const u32 block = (ref >> 20) & 0x7FF;
  for (u32 i = 0; i <= block; ++i)
    if (!guest_span_ok(item + 4 * i, 4) || rd32(item + 4 * i) == 0) return 0;
  return loader_resolve_ref(item, ref);
}
