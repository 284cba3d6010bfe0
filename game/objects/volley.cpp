/*
 * Throws a lead piece and a string of trailing pieces from the owner's hot spot along a curve and
 * brings them back. arc_volley_step drives it through volley_state: spawn, fly out, fly back, wait
 * one call, clean up. The pieces have no update handler of their own; each call places them anew
 * from volley_step and the owner's current position, so the return leg runs the same path
 * backwards and the volley follows its owner. Mode, speeds and piece addresses are shared words,
 * which allows one volley at a time.
 */
#include "game/objects/volley.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/script_actor.h"  // kActorScriptDrawGlowEntry
#include "game/actors/sequence.h"      // sequence_timer_a, the cancel word
#include "game/collision/camera.h"
#include "game/collision/fixed.h"
#include "game/objects/angles.h"
#include "game/objects/diag.h"
#include "game/objects/reference.h"
#include "game/objects/snapshot.h"
#include "game/objects/update_frame.h"
#include "game/objects/vectors.h"
#include "game/platform/ui_strings.h"  // debug_level
#include "game/player/player.h"        // player_hurt
#include "runtime/machine.h"
#include "runtime/recomp.h"

namespace {

// In 16.16 these are 406 px, 218 px and just under 32 px. A lead exactly on 406, 218 or 32 px
// still flies on, and there is no limit at the top.
constexpr i32 kRightEdge = 0x1960000, kBottomEdge = 0xDA0000, kLeftEdge = 0x1FFFFF;

i32 shl16(i32 v) { return static_cast<i32>(static_cast<u32>(v) << 16); }

// A piece word holds a piece only while its record is a live piece.
bool live_piece(u32 p) { return object_live(p, kVolleyPieceType); }

bool flipped(const actor* r) { return (r->flags & kActorFlipX) != 0; }

// Hot spot 0 of set 0 of the actor's frame, into two locals on the guest stack.
bool hot_spot(u32 a, i32& hx, i32& hy) {
  // The routine writes its results to guest addresses, so room is taken on the guest stack, read
  // back and released on both outcomes. Without a hot spot hx and hy keep their old values.
  g_esp -= 8;
  const u32 out = g_esp;
  const bool found = actor_frame_hot_spot(a, 0, 0, out, out + 4) != 0;
  if (found) hx = guest_read<i32>(out), hy = guest_read<i32>(out + 4);
  g_esp += 8;
  return found;
}

// The piece's angle along its motion of this frame, when it moved sideways.
void turn_along_motion(u32 p, bool half_turn) {
  const actor* r = actor_at(p);
  // Must run after the piece has been moved, as it compares with the position object_snapshot
  // stored this frame. A piece that moved straight up or down keeps its last angle.
  if (r->x == r->prev_x) return;
  g_esp -= 8;
  const u32 v = g_esp;
  wr32(v, static_cast<u32>(wsub(r->x, r->prev_x)));
  wr32(v + 4, static_cast<u32>(wsub(r->y, r->prev_y)));
  vector_scale_to_step(v, v + 4);
  i32 angle = vector_direction_lookup(guest_read<i32>(v), guest_read<i32>(v + 4));
  g_esp += 8;
  if (half_turn) angle = angle_minus_half(angle);
  actor_at(p)->angle = angle;
}

// The frame bookkeeping and cull of a piece; false when the cull removed it.
bool piece_frame_begin(u32 p) {
  object_snapshot(p);
  return camera_cull_actor(p) == 0;
}

u32 spawn_piece(u32 owner, i32 x, i32 y, i32 anim, i32 index) {
  const actor* o = actor_at(owner);
  const u32 p = actor_spawn(kVolleyPieceType, x, y, o->sprite_set);
  if (p == 0) return 0;
  o = actor_at(owner);
  actor* r = actor_at(p);
  r->anim = anim, r->frame = 0;
  r->flags = o->flags;
  r->scale_x = o->scale_x, r->scale_y = o->scale_y;
  r->update = 0;
  r->contact = kArcPieceContactEntry;
  r->draw = kActorScriptDrawGlowEntry;
  // The trail step reads this index back to find the piece's place between base and lead.
  r->local6 = index;
  actor_place_after(p, owner);
  return p;
}

void start(u32 owner) {
  arc_volley_pick_mode(owner);
  i32 hx = 0, hy = 0;
  if (hot_spot(owner, hx, hy)) {
    const i32 x = wadd(actor_at(owner)->x, hx), y = wadd(actor_at(owner)->y, hy);
    if (const u32 lead = spawn_piece(owner, x, y, kVolleyLeadAnim, 0)) volley_lead = lead;
    for (u32 i = 0; i < kVolleyTrailPieces; ++i)
      if (const u32 p = spawn_piece(owner, x, y, kVolleyTrailAnim, static_cast<i32>(i)))
        volley_trail.set(i, p);
  }
  // The state advances even if the owner has no hot spot or a spawn failed; the volley then runs
  // its course with the pieces it has.
  volley_state = 1;
}

void move_pieces() {
  // The lead goes first because the trail pieces are spaced out from its new position. Its step
  // can also clear volley_lead or switch the volley to the return leg.
  if (live_piece(volley_lead))
    arc_volley_lead_step(volley_lead);
  else
    volley_lead = 0;
  for (u32 i = 0; i < kVolleyTrailPieces; ++i) {
    if (live_piece(volley_trail.get(i)))
      arc_volley_trail_step(volley_trail.get(i));
    else
      volley_trail.set(i, 0);
  }
}

void end() {
  if (live_piece(volley_lead)) actor_despawn(volley_lead);
  volley_lead = 0;
  for (u32 i = 0; i < kVolleyTrailPieces; ++i) {
    if (live_piece(volley_trail.get(i))) actor_despawn(volley_trail.get(i));
    volley_trail.set(i, 0);
  }
  volley_state = 0;
}

// The owner's position plus its hot spot; false without an owner or its hot spot.
bool base_point(i32& bx, i32& by) {
  const u32 owner = volley_owner;
  if (owner == 0 || !guest_span_ok(owner, kActorBytes)) return false;
  i32 hx = 0, hy = 0;
  if (!hot_spot(owner, hx, hy)) return false;
  bx = wadd(actor_at(owner)->x, hx), by = wadd(actor_at(owner)->y, hy);
  return true;
}

bool owner_flipped() {
  const u32 owner = volley_owner;
  return owner != 0 && guest_span_ok(owner, kActorBytes) && flipped(actor_at(owner));
}

void copy_owner_flags2(u32 p) {
  const u32 owner = volley_owner;
  if (owner != 0 && guest_span_ok(owner, kActorBytes)) actor_at(p)->flags2 = actor_at(owner)->flags2;
}

}  // namespace

