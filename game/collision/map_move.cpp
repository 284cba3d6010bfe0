/*
 * Moves an actor along one axis and corrects the result against the tile map. The step functions
 * update and limit the speed, then hand it as a distance to the axis mover, which shifts the
 * position first and tests afterwards. What was met goes into the actor's contact class, which
 * both tests share: the horizontal test is skipped when a class is already set, and the vertical
 * one keeps a set class when it finds ground. Record pointers are fetched again after calls that
 * may change the actor.
 */
#include "game/collision/map_move.h"

#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/map.h"
#include "game/collision/diag.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"
#include "game/collision/tile_map.h"
#include "game/movement/movement.h"
#include "graphics/game_words.h"
#include "runtime/hle.h"

namespace {

inline constexpr u32 kBlocked = 0x800000;
inline constexpr u32 kClassBits = 0x0F000000;
inline constexpr u32 kClass4 = 0x04000000, kClass8 = 0x08000000;
// Position within a 32-pixel tile in 16.16: 32 * 0x10000 - 1.
inline constexpr u32 kInTile = 0x1FFFFF;

i32 in_tile(i32 v) { return static_cast<i32>(static_cast<u32>(v) & kInTile); }
u32 flags_at(i32 x, i32 y) { return tile_flags_of_attribute(map_cell_attribute(level_record, x, y)); }
u32 class_at(i32 x, i32 y) { return flags_at(x, y) & kClassBits; }
bool blocked_at(i32 x, i32 y) { return (flags_at(x, y) & kBlocked) != 0; }

u32 shape_of(u32 cell) { return cell != 0 ? rd16(cell + kCellShape) : 0; }

// The flag word with the shape test: a point above its cell's surface is not blocked.
u32 shaped_flags_at(i32 x, i32 y) {
  u32 f = flags_at(x, y);
  const u32 shape = shape_of(map_cell(level_record, x, y));
  // Surface heights count down from the tile's top: with a surface at 16, a point 10 pixels into
  // the tile is open. Only the blocked bit is dropped, so the class bits stay readable.
  if ((shape & kShapeFullMask) != 0 && in_tile(y) < tile_shape_height(level_record, shape, in_tile(x)))
    f &= ~kBlocked;
  return f;
}

// The class must fit five bits; kContactHead, 31, fills them all. The other flags are kept.
void set_class(actor* r, u32 c) { r->flags = (r->flags & ~kActorContactClassBits) | c << 24; }

// Both factors lose 8 bits first so that the product is 16.16 again: 10 pixels at scale 0x18000 is
// 0xA00 * 0x180 = 0xF0000, 15 pixels.
i32 scaled(i32 v, i32 scale) { return wmul(v >> 8, scale >> 8); }

struct frame_lines {
  i32 x0, y0, x1, y1;
  u32 profile;  // 0 none
};

frame_lines lines_of(u32 frame) {
  frame_lines l{};
  l.x0 = guest_read<i32>(frame), l.y0 = guest_read<i32>(frame + 4);
  l.x1 = guest_read<i32>(frame + 8), l.y1 = guest_read<i32>(frame + 12);
  // The frame's flags share the word of x0, so the profile link is read only when the bit in that
  // word says there is one.
  if ((static_cast<u32>(l.x0) & kFrameHasProfile) != 0) l.profile = rd32(frame + 32);
  return l;
}

// The top of the leading end column of the frame's profile, relative to the actor's y; false
// when the frame has none (no columns counts as none).
bool profile_top(u32 frame, u32 profile, bool last_column, i32& ty) {
  if (!guest_span_ok(profile, 12))
    collision_refuse("frame 0x%08X: its top profile at 0x%08X lies outside guest memory", frame, profile);
  const i32 count = guest_read<i32>(profile + 8);
  if (count <= 0) return false;
  const u32 at = profile + 12 + (last_column ? static_cast<u32>(count) - 1 : 0);
  if (at < profile || !guest_span_ok(at, 1))
    collision_refuse("frame 0x%08X: its top profile at 0x%08X has height bytes outside guest memory", frame,
                     profile);
  // One pixel above the column's surface: base_y -32 with height 5 gives -28, not -27.
  ty = wadd(guest_read<i32>(profile + 4), px(static_cast<i32>(rd8(at)) - 1));
  return true;
}

// Probes the leading edge at two heights, the top and one pixel above the actor's y, so that the
// floor underfoot is not taken for a wall. If either is blocked, the actor settles on the ground,
// is stopped, or passes; otherwise the cells ahead only choose a class.
void horizontal_test(u32 a, u32 frame, i32 dx) {
  actor* r = actor_at(a);
  const bool right = dx > 0;
  const bool flip_x = (r->flags & kActorFlipX) != 0, flip_y = (r->flags & kActorFlipY) != 0;
  const frame_lines l = lines_of(frame);
  // The leading side after the flip: a box of -12..20 moving right reaches 20, or 12 when flipped.
  i32 lx = right ? (flip_x ? wneg(l.x0) : l.x1) : (flip_x ? wneg(l.x1) : l.x0);
  i32 ty = flip_y ? wneg(l.y1) : l.y0;
  if (l.profile != 0) {
    // Columns run leftwards on a flipped actor, so its right end is column 0 and its left end the
    // last.
    i32 top = 0;
    if (profile_top(frame, l.profile, right != flip_x, top)) ty = top;
  }
  if ((r->flags2 & kMoveScaledBox) != 0) {
    ty = scaled(ty, r->scale_y);
    lx = scaled(lx, r->scale_x);
  }
  const i32 ex = wadd(r->x, lx);
  const u32 top = shaped_flags_at(ex, wadd(r->y, ty));
  const u32 foot = shaped_flags_at(ex, wsub(r->y, kPixel));
  if (((top | foot) & kBlocked) != 0) {
    const u32 own = class_at(r->x, r->y);
    const i32 d = actor_ground_distance(level_record, a);
    // In a class 4 or 8 cell a blocked edge is not a wall: x is left alone, and the actor is put
    // on the ground only when level with it or below it.
    if (own == kClass4 || own == kClass8) {
      if (d <= 0) {
        if ((r->flags2 & kMoveNoSnap) == 0) r->y = wadd(r->y, d);
        set_class(r, own == kClass4 ? kContactGroundClass4 : kContactGroundClass8);
      }
      return;
    }
    // Moving left into class 8 or right into class 4 at the foot is let through, with neither a
    // class nor a snap.
    const u32 f = foot & kClassBits;
    if (!right && f != kClass8)
      set_class(r, kContactBlockedLeft);
    else if (right && f != kClass4)
      set_class(r, kContactBlockedRight);
    else
      return;
    // Puts the leading edge on a tile line. Moving right with the edge 5 pixels into the tile
    // takes 5 off x; moving left with it 27 pixels in adds 32 - 27 = 5.
    if ((r->flags2 & kMoveNoSnap) == 0) r->x = wsub(wadd(r->x, right ? 0 : px(32)), in_tile(ex));
    return;
  }
  const u32 below = class_at(ex, wadd(r->y, px(16)));
  if (below == kClass4 || below == kClass8) {
    set_class(r, below == kClass4 ? kContactClass4Below : kContactClass8Below);
    return;
  }
  const u32 shape = shape_of(map_cell(level_record, ex, r->y));
  // The moved classes need an open cell at the edge: no shape, or a surface height of 0 at that
  // column.
  const bool open = (shape & kShapeFullMask) == 0 || tile_shape_height(level_record, shape, in_tile(ex)) == 0;
  const u32 own = class_at(r->x, r->y);
  if (open && own != kClass4 && own != kClass8) set_class(r, right ? kContactMovedRight : kContactMovedLeft);
}

void vertical_test(u32 a, i32 dy) {
  actor* r = actor_at(a);
  const i32 x = r->x, y = r->y;
  // Sampled before the snap, which may change y; the flag describes the place where the move
  // ended.
  if (!blocked_at(wadd(x, px(16)), y) && !blocked_at(wsub(x, px(16)), y)) r->flags2 |= kMoveFootClear;
  const u32 on_ground = actor_snap_to_ground(a);
  r = actor_at(a);
  if (on_ground != 0) {
    // A class that is already set, such as a wall met by the horizontal move, is not replaced by a
    // ground class.
    if (actor_contact_class(a) == 0) {
      const u32 c = class_at(r->x, r->y);
      set_class(r, c == kClass4   ? kContactGroundClass4
                   : c == kClass8 ? kContactGroundClass8
                                  : kContactGround);
    }
    return;
  }
  if (dy == 0) return;
  const u32 frame = actor_current_frame(a);
  if (frame == 0) return;  // no frame: nothing to test against the map
  const frame_lines l = lines_of(frame);
  const bool flip_y = (r->flags & kActorFlipY) != 0;
  i32 t = flip_y ? wneg(l.y1) : l.y0;
  const i32 right = wadd(r->x, px(16)), left = wsub(r->x, px(16));
  if (dy > 0) {
    const i32 b = flip_y ? wneg(l.y0) : l.y1;
    // Falling: the wall end is reported when both points 4 pixels below the box are clear while a
    // side point at head height is blocked.
    const i32 below = wadd(wadd(r->y, b), px(4)), head = wadd(r->y, t);
    if (!blocked_at(right, below) && !blocked_at(left, below) &&
        (blocked_at(right, head) || blocked_at(left, head)))
      set_class(r, kContactWallEnd);
    return;
  }
  if ((r->flags2 & kMoveScaledBox) != 0) t = scaled(t, r->scale_y);
  const i32 head = wadd(r->y, t);
  const bool head_blocked = ((shaped_flags_at(right, head) | shaped_flags_at(left, head)) & kBlocked) != 0;
  // Rising is the mirror case: clear at the head, blocked beside the actor's y. The ceiling check
  // that follows may replace this class.
  if (!head_blocked && (blocked_at(right, r->y) || blocked_at(left, r->y))) set_class(r, kContactWallEnd);
  const u32 centre = flags_at(r->x, head);
  const u32 c = centre & kClassBits;
  if ((centre & kBlocked) != 0 && c != kClass4 && c != kClass8) {
    set_class(r, kContactHead);
    // Leaves the head 2 pixels below the tile's lower line: with the head 20 pixels into the tile,
    // y moves down by 14, to 34 from the tile's top.
    if ((r->flags2 & kMoveNoSnap) == 0) r->y = wsub(wadd(r->y, px(34)), in_tile(head));
  }
}

// speed += acceleration, held to the limit both ways.
i32 accelerate(i32 speed, i32 accel, i32 limit) {
  // The limit is taken as non-negative; 0 holds the axis still. Speed 0x38000 plus 0x10000 under a
  // limit of 0x40000 gives 0x40000.
  speed = wadd(speed, accel);
  if (speed > limit) return limit;
  if (speed < wneg(limit)) return wneg(limit);
  return speed;
}

}  // namespace

