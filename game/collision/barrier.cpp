/*
 * Holds the camera at lines of the map after it has followed the player, and lets triggers set
 * forced scrolling. The step compares a line's screen place now with its place before the move,
 * and rewrites the camera position when the line has to stay at the view's edge. Hard and soft
 * updates share that step, so the camera's previous position and motion must be set before either
 * runs.
 */
#include "game/collision/barrier.h"

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/collision/camera.h"
#include "game/collision/fixed.h"
#include "game/collision/player_camera.h"
#include "game/routine_addresses.h"
#include "game/stand_in.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "runtime/recomp.h"

namespace {

constexpr i32 kViewW = 320 * kPixel, kViewH = 240 * kPixel, kCorner = 20 * kPixel;
constexpr u32 kBarrierList = 9;

barrier_words* words_of(u32 a) { return guest_rec<barrier_words>(a + kBarrierWords); }

// Whether a barrier on a line across one axis clamps: `s` its screen coordinate across the
// line, `ps` that before the follow's move, `along` its screen coordinate along the line, `m`
// the follow's move; `far` for a right or bottom line.
bool clamps(bool hard, bool far, i32 s, i32 ps, i32 along, i32 m, i32 extent, i32 along_extent) {
  // The point where the barrier stands must itself be on screen along the line; further along, the
  // line has no effect.
  if (along < 0 || along >= along_extent) return false;
  if (far ? s > extent : s < 0) return false;
  // A hard line clamps whenever it is inside the view, whichever way the camera moves.
  if (hard) return far ? s >= 0 : s < extent;
  const bool towards = far ? m > 0 : m < 0;
  // Away from the corners, a soft line clamps only as it enters the view: a right line going from
  // 321 to 318 px with m > 0 clamps, but one already at 319 px does not. Within 20 px of either
  // end of the line, being less than 20 px inside the edge is enough, such as 305 of 320 px.
  if (along >= kCorner && along <= wsub(along_extent, kCorner))
    return (far ? ps >= extent : ps <= 0) && towards;
  return (far ? s > wsub(extent, kCorner) : s < kCorner) && towards;
}

}  // namespace

void screen_lock_barrier_step(u32 b, u32 hard) {
  tov_graphics_camera_barrier(b);
  const actor* r = actor_at(b);
  barrier_words* w = words_of(b);
  const i32 sx = wsub(r->x, camera_position_x), sy = wsub(r->y, camera_position_y);
  const i32 psx = wsub(r->x, camera_previous_x), psy = wsub(r->y, camera_previous_y);
  const i32 mx = camera_motion_x, my = camera_motion_y;
  bool x_clamp = false, y_clamp = false;
  switch (w->side) {
    case 0:
    case 1:
      if (clamps(hard != 0, w->side == 1, sx, psx, sy, mx, kViewW, kViewH)) {
        camera_position_x = w->side == 0 ? r->x : wsub(r->x, kViewW);
        x_clamp = true;
      }
      break;
    case 2:
    case 3:
      if (clamps(hard != 0, w->side == 3, sy, psy, sx, my, kViewH, kViewW)) {
        camera_position_y = w->side == 2 ? r->y : wsub(r->y, kViewH);
        y_clamp = true;
      }
      break;
    default:
      break;
  }
  w->screen_x = x_clamp ? psx : sx;
  w->screen_y = y_clamp ? psy : sy;
  w->camera_x = camera_position_x, w->camera_y = camera_position_y;
}

void screen_lock_barrier_hard_update(u32 b) {
  // The line advances before the step, so this frame's clamp already uses its new place.
  if (level_id == kCreepingBarrierLevel && words_of(b)->side == 0)
    actor_at(b)->x = wadd(actor_at(b)->x, kPixel);
  actor_move_to_list(b, kBarrierList);
  screen_lock_barrier_step(b, 1);
}
RECOMP_CDECL(routine_address::screen_lock_barrier_hard_update, screen_lock_barrier_hard_update);

void screen_lock_barrier_soft_update(u32 b) {
  // A nonzero answer means the actor is gone, so its words must not be touched. Hard barriers skip
  // this test and are not culled here.
  if (camera_cull_actor(b) == 0) screen_lock_barrier_step(b, 0);
}
RECOMP_CDECL(routine_address::screen_lock_barrier_soft_update, screen_lock_barrier_soft_update);

void scroll_lock_trigger_update(u32 t) {
  const actor* r = actor_at(t);
  const i32 sx = wsub(r->x, camera_position_x), sy = wsub(r->y, camera_position_y);
  // Out of view nothing is written, so the last values stay in force until something else changes
  // them.
  if (sx < 0 || sx >= kViewW || sy < 0 || sy >= kViewH) return;
  const trigger_words w = guest_read<trigger_words>(t + kBarrierWords);
  camera_scroll_lock_x = w.scroll_x, camera_scroll_lock_y = w.scroll_y;
}
RECOMP_CDECL(routine_address::scroll_lock_trigger_update, scroll_lock_trigger_update);

// The barrier types' notify handler, whose address the host's view widening compares type
// entries with; nothing says what it does.
void screen_lock_barrier_notify(u32, u32) { GAME_STAND_IN("the screen-lock barrier's notify handler"); }
RECOMP_CDECL(screen_lock_barrier_entry, screen_lock_barrier_notify);
