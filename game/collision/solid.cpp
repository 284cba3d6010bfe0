/*
 * Resolves one contact between a solid actor and the partner it touches, moving the partner out of
 * the solid, onto it or along with it. solid_contact_step first turns the solid's parent-relative
 * position into a world one, then solid_contact_resolve picks a side from where both boxes lay a
 * frame earlier. That side leads to side_case, underside_case or landing_step, and side_case can
 * hand a partner above the side's top on to landing_step. Positions are 16.16 fixed point with y
 * growing downwards, and the outcome is left in the partner's position, contact words and support
 * fields.
 */
#include "game/collision/solid.h"

#include <algorithm>

#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/contact_words.h"
#include "game/collision/diag.h"
#include "game/collision/fixed.h"
#include "game/collision/hitbox_test.h"
#include "game/collision/pending.h"
#include "game/collision/placed_frame.h"
#include "game/collision/tile_map.h"
#include "game/movement/surface.h"
#include "game/platform/crt.h"
#include "game/platform/pad.h"
#include "game/platform/ui_strings.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"

namespace {

// The zero test keeps a missing actor from matching while player_actor is itself 0.
bool is_player(u32 a) { return a != 0 && a == player_actor; }

// The game's texts of its landing trace lie at addresses not known here: these stand in for
// them, one for a partner that stands on the solid and one for any other.
constexpr char kTraceSupported[] = "on solid: y %d surface %d %d y speed %d\n";
constexpr char kTraceLoose[] = "off solid: y %d surface %d %d y speed %d\n";

// The trace goes through the game's own C runtime print, in whole pixels.
void landing_trace(bool supported, i32 y, i32 surface, i32 y_speed) {
  // The print takes a guest address, so the format is copied to scratch memory; releasing to the
  // mark after the call drops the copy.
  const u32 mark = hle_scratch_mark();
  const u32 format = supported ? hle_scratch_copy(kTraceSupported, sizeof kTraceSupported)
                               : hle_scratch_copy(kTraceLoose, sizeof kTraceLoose);
  const auto whole = [](i32 v) { return static_cast<u32>(v >> 16); };
  crt_printf(format, {whole(y), whole(surface), whole(surface), whole(y_speed)});
  hle_scratch_release(mark);
}
i32 abs_wrapped(i32 v) { return v < 0 ? wneg(v) : v; }

// The previous frame's box of an actor: its saved frame at prev_x, prev_y with the saved flips.
bool previous_box(u32 a, placed_frame* p) {
  const actor* r = actor_at(a);
  *p = {};
  p->frame = actor_saved_frame(a);
  // Without a saved frame there is no earlier box, and the resolver then falls back to the landing
  // case.
  if (p->frame == 0) return false;
  const u32 flips = static_cast<u32>(r->snapshot[kSnapshotFlags]);
  // Adding half a quarter turn before masking rounds to the nearest quadrant instead of down. The
  // angle is the current one, while frame, position and flips are the saved ones.
  p->quadrant = (static_cast<u32>(r->angle) + kHalfQuarter) & kQuadrantMask;
  p->world_x = r->prev_x, p->world_y = r->prev_y;
  p->flip_x = (flips & kActorFlipX) != 0 ? 1 : 0;
  p->flip_y = (flips & kActorFlipY) != 0 ? 1 : 0;
  return placed_frame_rotate(p) != 0;
}

// The top of a side: the profile's end column when it has a surface, else the box top.
i32 side_top(const contact_record& rec, u32 frame, bool first_column) {
  const u32 p = frame_profile(frame);
  if (p == 0) return rec.own.box_y0;
  const frame_top_profile tp = profile_at(p);
  // A flipped solid mirrors its profile, so its left side on screen is the last column and its
  // right side the first.
  const bool first = first_column != (rec.own.flip_x != 0);
  const u32 h = profile_height(p, first ? 0 : tp.count - 1);
  // Heights count from one: 0 means no surface in the column, and 1 puts the top exactly at
  // world_y + base_y.
  if (h == 0) return rec.own.box_y0;
  return wadd(wadd(rec.own.world_y, tp.base_y), px(static_cast<i32>(h) - 1));
}

void mark_side_contact(u32 solid, u32 kind) {
  side_contact_kind = kind;
  side_contact_actor = solid;
}

// The left (left_side) or right side case.
void side_case(u32 solid, const contact_record& rec, u32 copy, u32 frame, bool left_side, bool& land) {
  const u32 partner = actor_at(solid)->partner;
  actor* pr = actor_at(partner);
  const bool player = is_player(partner);
  const i32 top = side_top(rec, frame, left_side);
  if (rec.partner.box_y1 < top) {
    // Naming the solid as support makes the landing_step that follows carry the partner and treat
    // it as already standing there.
    if (left_side) pr->support = solid, pr->support2 = kSupportLeftTop;
    land = true;
    return;
  }
  const u32 behind = left_side ? kContactLeft : kContactRight;  // the wall it would be squeezed on
  const u32 held = left_side ? kContactRight : kContactLeft;
  const i32 line = left_side ? rec.own.box_x0 : rec.own.box_x1;
  // Signed distance that brings the partner's near edge onto the solid's side. With the solid's
  // left side at 100 px and the partner's right edge at 104 px it is -4 px.
  const i32 shift =
      left_side ? wsub(rec.own.box_x0, rec.partner.box_x1) : wsub(rec.own.box_x1, rec.partner.box_x0);
  const u32 kind = left_side ? 1 : 2;
  // The partner sticks out above the top or below the bottom of the side, so it is pushed out but
  // gets no chance to cling; clinging below needs its whole height within the side.
  if (rec.partner.box_y0 < top || rec.partner.box_y1 > rec.own.box_y1) {
    if (player) {
      if (rec.partner.box_y0 < top) player_contact_noop(solid, copy, left_side ? 0 : 1, top);
      // The word behind is already set when something holds the player on the side it is about to
      // be pushed towards, so the push would squeeze it.
      if (contact_word(pr, behind) != 0) solid_crush(solid, partner);
      mark_side_contact(solid, kind);
    }
    set_contact_word(pr, held, line);
    pr->x = wadd(pr->x, shift);
    return;
  }
  if (player && contact_word(pr, behind) != 0) solid_crush(solid, partner);
  set_contact_word(pr, held, line);
  pr->x = wadd(pr->x, shift);
  if (player) {
    if ((actor_at(solid)->path_flags & kSolidClingable) != 0)
      player_cling_to_solid(solid, copy, left_side ? 1 : 0);
    mark_side_contact(solid, kind);
  }
}

// Pushes the partner down until its top meets the solid's bottom: with the bottom at 80 px and the
// partner's top at 76 px it moves 4 px down.
void underside_case(u32 solid, const contact_record& rec, u32 copy) {
  const u32 partner = actor_at(solid)->partner;
  const u32 flags = actor_at(solid)->path_flags;
  const bool player = is_player(partner);
  if ((flags & kSolidPushAside) != 0) {
    if (player) {
      // The push-aside flag is known to be set here, so solid_crush moves the player sideways and
      // does not kill. The player is then done, while another partner is moved aside and also
      // down.
      solid_crush(solid, partner);
      return;
    }
    solid_push_aside(solid, partner);
  }
  actor* pr = actor_at(partner);
  pr->y = wadd(pr->y, wsub(rec.own.box_y1, rec.partner.box_y0));
  set_contact_word(pr, kContactCeiling, rec.own.box_y1);
  if (player) {
    pr->vy = 0;
    if ((flags & kSolidClingable) != 0) player_cling_to_solid(solid, copy, 2);
    mark_side_contact(solid, 3);
  }
}

// The partner beside the profile's columns: the ends of a side-resolving solid's profile push
// it off sideways.
void edge_step(u32 solid, u32 frame, u32 p, i32 column) {
  const actor* sr = actor_at(solid);
  if ((sr->path_flags & kSolidSides) == 0) return;
  const u32 partner = sr->partner;
  actor* pr = actor_at(partner);
  const u32 pframe = actor_current_frame(partner);
  if (pframe == 0) return;
  const frame_box pb = frame_box_of(pframe), sb = frame_box_of(frame);
  // A negative column lies before the profile's first one; otherwise the caller found the partner
  // past the last.
  const bool before = column < 0;
  const bool solid_flipped = (sr->flags & kActorFlipX) != 0, partner_flipped = (pr->flags & kActorFlipX) != 0;
  // Its right edge faces an unflipped solid from before column 0.
  const bool right_edge = before != solid_flipped;
  // A flip mirrors the frame box about the actor's x, so the right edge of a flipped partner is
  // its negated x0.
  const i32 offset =
      right_edge ? (partner_flipped ? wneg(pb.x0) : pb.x1) : (partner_flipped ? wneg(pb.x1) : pb.x0);
  const i32 near = wadd(pr->x, offset);
  // The foot is taken 3 px above the partner's bottom, so a surface less than that above the
  // bottom does not push it away.
  const i32 foot = wadd(wsub(pr->y, px(3)), (pr->flags & kActorFlipY) != 0 ? wneg(pb.y0) : pb.y1);
  const i32 solid_offset = before ? sb.x0 : sb.x1;
  const i32 solid_near = wadd(sr->x, solid_flipped ? wneg(solid_offset) : solid_offset);
  const frame_top_profile tp = profile_at(p);
  // Profile column under the partner's near edge, measured in the solid's own direction so that a
  // flip is undone.
  const i32 col = solid_flipped ? wsub(wsub(sr->x, tp.x), near) >> 16 : wsub(wsub(near, sr->x), tp.x) >> 16;
  const u32 h = profile_height(p, col);
  if (h == 0 || wadd(wadd(sr->y, tp.base_y), px(static_cast<i32>(h) - 1)) >= foot) return;
  // One more pixel leaves the partner clear of the edge: with the solid's left edge at 100 px and
  // the partner's right edge at 103 px, the move is -3 - 1 and the edge ends at 99 px.
  const i32 nudge = before != solid_flipped ? wneg(kPixel) : kPixel;
  pr->x = wadd(pr->x, wadd(wsub(solid_near, near), nudge));
}

// Carries a partner already supported by the solid, then finds the surface under it now and a
// frame ago, and lands it if it is supported or has crossed that surface from above.
void landing_step(u32 solid, const contact_record& rec, u32 frame) {
  actor* sr = actor_at(solid);
  const u32 partner = sr->partner;
  actor* pr = actor_at(partner);
  const i32 dx = wsub(sr->x, sr->prev_x), dy = wsub(sr->y, sr->prev_y);
  // The solid's own motion is added before any surface test, one axis at a time, each followed by
  // a tile probe so that walls and floors can stop the carried partner. A callback of 0 still lets
  // the tile handlers move it.
  if (pr->support == solid) {
    pr->x = wadd(pr->x, dx);
    tile_probe_horizontal(level_record, partner, 0);
    pr->y = wadd(pr->y, dy);
    tile_probe_vertical(level_record, partner, 0);
  }
  const bool flipped = (sr->flags & kActorFlipX) != 0;
  i32 surface = rec.own.box_y0;
  if (const u32 p = frame_profile(frame); p != 0) {
    const frame_top_profile tp = profile_at(p);
    // Distance along the profile, mirrored for a flipped solid. With the solid at 200 px, tp.x at
    // -16 px and the partner at 190 px the column is 6, or 26 when flipped.
    const i32 d = flipped ? wsub(sr->x, pr->x) : wsub(pr->x, sr->x);
    const i32 column = wsub(d, tp.x) >> 16;
    if (column < 0 || column >= tp.count) return edge_step(solid, frame, p, column);
    const u32 h = profile_height(p, column);
    // A column without a surface is a gap: nothing lands there.
    if (h == 0) return app_debug_stub(static_cast<u32>(sr->type), static_cast<u32>(column));
    surface = wadd(wadd(sr->y, tp.base_y), px(static_cast<i32>(h)));
    const i32 y = pr->y;
    // Sticks the partner to a nearby surface. For a surface at 100 px, a y from 100 up to but not
    // including 108 px counts, and one between 92 and 100 px counts while ground_distance is 0.
    // This lets it follow slopes and bumps without a crossing.
    if ((surface <= y && y < wadd(surface, px(8))) ||
        (wsub(surface, px(8)) < y && y < surface && pr->ground_distance == 0))
      pr->support = solid;
  }
  i32 previous = rec.own.box_y0;
  const u32 saved = actor_saved_frame(solid);
  if (saved == 0) {
    // With no saved frame an earlier surface 16 px higher is assumed, so an unsupported partner
    // must have been at least 14 px above the present surface to land.
    previous = wsub(surface, px(16));
  } else if (const u32 p = frame_profile(saved); p != 0) {
    const frame_top_profile tp = profile_at(p);
    const bool was_flipped = (static_cast<u32>(sr->snapshot[kSnapshotFlags]) & kActorFlipX) != 0;
    const i32 d = was_flipped ? wsub(sr->prev_x, pr->prev_x) : wsub(pr->prev_x, sr->prev_x);
    i32 column = wsub(d, tp.x) >> 16;
    // A partner that was beside the profile a frame ago is measured against the nearest end
    // column.
    if (column < 0) column = 0;
    if (column >= tp.count) column = tp.count - 1;
    const u32 h = profile_height(p, column);
    previous =
        h != 0 ? wadd(wadd(sr->prev_y, tp.base_y), px(static_cast<i32>(h) - 1)) : wsub(surface, px(24));
  }
  if (debug_level > 2) landing_trace(pr->support == solid, pr->y, surface, pr->vy);
  // Both ways need a partner that is not rising. Without support it must be at or below the
  // surface now and have been at most 2 px below the earlier one: with surface 100 and previous
  // 99, prev_y may be up to 101 px.
  const bool lands = (pr->support == solid && pr->vy >= 0) ||
                     (pr->y >= surface && pr->prev_y <= wadd(previous, px(2)) && pr->vy >= 0);
  const u32 cls = (pr->flags & kActorCollisionClassBits) >> 8;
  // Non-player partners of collision class 2 are not set on the surface, even when support was
  // given above.
  if (!lands || (!is_player(partner) && cls == 2)) return;
  pr->support = solid;
  sr->flags2 |= kLandedOn;
  // Clears the mark side_case may have left for a partner above the left side's top.
  pr->support2 = 0;
  set_contact_word(pr, kContactFloor, surface);
  pr->y = surface;
}

}  // namespace

