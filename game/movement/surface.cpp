/*
 * Decides whether a clinging player still holds its surface, carries the player along with a
 * moving carrier, and starts a cling when a solid is touched with the matching button held. The
 * hold test picks a case by tile attribute, orientation or carrier, turns its table word into an
 * action, and runs that action for an answer of 1 (held) or 0 (lost). player_carrier chooses the
 * mode: zero means map tiles, anything else is the actor being held.
 */
#include "game/movement/surface.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/map.h"
#include "game/collision/contact_words.h"
#include "game/collision/fixed.h"
#include "game/collision/hitbox_test.h"
#include "game/collision/pending.h"
#include "game/collision/placed_frame.h"
#include "game/collision/tile_map.h"
#include "game/movement/movement.h"
#include "game/platform/pad.h"
#include "game/platform/switch_cases.h"
#include "game/player/states.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace {

// action_of adds a position in a switch's case list to that switch's first action, so the lists
// and the enum must keep the same order; these checks stop the build when the tested entries
// drift.
static_assert(
    switch_cases::position_of(switch_cases::stick_attribute_held) == static_cast<u32>(surface_action::held) &&
    switch_cases::position_of(switch_cases::stick_carrier_held) == static_cast<u32>(surface_action::held) &&
    switch_cases::position_of(switch_cases::stick_orientation_held) ==
        static_cast<u32>(surface_action::held) &&
    switch_cases::position_of(switch_cases::cling_stop) ==
        static_cast<u32>(surface_action::cling_stop) - static_cast<u32>(surface_action::cling_go_on));

// The first action of a switch's cases.
surface_action first_action(const surface_switch& sw) {
  return sw.id == switch_cases::case_switch::cling_state_cases ? surface_action::cling_go_on
                                                               : surface_action::right_hold;
}

constexpr i32 kReach = 24 * kPixel;  // half the hold length along a carrier's side
constexpr i32 kStep = 3 * kPixel;

// The action of case `index` of a switch; false for an index past it or an unknown word.
bool action_of(const surface_switch& sw, u32 index, surface_action& out) {
  // The index picks a byte, the byte a word, and the word a position in the case list. On failure
  // out is left untouched, and callers differ: a cling goes on, an attribute case falls back to
  // the orientation step, a missing orientation case answers held, and a missing carrier case
  // answers lost.
  if (index >= sw.count) return false;
  const u32 word_index = rd8(sw.bytes + index);
  if (word_index >= sw.word_count) return false;
  const u32 c = switch_cases::case_of(sw.id, rd32(sw.words + 4 * word_index));
  if (c == switch_cases::kNoCase) return false;
  out = static_cast<surface_action>(static_cast<u32>(first_action(sw)) + c);
  return true;
}

bool button(u32 n) { return rd8(button_bytes + n) != 0; }
bool within_pixel(i32 a, i32 b) {
  const i32 d = wsub(a, b);
  return d >= -kPixel && d <= kPixel;
}

// The carrier's box and the surface offsets at its two ends, for the hold tests.
struct carrier_view {
  placed_frame box{};
  // False while the player holds map tiles, which makes the three hold tests answer 0.
  bool present = false;
  i32 left_end = 0, right_end = 0;
};

u32 orientation_step(u32 a, const carrier_view& carrier, bool nested);

