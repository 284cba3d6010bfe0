/*
 * Tests two actors against each other and tells both what touched. Unscaled actors at exact
 * quarter turns go through axis-aligned boxes; anything else is measured with turned quads. Either
 * way the frame boxes must overlap first, then the hitbox lists are searched for one touching
 * pair, both actors' contact fields are written, and the handlers run, first a's, then b's. A
 * handler can pass its record to the contact-side check, which compares the partner's box with the
 * actor's top profile.
 */
#include "game/collision/hitbox_test.h"

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "game/collision/collision.h"
#include "game/collision/diag.h"
#include "game/collision/fixed.h"
#include "game/flow/sprite_set.h"
#include "runtime/machine.h"
#include "runtime/recomp.h"

// A nonzero result promises a readable header and at least one column, so callers can use
// profile_at on it directly. The height bytes are not covered; profile_height checks those one at
// a time.
u32 frame_profile(u32 frame) {
  if (frame == 0 || (rd32(frame) & kFrameHasProfile) == 0) return 0;
  const u32 p = rd32(frame + offsetof(sprite_frame, link_b));
  if (p == 0 || !guest_span_ok(p, sizeof(frame_top_profile)) || profile_at(p).count <= 0) return 0;
  return p;
}

u32 profile_height(u32 p, i32 column) {
  if (column < 0 || column >= profile_at(p).count) return 0;
  const u32 at = p + sizeof(frame_top_profile) + static_cast<u32>(column);
  // The at < p half catches an address that wrapped past 32 bits, which the span check alone would
  // see as a low address.
  if (at < p || !guest_span_ok(at, 1))
    collision_refuse("top profile at 0x%08X: column %d lies outside guest memory", p, column);
  return guest_read<u8>(at);
}

