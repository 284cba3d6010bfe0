// The update frame the movers share: snapshot, water flag and cull first, the support words
// last.
#pragma once

#include "game/actors/script_actor.h"
#include "game/collision/camera.h"
#include "game/objects/snapshot.h"

// Snapshot, water flag, cull: true while the actor stays.
inline bool object_update_begin(u32 a) {
  object_snapshot(a);
  return camera_cull_actor(a) == 0;
}
inline void object_update_end(u32 a) { actor_support_reset(a); }