void solid_contact_step(u32 a, u32 record) {
  actor* r = actor_at(a);
  if (r->parent == 0) return solid_contact_resolve(a, record);
  const i32 x = r->x, y = r->y, prev_x = r->prev_x, prev_y = r->prev_y;
  // Current and previous positions are both summed over the parents, so the solid's motion
  // computed from them includes theirs.
  i32 sx = x, sy = y, spx = prev_x, spy = prev_y;
  u32 steps = 0;
  for (u32 p = r->parent; p != 0; p = actor_at(p)->parent) {
    // A chain without a cycle cannot have more links than the pool has actors.
    if (++steps > kActorPoolSize)
      collision_refuse("actor 0x%08X: its parent chain is longer than the actor pool (a cycle)", a);
    const actor* q = actor_at(p);
    sx = wadd(sx, q->x), sy = wadd(sy, q->y), spx = wadd(spx, q->prev_x), spy = wadd(spy, q->prev_y);
  }
  r->x = sx, r->y = sy, r->prev_x = spx, r->prev_y = spy;
  solid_contact_resolve(a, record);
  r = actor_at(a);
  // The stored position is relative to the parent, so the world values must not outlive the call.
  r->x = x, r->y = y, r->prev_x = prev_x, r->prev_y = prev_y;
}
RECOMP_CDECL(routine_address::solid_contact_step, solid_contact_step);

