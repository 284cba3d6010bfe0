/*
 * Scales actors about the projection centre by the inverse of the zoom, and maps projected
 * coordinates back to the world. Factors carry 8 fraction bits: zoom 1.0 gives 256 and 2.0 gives
 * 128, which puts a point 100 px from the centre at 50 px.
 */
#include "game/collision/projection.h"

#include "game/actors/actor.h"
#include "game/collision/fixed.h"

namespace {

constexpr i32 kPlayerType = 1;

// projection_depth: the per-type word at +160, added to the zoom for this actor.
static_assert(offsetof(actor, local2) == 160);
i32 projection_depth(const actor* r) { return r->local2; }

// a / b truncating, with INT_MIN / -1 wrapping to INT_MIN as the game's arithmetic does.
i32 wdiv(i32 a, i32 b) { return b == -1 ? wneg(a) : a / b; }

i32 unproject(i32 v, i32 t, i32 c) {
  const i32 d = wsub(v, c);
  // With t = 0x8000, an offset of 50 px comes back as 100 px. Values 0 to 15 would make the
  // divisor zero, so they are treated as if it were 1.
  if (static_cast<u32>(t) > 15) return wadd(c, wmul(wdiv(wmul(d, 16), t >> 4), 256));
  return wadd(c, wmul(d, 4096));
}

}  // namespace

i32 projection_factor(i32 e) {
  if (e >= -15 && e <= 15) return 0x100000;
  return (0x10000000 / (e >> 4)) >> 8;
}

i32 project_coordinate(i32 p, i32 c, i32 g) { return wadd(c, wmul(wsub(p, c) >> 8, g)); }
i32 project_scale(i32 s, i32 g) { return wmul(s >> 8, g); }

// Overwrites the actor's position and scale, so a second call on the same values scales them
// again.
void camera_project_actor(u32 a) {
  actor* r = actor_at(a);
  const i32 e = r->type == kPlayerType ? camera_zoom.get() : wadd(camera_zoom, projection_depth(r));
  const i32 g = projection_factor(e);
  r->scale_x = project_scale(r->scale_x, g);
  r->scale_y = project_scale(r->scale_y, g);
  const i32 cx = projection_centre_x, cy = projection_centre_y;
  r->x = project_coordinate(r->x, cx, g);
  r->drawn_x = project_coordinate(r->drawn_x, cx, g);
  r->y = project_coordinate(r->y, cy, g);
  r->drawn_y = project_coordinate(r->drawn_y, cy, g);
}

void camera_apply_projection(u32 a) {
  camera_project_actor(a);
  actor* r = actor_at(a);
  const i32 sx = camera_shift_x, sy = camera_shift_y;
  r->x = wadd(r->x, sx), r->drawn_x = wadd(r->drawn_x, sx);
  r->y = wadd(r->y, sy), r->drawn_y = wadd(r->drawn_y, sy);
}

i32 camera_unproject_x(i32 v, i32 t) { return unproject(v, t, projection_centre_x); }
i32 camera_unproject_y(i32 v, i32 t) { return unproject(v, t, projection_centre_y); }
