// The frame every simple object update runs in: the snapshot and water flag first, the cull
// (where the object is culled at all), the object's own step unless the cull removed it, and
// the support-word end step last, which runs on a removed record too.
#pragma once

#include "game/actors/actor.h"
#include "game/collision/camera.h"
#include "game/objects/snapshot.h"
#include "runtime/types.h"

// The end step of the support words: a carrier that did not confirm itself this frame (the
// second word still -1) lets go; the second word is armed again for the next frame.
inline void object_frame_end(u32 a) {
  actor* r = actor_at(a);
  if (r->support2 == -1) r->support = 0;
  r->support2 = -1;
}

// The whole frame: `step` runs only while the camera keeps the actor.
template <class Step>
void object_update_frame(u32 a, Step&& step) {
  object_snapshot(a);
  if (camera_cull_actor(a) == 0) step();
  object_frame_end(a);
}

// The same frame for objects that are never culled.
template <class Step>
void object_update_frame_unculled(u32 a, Step&& step) {
  object_snapshot(a);
  step();
  object_frame_end(a);
}