// Applies the hurt and sensor effects first, then sorts out solids that act from above only, and
// last chooses a side for the rest.
void solid_contact_resolve(u32 solid, u32 record) {
  const contact_record rec = guest_read<contact_record>(record);
  const actor* sr = actor_at(solid);
  const u32 partner = sr->partner;
  if (partner == 0) return;
  const bool player = is_player(partner);
  const u32 flags = sr->path_flags;
  const i32 dy = wsub(sr->y, sr->prev_y);
  // contact_kind is the guest address of a 16-bit word. The test stands before the early returns,
  // so a surface-only solid can hurt the player too.
  if (rec.touching != 0 && sr->contact_kind != 0 && rd16(sr->contact_kind) == 1 && player) player_hurt();
  if ((flags & kSolidSurfaceOnly) != 0) {
    // The first such solid takes the first slot; later ones go to the second, each replacing the
    // one before.
    if (player) (player_sensor_solid == 0 ? player_sensor_solid : player_sensor_solid2) = solid;
    return;
  }
  if (rec.turned != 0) return;
  const u32 frame = actor_current_frame(solid);
  if (frame == 0) return;
  const bool sides =
      (flags & kSolidSides) != 0 || ((flags & kSolidModeThree) != 0 && dy != 0 && player_camera_mode3 != 0);
  // A solid without active sides can be landed on but does not block from the side or below.
  if (!sides) return landing_step(solid, rec, frame);
  if (solid == player_carrier) return;
  if (dy != 0 && (flags & kSolidNeedsSideways) != 0 && rd8(button_bytes) == 0 && rd8(button_bytes + 1) == 0)
    return;
  // The routines below receive a copy of the record.
  const u32 saved_esp = g_esp;
  // The copy lives on the guest stack, so the stack pointer stays lowered until the contact is
  // resolved and is put back at the end; a return in between would leave it shifted.
  g_esp -= sizeof(contact_record);
  const u32 copy = g_esp;
  guest_write(copy, rec);
  placed_frame was_partner{}, was_solid{};
  u32 side = 0;
  if (previous_box(partner, &was_partner) && previous_box(solid, &was_solid)) {
    // Depth of the vertical overlap: for boxes spanning 100 to 140 and 90 to 104 px, 100 - 104
    // gives 4 px.
    const i32 h = abs_wrapped(
        wsub(std::max(rec.own.box_y0, rec.partner.box_y0), std::min(rec.own.box_y1, rec.partner.box_y1)));
    const i32 w = abs_wrapped(
        wsub(std::max(rec.own.box_x0, rec.partner.box_x0), std::min(rec.own.box_x1, rec.partner.box_x1)));
    // Bits 1, 2, 4 and 8 say the partner was wholly left, right, above or below a frame ago; 16
    // says the overlap is shallower in height than in width. A partner that came from the left
    // with a shallow vertical overlap gives 17. The largest mask, 31, still fits the table.
    const u32 mask = (was_partner.box_x1 <= was_solid.box_x0 ? 1u : 0u) |
                     (was_solid.box_x1 <= was_partner.box_x0 ? 2u : 0u) |
                     (was_partner.box_y1 <= was_solid.box_y0 ? 4u : 0u) |
                     (was_solid.box_y1 <= was_partner.box_y0 ? 8u : 0u) | (h < w ? 16u : 0u);
    side = solid_side_table.get(mask);
  }
  // Side 0, which also stands for a missing earlier box, and any table value above 3 go straight
  // to landing.
  bool land = true;
  if (side == 1 || side == 2) {
    land = false;
    side_case(solid, rec, copy, frame, side == 1, land);
  } else if (side == 3) {
    land = false;
    underside_case(solid, rec, copy);
  }
  if (land) landing_step(solid, rec, frame);
  g_esp = saved_esp;
}