// Shifted down so that it compares directly with the kContact values, 0 for none.
u32 actor_contact_class(u32 a) { return (actor_at(a)->flags & kActorContactClassBits) >> 24; }

void map_move_step_x(u32 a) {
  actor* r = actor_at(a);
  // The limited speed is stored before the move, so the next step accelerates from it.
  r->vx = accelerate(r->vx, r->ax, r->vx_limit);
  map_move_horizontal(a, r->vx);
}

void map_move_step_y(u32 a) {
  actor* r = actor_at(a);
  r->vy = accelerate(r->vy, r->ay, r->vy_limit);
  map_move_vertical(a, r->vy);
}

void map_move_horizontal(u32 a, i32 dx) {
  actor* r = actor_at(a);
  r->x = wadd(r->x, dx);
  // Only an actor on the ground, distance 0, follows it, and only over a change of less than 16
  // pixels up or down. A larger one keeps y, stores the distance and so ends the following until
  // that field is 0 again.
  if (r->ground_distance == 0 && dx != 0) {
    const i32 d = actor_ground_distance(level_record, a);
    if (d >= -0xFFFFF && d <= 0xFFFFF) {
      r->y = wadd(r->y, d);
    } else {
      r->ground_distance = d;
      r->flags2 |= kMoveLeftGround;
    }
  }
  if ((r->flags2 & kMoveOnConveyors) != 0) tile_conveyor_step(a);
  r = actor_at(a);
  if ((r->flags & kMoveTestX) == 0 || actor_contact_class(a) != 0 || dx == 0) return;
  const u32 frame = actor_current_frame(a);
  if (frame != 0) horizontal_test(a, frame, dx);
}

