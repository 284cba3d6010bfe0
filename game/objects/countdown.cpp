/*
 * Provides the handlers that run a level countdown, a block drawn with depth, and two small
 * helpers for a script actor and the activation tracks. The countdown keeps its total and state in
 * global words but its frame timer in the actor's local1, so the notify step has to load both
 * before the update can count. The depth block spawns two face actors at creation and keeps their
 * references in local0 and local1. Its update spreads the faces around the block, and its draw
 * then reads their placed boxes to stretch two sprite passes between them.
 */
#include "game/objects/countdown.h"

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"
#include "game/actors/tracks.h"
#include "game/collision/camera.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"
#include "game/collision/solid.h"
#include "game/flow/cycle.h"  // track_window_margin
#include "game/objects/movers.h"
#include "game/objects/pickups.h"  // level_pickup_tally
#include "game/objects/reference.h"
#include "game/objects/update_frame.h"
#include "game/render/sprites.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace {

// 160 and 120 in 16.16 fixed point, measured from the camera position.
constexpr i32 kViewCentreX = 0xA00000, kViewCentreY = 0x780000;
constexpr u32 kFarFaceList = 2, kNearFaceList = 6, kBlockList = 3;

// A face word holds a face only while its record is a live type-0 actor.
bool live_face(u32 f) { return object_live(f, 0); }

// Returns 0 when the spawn fails, and the block stores that 0 as a face that is not there. The
// face has no update routine because depth_block_update positions it.
u32 make_face(u32 block, i32 frame, u32 list) {
  const actor* b = actor_at(block);
  const u32 f = actor_spawn(0, b->x, b->y, b->sprite_set);
  if (f == 0) return 0;
  actor* r = actor_at(f);
  r->frame = frame;
  r->update = 0;
  r->draw = kPathObjectDrawEntry;
  actor_move_to_list(f, list);
  return f;
}

}  // namespace

// Code 0 loads the start value from local0 and a full frame timer, leaving countdown_state as it
// is. Any other code clears the whole record, including the pickups' tally.
void countdown_notify(u32 a, u32 code) {
  actor* r = actor_at(a);
  if (code == 0) {
    countdown_remaining = r->local0;
    r->local1 = kCountdownFrames;
    r->cull_margin = kNeverCulled;
    return;
  }
  countdown_remaining = 0;
  level_pickup_tally = 0;
  countdown_state = 0;
  countdown_spare = 0;
}
RECOMP_CDECL(0x43AC10, countdown_notify);

void countdown_update(u32 a) {
  if (countdown_state != kCountdownRunning) return;
  actor* r = actor_at(a);
  // One count takes 30 updates: a start of 2 shows 1 after 30 running updates, then reaches 0 and
  // expires after 60.
  r->local1 = wsub(r->local1, 1);
  if (r->local1 != 0) return;
  countdown_remaining = wsub(countdown_remaining, 1);
  // A start of 0 or less expires at its first count instead of counting below zero.
  if (countdown_remaining <= 0) countdown_state = kCountdownExpired;
  r->local1 = kCountdownFrames;
}
RECOMP_CDECL(0x43AC60, countdown_update);

void depth_block_create(u32 a) {
  const u32 far = make_face(a, 1, kFarFaceList);
  actor_at(a)->local0 = static_cast<i32>(far);
  const u32 near = make_face(a, 2, kNearFaceList);
  actor_at(a)->local1 = static_cast<i32>(near);
  actor_move_to_list(a, kBlockList);
  actor_at(a)->local7 = static_cast<i32>(kDepthBlockFlags);
}
RECOMP_CDECL(0x43A870, depth_block_create);

// Culling takes the faces away with the block and skips the rest of the frame. Both references are
// read before the cull call and checked for life before each use.
void depth_block_update(u32 a) {
  object_snapshot(a);
  const u32 far = static_cast<u32>(actor_at(a)->local0), near = static_cast<u32>(actor_at(a)->local1);
  if (camera_cull_actor(a) != 0) {
    if (live_face(near)) actor_remove(near);
    if (live_face(far)) actor_remove(far);
    return;
  }
  const actor* r = actor_at(a);
  const i32 x = r->x, y = r->y;
  // The offset from the view centre drives the parallax. For a block 40 pixels right of the
  // centre, the far face moves back 20 and lands 20 pixels out, while the near face moves on 40
  // and lands 80 pixels out.
  const i32 ox = wsub(wsub(x, camera_position_x), kViewCentreX);
  const i32 oy = wsub(wsub(y, camera_position_y), kViewCentreY);
  if (live_face(far)) actor_at(far)->x = wsub(x, ox >> 1), actor_at(far)->y = wsub(y, oy >> 1);
  if (live_face(near)) actor_at(near)->x = wadd(x, ox), actor_at(near)->y = wadd(y, oy);
  object_frame_end(a);
}
RECOMP_CDECL(0x43A910, depth_block_update);