u32 run_action(u32 a, surface_action action, const carrier_view& carrier, bool nested) {
  actor* r = actor_at(a);
  const placed_frame& b = carrier.box;
  switch (action) {
    case surface_action::right_hold:
      // 24 px above and below y must fit between the side's top corner and the box bottom. With a
      // top of 100 px, right_end of 10 and a bottom of 200, y from 134 to 176 holds, provided x is
      // within a pixel of the right edge.
      return carrier.present && wsub(r->y, kReach) >= wadd(b.box_y0, carrier.right_end) &&
                     b.box_y1 >= wadd(r->y, kReach) && within_pixel(b.box_x1, r->x)
                 ? 1
                 : 0;
    case surface_action::underside_hold:
      return carrier.present && wsub(r->x, kReach) >= b.box_x0 && b.box_x1 >= wadd(r->x, kReach) &&
                     within_pixel(b.box_y1, r->y)
                 ? 1
                 : 0;
    case surface_action::left_hold:
      return carrier.present && wsub(r->y, kReach) >= wadd(b.box_y0, carrier.left_end) &&
                     b.box_y1 >= wadd(r->y, kReach) && within_pixel(b.box_x0, r->x)
                 ? 1
                 : 0;
    case surface_action::step_left:
    case surface_action::step_right:
      r->x = wadd(r->x, action == surface_action::step_left ? wneg(kStep) : kStep);
      tile_probe_horizontal(level_record, a, 0);
      return orientation_step(a, carrier, nested);
    case surface_action::step_up:
    case surface_action::step_down:
      r->y = wadd(r->y, action == surface_action::step_up ? wneg(kStep) : kStep);
      tile_probe_vertical(level_record, a, 0);
      return orientation_step(a, carrier, nested);
    case surface_action::orientation_step:
      return orientation_step(a, carrier, nested);
    case surface_action::pull_vertical:
      player_pull_y(a);
      tile_probe_vertical(level_record, a, 0);
      return 1;
    case surface_action::pull_horizontal:
      player_pull_x(a);
      tile_probe_horizontal(level_record, a, 0);
      return 1;
    case surface_action::held:
    case surface_action::cling_go_on:
      return 1;
    case surface_action::lost:
    case surface_action::cling_stop:
      return 0;
  }
  return 0;
}

// The orientation step; inside an action it reached itself it answers as past its table, so
// that data naming a step from the step itself cannot loop.
u32 orientation_step(u32 a, const carrier_view& carrier, bool nested) {
  const u32 k = orientation_index(a);
  surface_action action;
  if (nested || k > 14 || !action_of(stick_orientation_cases, k, action)) return 1;
  return run_action(a, action, carrier, true);
}

}  // namespace

switch_cases::switch_case surface_case(const surface_switch& sw, surface_action action) {
  return switch_cases::case_at(sw.id, static_cast<u32>(action) - static_cast<u32>(first_action(sw)));
}

u32 orientation_index(u32 a) {
  const actor* r = actor_at(a);
  // The eighth of a turn in bits 21 to 23, plus 8 when flipped, so 0 to 15: angle 0xC00000 gives
  // 6, or 14 flipped.
  return ((r->flags & kActorFlipX) != 0 ? 8 : 0) + ((static_cast<u32>(r->angle) >> 21) & 7);
}

void player_ride_platform(u32 a) {
  const u32 carrier = player_carrier;
  // Both clinging and sticking call this, so the frame mark keeps the carrier's movement from
  // being added twice.
  if (carrier == 0 || player_ride_frame == frame_counter) return;
  player_ride_frame = frame_counter.get();
  const actor* c = actor_at(carrier);
  const i32 dx = wsub(c->x, c->prev_x), dy = wsub(c->y, c->prev_y);
  actor* r = actor_at(a);
  r->x = wadd(r->x, dx);
  tile_probe_horizontal(level_record, a, 0);
  r = actor_at(a);
  r->y = wadd(r->y, dy);
  tile_probe_vertical(level_record, a, 0);
}

