/*
 * Puts sprite boxes into the world in two forms. A placed frame is an axis-aligned box with flips
 * and a quarter turn applied; a quad holds four corners twice, once merely moved to the world and
 * once scaled and turned about a given centre. Both start from the actor's current frame and from
 * its position summed over its parents. Overlap of quads relies on each one's turned corners being
 * expressed in the space of the other's unturned box.
 */
#include "game/collision/placed_frame.h"

#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/diag.h"
#include "game/collision/fixed.h"
#include "game/flow/sprite_set.h"

frame_box frame_box_of(u32 frame) {
  // x0 is taken with the flag bits still in its low half, which shifts the line by less than a
  // pixel.
  const sprite_frame f = guest_read<sprite_frame>(frame);
  return {static_cast<i32>(f.flags), static_cast<i32>(f.words[0]), static_cast<i32>(f.words[1]),
          static_cast<i32>(f.words[2]), f.extra};
}

// Mirrors one quarter wave into a full turn; the table is read at 0 to 64 inclusive. Byte 100
// reads entry 28, and byte 200 gives minus entry 56.
i32 collision_sin8(u32 b) {
  b &= 255;
  const auto t = [](u32 k) { return static_cast<i32>(rd32(sine_quarter_wave + 4 * k)); };
  i32 s;
  if (b <= 64)
    s = t(b);
  else if (b <= 128)
    s = t(128 - b);
  else if (b <= 192)
    s = wneg(t(b - 128));
  else
    s = wneg(t(256 - b));
  return s >> 8;
}

// Adds positions only; a parent's angle, scale and flips do not move its children.
void actor_world_position(u32 a, i32& x, i32& y) {
  const actor* r = actor_at(a);
  x = r->x, y = r->y;
  u32 steps = 0;
  for (u32 p = r->parent; p != 0; p = actor_at(p)->parent) {
    if (++steps > kActorPoolSize)
      collision_refuse("actor 0x%08X: its parent chain is longer than the %u-actor pool (a cycle)", a,
                       kActorPoolSize);
    // Checked before the parent's record is read. On a stray parent the sum so far is the result,
    // and the test goes on.
    if (!actor_in_pool(p)) {
      collision_line("actor 0x%08X: parent 0x%08X is no actor of the pool; its offset is left out", a, p);
      break;
    }
    x = wadd(x, actor_at(p)->x), y = wadd(y, actor_at(p)->y);
  }
}

u32 hitbox_count(u32 frame, u32 list) {
  for (u32 n = 0;; ++n) {
    const u32 rec = list + 16 * n;
    // Only the first word is checked here, because an end word may be the last readable word; the
    // full record is checked once it is known not to be the end. rec < list catches address wrap.
    if (rec < list || !guest_span_ok(rec, 4))
      collision_refuse("frame 0x%08X: its hitbox list at 0x%08X leaves guest memory before its end", frame,
                       list);
    if (rd32(rec) == kHitboxListEnd) return n;
    // Comes after the end check, so exactly 256 boxes followed by the end word are accepted.
    if (n == kMaxHitboxes)
      collision_refuse("frame 0x%08X: its hitbox list at 0x%08X holds more than %u boxes", frame, list,
                       kMaxHitboxes);
    if (!guest_span_ok(rec, sizeof(hitbox_rect)))
      collision_refuse("frame 0x%08X: its hitbox list at 0x%08X leaves guest memory before its end", frame,
                       list);
  }
}

void quadrant_turn(u32 quadrant, i32& x0, i32& x1, i32& y0, i32& y1) {
  // Copies are needed because the references are overwritten in turn. A quarter turn maps (x, y)
  // to (-y, x): x -4..10, y -20..0 becomes x 0..20, y -4..10, with lower bounds still first.
  const i32 a0 = x0, a1 = x1, b0 = y0, b1 = y1;
  switch (quadrant) {
    case 0x400000:
      x0 = wneg(b1), x1 = wneg(b0), y0 = a0, y1 = a1;
      break;
    case 0x800000:
      x0 = wneg(a1), x1 = wneg(a0), y0 = wneg(b1), y1 = wneg(b0);
      break;
    case 0xC00000:
      x0 = b0, x1 = b1, y0 = wneg(a1), y1 = wneg(a0);
      break;
    default:
      break;
  }
}

u32 placed_frame_build(u32 a, placed_frame* p) {
  const u32 frame = actor_current_frame(a);
  p->frame = frame;
  if (frame == 0) return 0;
  const frame_box box = frame_box_of(frame);
  // Right of x0 is required: a box with x1 below x0 counts as no box, and the actor then touches
  // nothing.
  if (box.x1 < box.x0) return 0;
  const actor* r = actor_at(a);
  i32 wx, wy;  // the record is packed: no references into it
  actor_world_position(a, wx, wy);
  p->world_x = wx, p->world_y = wy;
  p->flip_x = (r->flags & kActorFlipX) != 0 ? 1 : 0;
  p->flip_y = (r->flags & kActorFlipY) != 0 ? 1 : 0;
  p->quadrant = (static_cast<u32>(r->angle) + kHalfQuarter) & kQuadrantMask;
  return placed_frame_rotate(p);
}

