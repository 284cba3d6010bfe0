/*
 * Bounds and shakes the camera, despawns far actors, and keeps actors inside the view while an
 * axis is under scroll lock. camera_apply_shake saves the position that camera_remove_shake
 * restores, so the two belong in that order around a frame. The keep-in-view functions note the
 * pushing edge in the actor's contact words, and an edge that meets the opposite contact counts as
 * a squeeze.
 */
#include "game/collision/camera.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/collision/contact_words.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"
#include "game/collision/tile_map.h"
#include "game/flow/level.h"
#include "game/player/player.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

void camera_clamp_to_map() {
  const u32 level = level_record;
  // Without a level or a map, only the lower bound of 0 applies.
  const u32 map = level != 0 ? guest_rec<level_data>(level)->map : 0;
  i32 x = camera_position_x, y = camera_position_y;
  if (x < 0) x = 0;
  if (y < 0) y = 0;
  if (map != 0) {
    const level_map_header* m = guest_rec<level_map_header>(map);
    const i32 w = static_cast<i32>(m->width), h = static_cast<i32>(m->height);
    // Mended: raised to 0 and then clamped, a map no larger than the screen left the camera
    // before its edge (and the view with it, losing the tile layer); such an axis stays at 0.
    x = w <= px(320) ? 0 : x >= wsub(w, px(320)) ? wsub(w, px(321)) : x;
    // For a height of 480 px, a y of 240 px or more becomes 239 px, while 239.5 px is left alone.
    y = h <= px(240) ? 0 : y >= wsub(h, px(240)) ? wsub(h, px(241)) : y;
  }
  camera_position_x = x, camera_position_y = y;
}

void camera_apply_shake() {
  camera_unshaken_x = camera_position_x.get(), camera_unshaken_y = camera_position_y.get();
  camera_position_x = wadd(camera_position_x, camera_shake_x);
  camera_position_y = wadd(camera_position_y, camera_shake_y);
  // Clamping again cuts off a shake that would show space beyond the map. The saved position is
  // taken before the offsets are added.
  camera_clamp_to_map();
}

void camera_remove_shake() {
  camera_position_x = camera_unshaken_x.get(), camera_position_y = camera_unshaken_y.get();
  // The offsets are spent here, so a longer shake has to set them again for the next frame.
  camera_shake_x = 0, camera_shake_y = 0;
}

// Returns 1 when the actor is gone, and the caller must then leave it alone. With the camera at
// 100 px and a margin of 64 px, x from 36 to 484 px is kept, both ends included.
u32 camera_cull_actor(u32 a) {
  const actor* r = actor_at(a);
  if ((r->flags & kActorRemoved) != 0) return 1;
  const i32 m = r->cull_margin, cx = camera_position_x, cy = camera_position_y;
  if (wsub(cx, m) <= r->x && r->x <= wadd(wadd(cx, px(320)), m) && wsub(cy, m) <= r->y &&
      r->y <= wadd(wadd(cy, px(240)), m))
    return 0;
  actor_despawn(a);
  return 1;
}

namespace {
void push_callback(u32 a, u32 callback) {
  if (callback != 0) recomp_icall(callback, {a, 0});
}
}  // namespace

u32 camera_keep_in_view_x(u32 a, u32 callback) {
  if (camera_scroll_lock_x == 0) return 0;
  placed_frame pf{};
  if (!placed_frame_build(a, &pf)) return 0;
  actor* r = actor_at(a);
  const i32 cam = camera_position_x;
  const i32 right = wsub(pf.box_x1, cam);
  if (right >= px(304)) {
    probe_hit = 1;
    // A right side at 310 px moves the actor 7 px left, to 303 px, just inside the limit of 304.
    r->x = wadd(r->x, wsub(px(303), right));
    push_callback(a, callback);
    set_contact_word(r, kContactRight, wadd(cam, px(303)));
    // The callback runs before this test, and a nonzero left contact means the actor is caught
    // between two sides.
    if (contact_word(r, kContactLeft) != 0) camera_crush_actor(a);
  }
  const i32 left = wsub(pf.box_x0, cam);
  if (left < px(16)) {
    probe_hit = 1;
    r->x = wadd(r->x, wsub(px(17), left));
    push_callback(a, callback);
    set_contact_word(r, kContactLeft, wadd(cam, px(17)));
    if (contact_word(r, kContactRight) != 0) camera_crush_actor(a);
  }
  return 0;
}

u32 camera_keep_in_view_y(u32 a, u32 callback) {
  if (camera_scroll_lock_y == 0) return 0;
  placed_frame pf{};
  if (!placed_frame_build(a, &pf)) return 0;
  actor* r = actor_at(a);
  const i32 cam = camera_position_y;
  const i32 bottom = wsub(pf.box_y1, cam);
  if (bottom >= px(240)) {
    // The bottom line pushes further down, by the excess less one unit.
    r->y = wadd(r->y, wsub(bottom, 0xF00001));
    push_callback(a, callback);
    set_contact_word(r, kContactFloor, wadd(cam, px(240)));
    if (contact_word(r, kContactCeiling) != 0) camera_crush_actor(a);
  }
  const i32 top = wsub(pf.box_y0, cam);
  if (top < 0) {
    r->y = wadd(r->y, wneg(top));
    push_callback(a, callback);
    set_contact_word(r, kContactCeiling, cam);
    if (contact_word(r, kContactFloor) != 0) camera_crush_actor(a);
  }
  return 0;
}

void camera_crush_actor(u32 a) {
  // Other actors come through a squeeze unharmed here.
  if (a == player_actor) player_die();
}