void player_cling_to_solid(u32 solid, u32 record, u32 side) {
  const u32 player = player_actor;
  if (player == 0) return;
  const i32 state = actor_at(player)->state;
  const u32 flags = state >= 0 && state < 90 ? rd32(player_state_flags + 4 * static_cast<u32>(state)) : 0;
  if ((flags & kStateMayCling) == 0 || player_cling_disabled != 0) return;
  const i32 solid_state = actor_at(solid)->state;
  surface_action go;
  if (solid_state >= kClingFirstState &&
      action_of(cling_state_cases, static_cast<u32>(solid_state - kClingFirstState), go) &&
      go == surface_action::cling_stop)
    return;
  const contact_record rec = guest_read<contact_record>(record);
  const i32 x0 = rec.own.box_x0, x1 = rec.own.box_x1;
  if (side == 2) {
    if (!button(2)) return;
    // Set before the ride, which does nothing without a carrier. The ride's x movement is kept and
    // then limited below, while y is replaced by the box's bottom edge.
    player_carrier = solid;
    player_ride_platform(player);
    actor* p = actor_at(player);
    p->angle = (p->flags & kActorFlipX) != 0 ? 0xC00000 : 0x400000;
    p->y = rec.own.box_y1;
    // Keeps x 25 px inside each end, one more than kReach, so the underside hold test has a pixel
    // to spare: between 100 and 200 px, 190 becomes 175 and 110 becomes 125. On a box narrower
    // than 48 px, an x between the two limits is left alone.
    if (p->x >= wadd(x0, kReach) && p->x > wsub(x1, kReach))
      p->x = wsub(x1, 25 * kPixel);
    else if (p->x < wadd(x0, kReach) && p->x <= wsub(x1, kReach))
      p->x = wadd(x0, 25 * kPixel);
    player_enter_state78(player);
    return;
  }
  if (!button(side == 1 ? 1 : 0)) return;
  player_carrier = solid;
  player_ride_platform(player);
  actor* p = actor_at(player);
  // Side 1 attaches at the left edge with the flip bit set, any other side at the right edge with
  // it cleared; y keeps the ride's movement.
  if (side == 1)
    p->flags |= kActorFlipX, p->x = x0;
  else
    p->flags &= ~kActorFlipX, p->x = x1;
  player_enter_state78(player);
}

u32 player_mark_surface(u32 a) {
  actor* r = actor_at(a);
  const u32 w = rd32(surface_mark_table + 4 * orientation_index(a));
  if ((w & 0x1000) != 0) set_contact_word(r, kContactRight, r->x);
  if ((w & 0x100) != 0) set_contact_word(r, kContactLeft, r->x);
  if ((w & 0x10) != 0) set_contact_word(r, kContactFloor, r->y);
  if ((w & 0x1) != 0) set_contact_word(r, kContactCeiling, r->y);
  return 1;
}

u32 player_stick_to_surface(u32 a) {
  const u32 k = orientation_index(a);
  carrier_view carrier;
  surface_action action;
  if (player_carrier == 0) {
    const surface_rule rule = guest_read<surface_rule>(surface_rule_table + sizeof(surface_rule) * k);
    const actor* r = actor_at(a);
    const i32 x = r->x, y = r->y;
    // The position and the points one offset to either side must all carry the expected flags; a
    // single miss answers lost.
    for (const auto& [px_, py_] : {std::pair{x, y}, std::pair{wadd(x, rule.dx), wadd(y, rule.dy)},
                                   std::pair{wsub(x, rule.dx), wsub(y, rule.dy)}})
      if (map_tile_flags_masked(level_record, px_, py_) != rule.expected) return 0;
    const i32 attribute = static_cast<i32>(map_cell_attribute(level_record, x, y));
    if (attribute >= kStickFirstAttribute &&
        action_of(stick_attribute_cases, static_cast<u32>(attribute - kStickFirstAttribute), action))
      return run_action(a, action, carrier, false);
    return orientation_step(a, carrier, false);
  }
  // Comes before the box is built, so that the player has already followed the carrier when the
  // hold test compares them.
  player_ride_platform(a);
  const u32 c = player_carrier;
  if (c == 0 || !placed_frame_build(c, &carrier.box)) return 0;
  carrier.present = true;
  if (const u32 p = frame_profile(carrier.box.frame); p != 0) {
    const frame_top_profile tp = profile_at(p);
    const auto end = [&](i32 col) {
      // Column height in pixels less one, plus the base: a height of 12 with a base of 0 gives 11
      // px.
      return wadd(wsub(px(static_cast<i32>(profile_height(p, col))), kPixel), tp.base_y);
    };
    carrier.left_end = end(0), carrier.right_end = end(tp.count - 1);
    // A flipped carrier has its profile mirrored, so the first and last columns change sides.
    if ((actor_at(c)->flags & kActorFlipX) != 0) std::swap(carrier.left_end, carrier.right_end);
  }
  if (k > 14 || !action_of(stick_carrier_cases, k, action)) return 0;
  return run_action(a, action, carrier, false);
}

void player_contact_noop(u32, u32, u32, i32) {}
RECOMP_CDECL(routine_address::player_contact_noop, player_contact_noop);