// Recomputes the box from the frame, flips, quadrant and world position already in the record, so
// it can run again after one of them changes. Rounding a quadrant that is already exact leaves it
// as it is: 0x400000 + 0x200000 masks back to 0x400000.
u32 placed_frame_rotate(placed_frame* p) {
  if (!frame_record_ok(p->frame)) return 0;
  p->quadrant = (p->quadrant + kHalfQuarter) & kQuadrantMask;
  const frame_box box = frame_box_of(p->frame);
  i32 x0 = box.x0, x1 = box.x1, y0 = box.y0, y1 = box.y1;
  if (p->flip_x) x0 = wneg(box.x1), x1 = wneg(box.x0);
  if (p->flip_y) y0 = wneg(box.y1), y1 = wneg(box.y0);
  quadrant_turn(p->quadrant, x0, x1, y0, y1);
  p->box_x0 = wadd(x0, p->world_x), p->box_x1 = wadd(x1, p->world_x);
  p->box_y0 = wadd(y0, p->world_y), p->box_y1 = wadd(y1, p->world_y);
  return 1;
}

void collision_transform_quad(collision_quad* q, i32 wx, i32 wy, i32 cx, i32 cy, i32 angle, i32 sx, i32 sy) {
  const u32 b = angle_byte(angle);
  const i32 c = collision_cos8(b), s = collision_sin8(b);
  for (quad_point* pt = q->in; pt != q->in + 4; ++pt) {
    // The shifts keep 16.16: 10 pixels at scale 0x10000 is 0xA00 * 0x10000 >> 8 = 0xA0000.
    const i32 X = wmul(pt->x >> 8, sx) >> 8, Y = wmul(pt->y >> 8, sy) >> 8;
    quad_point& o = q->out[pt - q->in];
    o.x = wadd(wsub(wmul(c, X) >> 8, wmul(s, Y) >> 8), cx);
    o.y = wadd(wadd(wmul(s, X) >> 8, wmul(c, Y) >> 8), cy);
    // Has to come last: the turn above needs the corner relative to the actor, while the overlap
    // test needs it in the world.
    pt->x = wadd(pt->x, wx), pt->y = wadd(pt->y, wy);
  }
}

namespace {
// Input corners of a box under the actor's flips.
void set_corners(collision_quad* q, const actor* r, i32 x0, i32 y0, i32 x1, i32 y1) {
  // Swapping while negating keeps in[0] the lower and in[2] the upper corner, which corner_inside
  // depends on.
  if ((r->flags & kActorFlipX) != 0) {
    const i32 t = x0;
    x0 = wneg(x1), x1 = wneg(t);
  }
  if ((r->flags & kActorFlipY) != 0) {
    const i32 t = y0;
    y0 = wneg(y1), y1 = wneg(t);
  }
  q->in[0] = {x0, y0}, q->in[1] = {x1, y0}, q->in[2] = {x1, y1}, q->in[3] = {x0, y1};
}
}  // namespace

u32 collision_frame_quad(u32 a, i32 cx, i32 cy, i32 angle, collision_quad* q) {
  const actor* r = actor_at(a);
  // A negative animation or frame index means nothing to test, and is ruled out before the frame
  // lookup.
  if (r->anim < 0 || r->frame < 0) return 0;
  const u32 frame = actor_current_frame(a);
  if (frame == 0) return 0;
  const frame_box box = frame_box_of(frame);
  if (box.x1 < box.x0) return 0;
  q->frame = frame;
  set_corners(q, r, box.x0, box.y0, box.x1, box.y1);
  i32 wx, wy;
  // The world position serves the input corners; the turned ones go around the caller's centre
  // instead.
  actor_world_position(a, wx, wy);
  collision_transform_quad(q, wx, wy, cx, cy, angle, r->scale_x, r->scale_y);
  return 1;
}

// Does no checks of its own: rect must be an entry below hitbox_count, and the actor one whose
// frame quad was built.
void collision_hitbox_quad(u32 a, u32 rect, i32 cx, i32 cy, i32 angle, collision_quad* q) {
  const actor* r = actor_at(a);
  const hitbox_rect h = guest_read<hitbox_rect>(rect);
  set_corners(q, r, h.x0, h.y0, h.x1, h.y1);
  i32 wx, wy;
  actor_world_position(a, wx, wy);
  collision_transform_quad(q, wx, wy, cx, cy, angle, r->scale_x, r->scale_y);
}

namespace {
// A transformed corner of `of` inside the input box of `box` (bounds included).
bool corner_inside(const collision_quad* box, const collision_quad* of) {
  for (const quad_point& pt : of->out)
    if (box->in[0].x <= pt.x && pt.x <= box->in[2].x && box->in[0].y <= pt.y && pt.y <= box->in[2].y)
      return true;
  return false;
}
}  // namespace

u32 collision_quad_overlap(const collision_quad* a, const collision_quad* b) {
  // Both directions are needed: when a small box lies wholly inside a large one, only the small
  // one's corners are found inside the other.
  return corner_inside(a, b) || corner_inside(b, a) ? 1 : 0;
}