void map_move_vertical(u32 a, i32 dy) {
  actor* r = actor_at(a);
  r->y = wadd(r->y, dy);
  // Cleared on each vertical move, since the test only ever sets it; it stays clear when the test
  // is skipped.
  r->flags2 &= ~kMoveFootClear;
  // Stay 0 without a hot spot, which makes the subtraction at the end a no-op.
  i32 hx = 0, hy = 0;
  if ((r->flags2 & kMoveAtHotSpot) != 0) {
    // The offsets go to two locals on the guest stack, as the game keeps them.
    g_esp -= 8;
    const u32 out = g_esp;
    if (actor_frame_hot_spot(a, 0, 0, out, out + 4) != 0)
      hx = guest_read<i32>(out), hy = guest_read<i32>(out + 4);
    g_esp += 8;
    r = actor_at(a);
    // The test runs with the actor shifted to its hot spot. Taking the offset off afterwards keeps
    // any snap: y 100 with offset 8 is tested at 108, snapped to 104 and ends at 96.
    r->x = wadd(r->x, hx), r->y = wadd(r->y, hy);
  }
  if ((r->flags & kMoveTestY) != 0 && (r->flags2 & kMoveNoTestY) == 0) vertical_test(a, dy);
  r = actor_at(a);
  r->x = wsub(r->x, hx), r->y = wsub(r->y, hy);
}