void depth_block_draw(u32 a) {
  const u32 far_face = static_cast<u32>(actor_at(a)->local0),
            near_face = static_cast<u32>(actor_at(a)->local1);
  placed_frame f{}, n{};
  // A face that is gone or cannot be placed counts as an all-zero box, which discards anything a
  // failed build left behind.
  if (!live_face(far_face) || placed_frame_build(far_face, &f) == 0) f = placed_frame{};
  if (!live_face(near_face) || placed_frame_build(near_face, &n) == 0) n = placed_frame{};
  const i32 cx = camera_position_x, cy = camera_position_y;
  const auto sx = [cx](i32 v) { return static_cast<u32>(wsub(v, cx)); };
  const auto sy = [cy](i32 v) { return static_cast<u32>(wsub(v, cy)); };
  const actor* r = actor_at(a);
  // The signs choose the visible sides. A block below the centre shows its top, so pass 0 joins
  // the box_y0 edges; otherwise it joins the box_y1 edges. In the same way, a block right of the
  // centre joins the left edges in pass 1.
  const i32 ox = wsub(wsub(r->x, cx), kViewCentreX), oy = wsub(wsub(r->y, cy), kViewCentreY);
  // Pass 0, the top or bottom: from the edge further up on the screen to the one further down.
  if (oy >= 1)
    sprite_draw_actor_warped(a, 0, sx(f.box_x0), sy(f.box_y0), sx(f.box_x1), sy(f.box_y0), sx(n.box_x1),
                             sy(n.box_y0), sx(n.box_x0), sy(n.box_y0));
  else
    sprite_draw_actor_warped(a, 0, sx(n.box_x0), sy(n.box_y1), sx(n.box_x1), sy(n.box_y1), sx(f.box_x1),
                             sy(f.box_y1), sx(f.box_x0), sy(f.box_y1));
  // Pass 1, the side: from the edge further left to the one further right.
  if (ox >= 1)
    sprite_draw_actor_warped(a, 1, sx(f.box_x0), sy(f.box_y0), sx(n.box_x0), sy(n.box_y0), sx(n.box_x0),
                             sy(n.box_y1), sx(f.box_x0), sy(f.box_y1));
  else
    sprite_draw_actor_warped(a, 1, sx(n.box_x1), sy(n.box_y0), sx(f.box_x1), sy(f.box_y0), sx(f.box_x1),
                             sy(f.box_y1), sx(n.box_x1), sy(n.box_y1));
}
RECOMP_CDECL(0x43AA40, depth_block_draw);

void depth_block_contact(u32 a, u32 contact) { solid_contact_step(a, contact); }
RECOMP_CDECL(0x43ABC0, depth_block_contact);

void script_draw_pinned(u32 a) {
  actor* r = actor_at(a);
  // Animation 13 is drawn at the actor's own position; other animations keep the drawn position
  // they came with.
  if (r->anim == 13) r->drawn_x = r->x, r->drawn_y = r->y;
  actor_script_draw(a);
}
RECOMP_CDECL(0x43A840, script_draw_pinned);

// Works once: it copies its local0 to the global margin and to each readable track, then despawns
// itself.
void track_edge_marker_run(u32 a) {
  const i32 edge = actor_at(a)->local0;
  track_window_margin = edge;
  const u32 table = level_tracks;
  for (i32 i = 0; i < level_track_count; ++i) {
    const u32 at = table + 4 * static_cast<u32>(i);
    // An unreadable table slot ends the loop, while a null or unreadable track is just skipped.
    if (!guest_span_ok(at, 4)) break;
    const u32 track = rd32(at);
    if (track != 0 && guest_span_ok(track, sizeof(activation_track)))
      guest_rec<activation_track>(track)->margin = edge;
  }
  actor_despawn(a);
}
RECOMP_CDECL(0x43ABE0, track_edge_marker_run);

void level_object_empty_handler() {}
RECOMP_CDECL(0x43ACB0, level_object_empty_handler);
RECOMP_CDECL(0x43ACC0, level_object_empty_handler);