// Moves the other actor out through the side its x lies on; equal x goes right. A solid spanning
// 100 to 140 px around 120 moves an actor at 108 with its right edge at 116 by -16 px. Returns 0,
// with nothing moved, when either box cannot be built.
u32 solid_push_aside(u32 solid, u32 other) {
  placed_frame s{}, o{};
  if (!placed_frame_build(solid, &s) || !placed_frame_build(other, &o)) return 0;
  actor* r = actor_at(other);
  if (actor_at(solid)->x > r->x)
    r->x = wadd(r->x, wsub(s.box_x0, o.box_x1));
  else
    r->x = wadd(r->x, wsub(s.box_x1, o.box_x0));
  return 1;
}

// Callers pass the player as partner, since player_die takes no actor and acts on the player
// whatever partner is.
void solid_crush(u32 solid, u32 partner) {
  if ((actor_at(solid)->path_flags & kSolidPushAside) != 0) {
    solid_push_aside(solid, partner);
    return;
  }
  player_push_out(partner);
  player_die();
}

// Puts the position 4 bytes past the path's start and clears the reverse bit, so the path runs
// forwards again. An actor without a path is left as it is.
void path_restart(u32 a) {
  actor* r = actor_at(a);
  if (r->path_start == 0) return;
  r->path_pos = r->path_start + 4;
  r->path_flags &= ~kSolidPathReverse;
}

void path_restart_handler(u32 a) { path_restart(a); }
RECOMP_CDECL(routine_address::path_restart_handler, path_restart_handler);