// Takes the distance flown in whole pixels and gives the sideways offset in pixels, 0 at distance
// 0 in each mode. Mode 1 reaches 40 at 100 px and is back to 0 at 200. The terms are divided
// separately and each is cut towards zero, so merging them shifts the curve: mode 2 at 70 px gives
// 40 - 110 = -70, where one fraction would give -69.
i32 arc_curve_height(i32 d) {
  switch (volley_mode) {
    case 1:
      return wmul(wmul(d, wsub(200, d)), 4) / 1000;
    case 2:
      return wadd(wmul(wsub(140, d), d) / 120, wmul(d, wsub(d, 180)) / 70);
    case 3:
      return wadd(wmul(wmul(d, wsub(d, 150)), 4) / 270, wmul(d, wsub(180, d)) / 45);
    case 4:
      return wadd(wmul(wmul(wsub(50, d), d), 2) / 500, wmul(wmul(d, wsub(100, d)), 6) / 250);
    default:
      return 0;
  }
}
RECOMP_CDECL(0x4373C0, arc_curve_height);

void arc_volley_pick_mode(u32 owner) {
  const actor* o = actor_at(owner);
  i32 dx = 0, dy = 0;
  if (const u32 p = player_actor; p != 0 && guest_span_ok(p, kActorBytes))
    dx = wsub(actor_at(p)->x, o->x), dy = wsub(actor_at(p)->y, o->y);
  volley_count = wadd(volley_count, 1);
  i32 mode;
  // Each fourth volley takes the next mode in turn, whatever the player's position; the other
  // three are aimed.
  if (volley_count % 4 == 0) {
    // Outside 1..4 the cycle starts again at 1, so the tables are read within their modes.
    i32 cycle = wadd(volley_cycle_mode, 1);
    if (cycle < 1 || cycle > 4) cycle = 1;
    volley_cycle_mode = cycle;
    mode = cycle;
  } else {
    i32 hx = 0, hy = 0;
    if (hot_spot(owner, hx, hy)) dx = wsub(dx, hx), dy = wsub(dy, hy);
    // Ahead means more than 64 px in the direction the owner faces. With the player 40 px below
    // the hot spot, 100 px ahead gives mode 3 and 50 px ahead gives mode 4. A height difference of
    // exactly 32 px, up or down, also falls through to mode 4.
    const bool ahead = flipped(actor_at(owner)) ? dx < -0x400000 : dx > 0x400000;
    if (dy >= -0x1FFFFF && dy <= 0x1FFFFF)
      mode = 1;
    else if (dy < -0x200000)
      mode = 2;
    else if (dy > 0x200000 && ahead)
      mode = 3;
    else
      mode = 4;
  }
  volley_mode = mode;
  const i32 speed = shl16(volley_speed_x_table.get(static_cast<u32>(mode)));
  // Only the horizontal speed takes the owner's flip; the second speed keeps its table sign, and
  // the step functions mirror that form themselves.
  volley_speed_x = flipped(actor_at(owner)) ? wneg(speed) : speed;
  volley_speed_second = shl16(volley_speed_second_table.get(static_cast<u32>(mode)));
}
RECOMP_CDECL(0x4379D0, arc_volley_pick_mode);