namespace {

// The mask covers the angle bits below a quarter turn: 0x800000 passes, 0x810000 does not. The low
// 16 bits are ignored, as angle_byte ignores them too.
bool upright_unscaled(const actor* r) {
  return (static_cast<u32>(r->angle) & 0x3F0000) == 0 && r->scale_x == 0x10000 && r->scale_y == 0x10000;
}
// Adding half a quarter rounds to the nearest quadrant: 0x3F0000 becomes 0x5F0000 and masks to
// 0x400000.
u32 quadrant_of(const actor* r) { return (static_cast<u32>(r->angle) + kHalfQuarter) & kQuadrantMask; }

void count(guest_word<u32> w) { w = w + 1; }

// Calls the actor's contact handler with a copy of the record in guest stack memory.
void call_contact_handler(u32 a, const contact_record& rec) {
  const u32 h = actor_at(a)->contact;
  if (h == 0) return;
  // The record lives below the old stack top only for the length of the call; restoring the saved
  // pointer drops it, so a handler must not keep its address.
  const u32 saved = g_esp;
  g_esp -= sizeof(contact_record);
  guest_write(g_esp, rec);
  recomp_icall(h, {a, g_esp});
  g_esp = saved;
}

// Written crosswise: each actor gets its own hitbox in contact_kind and the partner's in
// contact_info, both 0 when only the frame boxes met.
void record_contact(u32 a, u32 b, u32 ra, u32 rb) {
  actor* x = actor_at(a);
  x->partner = b, x->contact_kind = ra, x->contact_info = rb;
  actor* y = actor_at(b);
  y->partner = a, y->contact_kind = rb, y->contact_info = ra;
}

// A hitbox record in the world: flipped and turned as its actor's placed frame.
struct world_box {
  i32 x0, x1, y0, y1;
};
world_box place_hitbox(u32 rect, const placed_frame& p) {
  const hitbox_rect h = guest_read<hitbox_rect>(rect);
  i32 x0 = h.x0, x1 = h.x1, y0 = h.y0, y1 = h.y1;
  // Mirroring negates and swaps the ends so that x0 stays the lower one: -4..10 becomes -10..4.
  // Flips come before the turn and the translation last, the same order as for the frame box.
  if (p.flip_x) x0 = wneg(h.x1), x1 = wneg(h.x0);
  if (p.flip_y) y0 = wneg(h.y1), y1 = wneg(h.y0);
  quadrant_turn(p.quadrant, x0, x1, y0, y1);
  return {wadd(x0, p.world_x), wadd(x1, p.world_x), wadd(y0, p.world_y), wadd(y1, p.world_y)};
}
bool apart(const world_box& a, const world_box& b) {
  // Strict comparisons: boxes that share just an edge count as touching.
  return a.x1 < b.x0 || a.y1 < b.y0 || a.x0 > b.x1 || a.y0 > b.y1;
}

// The plain and quarter-turn tests: placed frames, then the first touching hitbox pair.
u32 boxed_test(u32 a, u32 b) {
  placed_frame pa{}, pb{};
  if (!placed_frame_build(a, &pa) || !placed_frame_build(b, &pb)) return 0;
  if (pa.box_x1 < pb.box_x0 || pa.box_y1 < pb.box_y0 || pa.box_x0 > pb.box_x1 || pa.box_y0 > pb.box_y1)
    return 0;
  count(collision_box_overlaps);
  u32 ra = 0, rb = 0;
  const u32 la = frame_box_of(pa.frame).hitboxes, lb = frame_box_of(pb.frame).hitboxes;
  if (la != 0 && lb != 0) {
    const u32 na = hitbox_count(pa.frame, la), nb = hitbox_count(pb.frame, lb);
    // The break below leaves only the inner loop; ra == 0 in this condition ends the outer one, so
    // the first pair in list order wins.
    for (u32 i = 0; i < na && ra == 0; ++i) {
      const world_box wa = place_hitbox(la + 16 * i, pa);
      for (u32 j = 0; j < nb; ++j)
        if (!apart(wa, place_hitbox(lb + 16 * j, pb))) {
          ra = la + 16 * i, rb = lb + 16 * j;
          break;
        }
    }
  }
  // Must precede the handlers, since collision_contact_side looks up the partner through this
  // field.
  record_contact(a, b, ra, rb);
  const u32 touching = ra != 0 ? 1 : 0;
  call_contact_handler(a, {touching, 0, pa, pb});
  // The frames are swapped for b, so own always belongs to the actor whose handler is called.
  call_contact_handler(b, {touching, 0, pb, pa});
  // 1 means that the frame boxes overlapped; whether hitboxes touched is told only by the record
  // and the contact fields.
  return 1;
}

// (c·X - s·Y, s·X + c·Y) for an 8.8 vector and the 8.8 cosine and sine of the angle.
quad_point turn(i32 angle, i32 x, i32 y) {
  // Callers pass 8.8 lengths, and the product with an 8.8 cosine is 16.16 again: 3 pixels, 0x300,
  // times 0x100 gives 0x30000.
  const u32 byte = angle_byte(angle);
  const i32 c = collision_cos8(byte), s = collision_sin8(byte);
  return {wsub(wmul(c, x), wmul(s, y)), wadd(wmul(s, x), wmul(c, y))};
}

}  // namespace

u32 collision_hitbox_test(u32 a, u32 b) {
  const actor* x = actor_at(a);
  const actor* y = actor_at(b);
  // This check has to come before the quadrant one, because quadrant_of would round a slanted
  // angle to a quarter turn and hide it.
  if (!upright_unscaled(x) || !upright_unscaled(y)) return collision_hitbox_test_rotated(a, b);
  if (quadrant_of(x) != 0 || quadrant_of(y) != 0) return collision_hitbox_test_quarter(a, b);
  count(collision_plain_tests);
  return boxed_test(a, b);
}
RECOMP_CDECL(kCollisionHitboxTestEntry, collision_hitbox_test);

// Differs from the plain case only in its counter: placed_frame_build already applies the
// quadrant.
u32 collision_hitbox_test_quarter(u32 a, u32 b) {
  count(collision_quarter_tests);
  return boxed_test(a, b);
}

