// The frame bookkeeping every simple object handler starts with: the previous position, the
// snapshot words and the water flag moved on by one frame.
#pragma once

#include "game/actors/actor.h"

inline void object_snapshot(u32 a) {
  actor* r = actor_at(a);
  r->prev_x = r->x;
  r->prev_y = r->y;
  for (u32 i = 0; i < 4; ++i) r->snapshot[i] = 0;
  r->snapshot[kSnapshotAnim] = r->anim;
  r->snapshot[kSnapshotFrame] = r->frame;
  r->snapshot[kSnapshotFlags] = static_cast<i32>(r->flags);
  r->flags2 = (r->flags2 & ~(kActor2InWater | kActor2WasInWater)) | ((r->flags2 & kActor2InWater) << 1);
}