u32 arc_volley_step(u32 owner) {
  volley_owner = owner;
  switch (volley_state) {
    case 0:
      start(owner);
      return 0;
    case 1: {
      volley_step = wadd(volley_step, 1);
      bool turn_back = volley_step > kVolleyOutwardSteps;
      if (const u32 lead = volley_lead; live_piece(lead)) {
        const actor* l = actor_at(lead);
        turn_back = turn_back || l->x > kRightEdge || l->y > kBottomEdge || l->x <= kLeftEdge;
      }
      if (turn_back) {
        // No piece moves on the turning call, so the count is taken back to the last step drawn.
        // If step 5 was drawn, the first call of the return leg draws step 4.
        volley_step = wsub(volley_step, 1);
        volley_state = 2;
        return 0;
      }
      move_pieces();
      return 0;
    }
    case 2:
      volley_step = wsub(volley_step, 1);
      move_pieces();
      // Tested after move_pieces, because the lead's step may write state 2 and would otherwise
      // undo the change to state 3.
      if (volley_step <= 0) volley_state = 3;
      return 0;
    case 3:
      volley_state = 4;
      return 0;
    case 4:
      end();
      return 1;
    default:
      objects_line("arc_volley_step: state %d is none of the volley's", volley_state.get());
      return 0;
  }
}
RECOMP_CDECL(0x437B70, arc_volley_step);

void arc_volley_lead_step(u32 lead) {
  if (!piece_frame_begin(lead)) {
    volley_lead = 0;
    return;
  }
  // Replaces the whole word, including the water bits that object_snapshot has just moved on.
  copy_owner_flags2(lead);
  // A nonzero cancel word sends the volley home and is cleared at once, so it acts a single time.
  if (sequence_timer_a != 0) {
    volley_state = 2;
    sequence_timer_a = 0;
  }
  i32 bx = 0, by = 0;
  if (base_point(bx, by)) {
    const bool flip = owner_flipped();
    const i32 t = volley_step;
    // An eighth of the speed is covered per step: a speed of 16 px at step 4 puts the lead 8 px
    // from the base.
    const i32 a = wmul(volley_speed_x.get(), t) / 8, b = wmul(volley_speed_second.get(), t) / 8;
    actor* l = actor_at(lead);
    if (volley_speed_second != kVolleyVerticalForm) {
      l->x = wadd(bx, a);
      // The curve wants a positive distance, so a flipped owner's leftward one is negated first.
      // In the other form the height drives the curve and the flip mirrors x instead.
      l->y = wadd(by, shl16(arc_curve_height((flip ? wneg(a) : a) >> 16)));
    } else {
      l->y = wadd(by, b);
      const i32 c = shl16(arc_curve_height(b >> 16));
      l->x = flip ? wsub(bx, c) : wadd(bx, c);
    }
    const bool out = volley_state == 1;
    // Unflipped, the half turn applies on the way back, so the piece keeps pointing outward while
    // moving home; flipped, it applies on the way out.
    turn_along_motion(lead, flip == out);
  }
  object_frame_end(lead);
}
RECOMP_CDECL(0x437500, arc_volley_lead_step);

void arc_volley_trail_step(u32 p) {
  if (!piece_frame_begin(p)) {
    // Forgetting the slot keeps later calls from moving a record that the cull has taken away.
    for (u32 i = 0; i < kVolleyTrailPieces; ++i)
      if (volley_trail.get(i) == p) volley_trail.set(i, 0);
    return;
  }
  copy_owner_flags2(p);
  i32 bx = 0, by = 0;
  const u32 lead = volley_lead;
  if (live_piece(lead) && base_point(bx, by)) {
    const bool flip = owner_flipped();
    const i32 i = actor_at(p)->local6;
    const i32 lx = actor_at(lead)->x, ly = actor_at(lead)->y;
    actor* r = actor_at(p);
    if (volley_speed_second != kVolleyVerticalForm) {
      // Piece i sits at i tenths of the lead's distance, on the same curve. With the lead 100 px
      // out in mode 1, piece 3 is at 30 px with an offset of 20, and piece 0 stays on the base.
      const i32 off = wmul(i, wsub(lx, bx)) / 10;
      r->x = wadd(bx, off);
      r->y = wadd(by, shl16(arc_curve_height((flip ? wneg(off) : off) >> 16)));
    } else {
      const i32 off = wmul(i, wsub(ly, by)) / 10;
      r->y = wadd(by, off);
      const i32 c = shl16(arc_curve_height(off >> 16));
      r->x = flip ? wsub(bx, c) : wadd(bx, c);
    }
    turn_along_motion(p, volley_state != 2);
  }
  object_frame_end(p);
}
RECOMP_CDECL(0x437790, arc_volley_trail_step);

void arc_piece_contact(u32 piece, u32 contact) {
  if (!guest_span_ok(contact, 4) || rd32(contact) == 0) return;
  const u32 partner = actor_at(piece)->partner;
  if (!actor_in_pool(partner)) return;
  // Only a partner of collision class 2 leads to harm. player_hurt takes no actor, and the piece
  // itself is not removed by the contact.
  if (((actor_at(partner)->flags & kActorCollisionClassBits) >> 8) != 2) return;
  if (debug_level >= 2) app_debug_stub(piece);
  player_hurt();
}
RECOMP_CDECL(kArcPieceContactEntry, arc_piece_contact);