// Avoids comparing two turned boxes by placing each actor in the other's unturned space: the
// offset between them is turned back by the other's angle, and the actor's own angle becomes the
// difference of the two.
u32 collision_hitbox_test_rotated(u32 a, u32 b) {
  count(collision_turned_tests);
  i32 wax, way, wbx, wby;
  actor_world_position(a, wax, way);
  actor_world_position(b, wbx, wby);
  const i32 dx = wsub(wax, wbx) >> 8, dy = wsub(way, wby) >> 8;
  const i32 angle_a = actor_at(a)->angle, angle_b = actor_at(b)->angle;
  const quad_point ta = turn(wneg(angle_b), dx, dy), tb = turn(wneg(angle_a), wneg(dx), wneg(dy));
  const i32 cax = wadd(wbx, ta.x), cay = wadd(wby, ta.y);
  const i32 cbx = wadd(wax, tb.x), cby = wadd(way, tb.y);
  // The mask wraps the difference to one full turn: 0x200000 - 0xF00000 gives 0x300000.
  const i32 qa_angle = static_cast<i32>(static_cast<u32>(wsub(angle_a, angle_b)) & 0xFF0000);
  const i32 qb_angle = static_cast<i32>(static_cast<u32>(wsub(angle_b, angle_a)) & 0xFF0000);
  collision_quad qa{}, qb{};
  if (!collision_frame_quad(a, cax, cay, qa_angle, &qa)) return 0;
  if (!collision_frame_quad(b, cbx, cby, qb_angle, &qb)) return 0;
  if (!collision_quad_overlap(&qa, &qb)) return 0;
  count(collision_box_overlaps);
  u32 ra = 0, rb = 0;
  const u32 la = frame_box_of(qa.frame).hitboxes, lb = frame_box_of(qb.frame).hitboxes;
  if (la != 0 && lb != 0) {
    const u32 na = hitbox_count(qa.frame, la), nb = hitbox_count(qb.frame, lb);
    for (u32 i = 0; i < na && ra == 0; ++i) {
      collision_quad ha{};
      // Uses the same centre and angle as the frame quad; otherwise the hitboxes would be compared
      // in a different space from the frames.
      collision_hitbox_quad(a, la + 16 * i, cax, cay, qa_angle, &ha);
      for (u32 j = 0; j < nb; ++j) {
        collision_quad hb{};
        collision_hitbox_quad(b, lb + 16 * j, cbx, cby, qb_angle, &hb);
        if (collision_quad_overlap(&ha, &hb)) {
          ra = la + 16 * i, rb = lb + 16 * j;
          break;
        }
      }
    }
  }
  record_contact(a, b, ra, rb);
  const u32 touching = ra != 0 ? 1 : 0;
  call_contact_handler(a, {touching, 1, {}, {}});
  call_contact_handler(b, {touching, 1, {}, {}});
  return 1;
}

// Works on the record's copies of the placed frames. After a turned test those are zero, so both
// are built anew from the actors, which rounds their angles to quarter turns.
u32 collision_contact_side(u32 a, u32 record) {
  const contact_record rec = guest_read<contact_record>(record);
  const u32 partner = actor_at(a)->partner;
  placed_frame own = rec.own, other = rec.partner;
  if (rec.turned == 1) {
    if (!actor_in_pool(partner) || !placed_frame_build(a, &own) || !placed_frame_build(partner, &other))
      return 0;
  }
  const u32 p = frame_profile(own.frame);
  if (p == 0) return 0;
  // The partner must lie within the actor's box horizontally; one hanging over either side never
  // counts.
  if (other.box_x0 < own.box_x0 || other.box_x1 > own.box_x1) return 0;
  const frame_top_profile tp = profile_at(p);
  // Columns under the partner's box, counted from the actor's x (leftwards when flipped).
  i32 first, last;
  if (own.flip_x) {
    // Columns run leftwards here, so the partner's right line gives the first one. With the actor
    // at 100, tp.x at -16 and a partner spanning 95..110, the columns are 6 to 21.
    first = wsub(wsub(own.world_x, other.box_x1), tp.x) >> 16;
    last = wsub(wsub(own.world_x, other.box_x0), tp.x) >> 16;
  } else {
    first = wsub(wsub(other.box_x0, own.world_x), tp.x) >> 16;
    last = wsub(wsub(other.box_x1, own.world_x), tp.x) >> 16;
  }
  // Clamping may leave first above last, in which case the loop does not run and the answer is 0.
  if (first < 0) first = 0;
  if (last >= tp.count) last = tp.count - 1;
  const i32 base = wadd(own.world_y, tp.base_y);
  for (i32 col = first; col <= last; ++col) {
    const u32 h = profile_height(p, col);
    // Heights count downwards from base, and a zero height is a column without a surface. With
    // base at 168 and height 5, a partner whose lower line is at 173 or below stands on it.
    if (h != 0 && other.box_y1 >= wadd(base, px(static_cast<i32>(h)))) return 1;
  }
  return 0;
}
