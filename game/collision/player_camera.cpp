/*
 * Moves the camera after the player actor in two stages that share words in guest memory.
 * camera_set_state_mode turns the player's state into offsets, step limits, a mode and that mode's
 * screen bands; camera_follow reads them, so it depends on that setup. Horizontal look-ahead bands
 * pass from the mode's set through the next set into the active one, which delays a new look until
 * a switch. camera_follow then picks a target line per axis, limits the step towards it, applies
 * scroll locks and clamps to the map.
 */
#include "game/collision/player_camera.h"

#include "game/actors/actor.h"
#include "game/collision/camera.h"
#include "game/collision/diag.h"
#include "game/collision/fixed.h"
#include "game/collision/pending.h"
#include "game/movement/movement.h"
#include "game/movement/surface.h"

namespace {

constexpr camera_band kLeftLookAhead{px(224), px(232)}, kRightLookAhead{px(88), px(96)};
constexpr camera_band kVerticalWide{px(120), px(180)}, kVerticalSettling{px(180), px(180)};
constexpr camera_band kMiddle{px(150), px(170)};
constexpr camera_band kNoLookLeft{px(160), px(168)}, kNoLookRight{px(152), px(160)};
constexpr i32 kSwitchNet = 0xD0000;  // 13 px of net motion switches the horizontal band
constexpr i32 kSettleNet = 0x30000;
constexpr i32 kOutsideBand = 4 * kPixel;  // added to the limit while outside the band
constexpr i32 kViewMiddleX = px(160), kViewMiddleY = px(120);
constexpr i32 kModeFiveLimit = 20 * kPixel;
constexpr i32 kRiderBandTop = px(100);
// States named by their roles in the camera.
constexpr i32 kStateMirroredBands = 7, kStateLooksBothWays = 8, kStateRaisedView = 9, kStateNoHorizontal = 10;
constexpr i32 kRaisedViewLine = px(150);
// Orientation codes that look one way only.
constexpr u32 kFacingLeft = 6, kFacingRight = 10;

i32 abs_wrapped(i32 v) { return v < 0 ? wneg(v) : v; }

u32 state_word(u32 table, i32 state) {
  if (state < 0 || state >= kPlayerStates)
    collision_refuse("player state %d lies outside the %d states of the camera's tables", state,
                     kPlayerStates);
  return rd32(table + 4 * static_cast<u32>(state));
}

// The shift divides by 32, which fits the two 32-word limit histories but not the shorter motion
// ones.
i32 history_mean(const camera_history& h) { return history_sum(h) >> 5; }

// A band switch: the active band takes the next one, which the mode's band refills.
void take_next(u32 active, u32 next, u32 mode_band) {
  // The active band must be filled first, because the next line overwrites its source.
  set_band(active, band_at(next));
  set_band(next, band_at(mode_band));
}

}  // namespace

void history_push(const camera_history& h, i32 v) {
  const u32 i = rd32(h.index) % h.words;
  const u32 slot = h.ring + 4 * i;
  // The running sum drops the oldest word and gains the new one, so ring and sum must be changed
  // together. A two-word ring {1, 4} at index 0 that takes 3 goes from sum 5 to 7.
  i32 sum = wsub(history_sum(h), guest_read<i32>(slot));
  guest_write<i32>(slot, v);
  guest_write<i32>(h.sum, wadd(sum, v));
  wr32(h.index, (i + 1) % h.words);
}

// Bits are tested in turn and a later match overwrites an earlier one: 0x1100 ends with the
// vertical band 160..180, and 0x11 with the horizontal band 150..160. Active and mode bands are
// written together, so the lines apply without waiting for a switch. An axis with no bit set keeps
// its bands.
void camera_set_target_lines(u32 flags) {
  if ((flags & 0x1000) != 0)
    set_band(camera_band_y, {px(180), px(190)}), set_band(camera_band_vertical, {px(180), px(190)});
  if ((flags & 0x100) != 0)
    set_band(camera_band_y, {px(160), px(180)}), set_band(camera_band_vertical, {px(160), px(180)});
  for (const auto& [bit, band] :
       {std::pair{0x10u, camera_band{px(160), px(170)}}, std::pair{0x1u, camera_band{px(150), px(160)}}})
    if ((flags & bit) != 0)
      for (const u32 b : {camera_band_x, camera_band_left, camera_band_right}) set_band(b, band);
}

void camera_set_state_mode(u32 player) {
  const actor* p = actor_at(player);
  const i32 s = p->state;
  const u32 f = state_word(player_state_flags, s);
  i32 step_x = static_cast<i32>(state_word(player_state_camera_x, s));
  i32 step_y = static_cast<i32>(state_word(player_state_camera_y, s));
  // Both axes get the sum of the two steps: 2 px and 3 px become 5 px each.
  if (player_trail_powerup != 0 && (f & kStateTrailDoubles) != 0) step_x = step_y = wadd(step_x, step_y);
  camera_step_x = step_x, camera_step_y = step_y;
  camera_offset_x = static_cast<i32>(state_word(player_state_camera_param, s));
  camera_offset_y = static_cast<i32>(state_word(player_state_body_offset, s));
  camera_player_state = s;
  camera_player_support = p->support;
  const u32 mode = f >> 28;
  player_camera_mode = mode;
  // The active vertical band changes at once, while camera_band_x is left alone so that
  // camera_follow can switch it once the player has moved far enough.
  const auto look_ahead = [](camera_band vertical) {
    set_band(camera_band_left, kLeftLookAhead);
    set_band(camera_band_right, kRightLookAhead);
    set_band(camera_band_vertical, vertical);
    set_band(camera_band_y, vertical);
  };
  switch (mode) {
    case 0:
      // Leaving the raised view, or any mode that cleared the word, starts settling at 1.
      // camera_follow later raises it to 2, and the wide band returns on the next call.
      if (s == kStateRaisedView)
        camera_settle = 0;
      else if (camera_settle == 0)
        camera_settle = 1;
      look_ahead(camera_settle == 1 ? kVerticalSettling : kVerticalWide);
      break;
    case 1:
      look_ahead(kVerticalWide);
      break;
    case 2:
      camera_settle = 0;
      camera_set_target_lines(rd32(camera_orientation_lines_table + 4 * orientation_index(player)));
      break;
    case 3:
      camera_settle = 0;
      for (const u32 b :
           {camera_band_left, camera_band_right, camera_band_vertical, camera_band_x, camera_band_y})
        set_band(b, kMiddle);
      break;
    case 4:
      camera_settle = 0;
      look_ahead(kVerticalWide);
      break;
    case 5:
      // The bands stay as they were, since camera_follow replaces the targets with the view's
      // middle in this mode.
      camera_settle = 0;
      break;
    default:
      break;
  }
  // Priming the next bands here lets the first switch use this mode's bands instead of those left
  // by the previous one.
  if (camera_bands_immediate != 0) {
    set_band(camera_next_left, band_at(camera_band_left));
    set_band(camera_next_right, band_at(camera_band_right));
    set_band(camera_next_up, band_at(camera_band_vertical));
    set_band(camera_next_down, band_at(camera_band_vertical));
  }
}

void camera_follow() {
  const u32 player = player_actor;
  if (player == 0 || camera_follow_enabled == 0) return;
  camera_previous_x = camera_position_x.get(), camera_previous_y = camera_position_y.get();
  const actor* p = actor_at(player);
  const i32 sx = wadd(wsub(p->x, camera_position_x), camera_offset_x);
  const i32 sy = wsub(wadd(p->y, camera_offset_y), camera_position_y);
  const i32 state = camera_player_state;
  // Zero motion in this state prevents horizontal band switches and keeps the player's speed out
  // of the limit; the target is still worked out from the screen position.
  const i32 dx = state == kStateNoHorizontal ? 0 : wsub(p->x, camera_player_previous_x);
  const i32 dy = wsub(p->y, camera_player_previous_y);
  camera_player_previous_x = p->x, camera_player_previous_y = p->y;
  // Adding the player's own speed lets the camera keep pace; the vertical limit gains its share
  // further down, in the branches that need it.
  i32 xlim = wadd(camera_step_x, abs_wrapped(dx));
  i32 ylim = camera_step_y;
  const u32 mode = player_camera_mode;
  const bool look_modes = mode <= 1;

  // The horizontal band.
  if (look_modes) {
    bool look_left = true, look_right = true;
    if (state != kStateLooksBothWays) {
      const u32 code = player_orientation();
      if (code == kFacingLeft) look_right = false;
      if (code == kFacingRight) look_left = false;
    }
    if (dx < 0) {
      history_push(camera_dx_history, dx);
      // The net covers the last eight nonzero moves, so small back-and-forth steps don't swing the
      // view. From an empty history at 2 px a frame to the left, six frames give -12 px and the
      // seventh, at -14 px, switches.
      if (history_sum(camera_dx_history) < -kSwitchNet)
        set_band(camera_band_x, look_left ? band_at(camera_next_left) : kNoLookLeft);
      set_band(camera_next_left, band_at(camera_band_left));
    } else if (dx > 0) {
      history_push(camera_dx_history, dx);
      if (history_sum(camera_dx_history) > kSwitchNet)
        set_band(camera_band_x, look_right ? band_at(camera_next_right) : kNoLookRight);
      set_band(camera_next_right, band_at(camera_band_right));
    }
  } else if (mode <= 5) {
    const bool mirrored = state == kStateMirroredBands;
    const camera_band bx = band_at(camera_band_x);
    // These modes need no 13 px of net motion: moving outwards past an edge of the active band is
    // enough. The mirrored state takes the opposite side's band.
    if (dx < 0 && sx < bx.low)
      mirrored ? take_next(camera_band_x, camera_next_right, camera_band_right)
               : take_next(camera_band_x, camera_next_left, camera_band_left);
    else if (dx > 0 && sx > bx.high)
      mirrored ? take_next(camera_band_x, camera_next_left, camera_band_left)
               : take_next(camera_band_x, camera_next_right, camera_band_right);
  }

  // The horizontal target.
  if (mode == 4) {
    if (dx < 0 && sx < kViewMiddleX) {
      take_next(camera_band_x, camera_next_left, camera_band_left);
      xlim = wadd(xlim, kOutsideBand), camera_target_x = kViewMiddleX;
    } else if (dx > 0 && sx > kViewMiddleX) {
      take_next(camera_band_x, camera_next_right, camera_band_right);
      xlim = wadd(xlim, kOutsideBand), camera_target_x = kViewMiddleX;
    } else {
      // Moving towards the middle, or standing still, leaves the camera where it is on this axis.
      xlim = 0, camera_target_x = sx;
    }
  } else {
    const camera_band bx = band_at(camera_band_x);
    if (sx < bx.low)
      camera_target_x = bx.low, xlim = wadd(xlim, kOutsideBand);
    else if (sx > bx.high)
      camera_target_x = bx.high, xlim = wadd(xlim, kOutsideBand);
    else
      camera_target_x = sx;
    // Averaging over 32 follows turns jumps in the limit into a gradual change: one frame outside
    // the band adds 4 px / 32 = 0.125 px to the mean.
    history_push(camera_xlimit_history, xlim);
    xlim = history_mean(camera_xlimit_history);
  }

  // The vertical target.
  const auto smooth_y = [&ylim] {
    history_push(camera_ylimit_history, ylim);
    ylim = history_mean(camera_ylimit_history);
  };
  if (camera_player_support == 0 || !look_modes) {
    // Pushing zero empties the two-word history within two follows, so motion from an earlier ride
    // can't trigger the settling test on the next support.
    history_push(camera_dy_history, 0);
    const camera_band by = band_at(camera_band_y);
    if (state == kStateRaisedView) {
      camera_target_y = kRaisedViewLine;
      ylim = wadd(ylim, abs_wrapped(dy));
    } else if (sy < by.low) {
      take_next(camera_band_y, camera_next_up, camera_band_vertical);
      ylim = wadd(ylim, abs_wrapped(dy));
      // The band is read again because the switch may have moved its edge.
      camera_target_y = band_at(camera_band_y).low;
      smooth_y();
    } else if (sy > by.high) {
      take_next(camera_band_y, camera_next_down, camera_band_vertical);
      camera_target_y = band_at(camera_band_y).high;
      ylim = wadd(ylim, abs_wrapped(dy));
      // Mode 4 uses the raw limit on the way down, so the camera gets the player's falling speed
      // at once.
      if (mode != 4) smooth_y();
    } else {
      camera_target_y = sy;
    }
  } else {
    history_push(camera_dy_history, dy);
    const camera_band by = band_at(camera_band_y);
    if (dy < 0 && sy < by.low) {
      set_band(camera_band_y, {kRiderBandTop, band_at(camera_next_up).high});
      set_band(camera_next_up, band_at(camera_band_vertical));
    } else if (dy > 0 && sy > by.high) {
      set_band(camera_band_y, {kRiderBandTop, band_at(camera_next_down).high});
      set_band(camera_next_down, band_at(camera_band_vertical));
    }
    const camera_band now = band_at(camera_band_y);
    const i32 net = history_sum(camera_dy_history);
    // Riding down by more than 3 px over two follows puts the player at the band's low line, near
    // the top of the view, which shows more of what lies below. A support falling 2 px a frame
    // gives 4 px and qualifies; riding up does the reverse.
    if (net > kSettleNet)
      camera_settle = 2, camera_target_y = now.low;
    else if (net < -kSettleNet)
      camera_settle = 2, camera_target_y = now.high;
    else
      camera_target_y = dy < 0 && sy < now.low ? now.low : dy > 0 && sy > now.high ? now.high : sy;
    ylim = wadd(ylim, abs_wrapped(dy));
    smooth_y();
  }
  if (camera_target_y == sy && camera_settle == 1) camera_settle = 2;
  if (mode == 5) {
    camera_target_x = kViewMiddleX, camera_target_y = kViewMiddleY;
    xlim = ylim = kModeFiveLimit;
  }

  // The move, limited, then forced scrolling and the map.
  const auto limited = [](i32 m, i32 lim) { return abs_wrapped(m) > lim ? (m > 0 ? lim : wneg(lim)) : m; };
  const i32 mx = limited(wsub(sx, camera_target_x), xlim), my = limited(wsub(sy, camera_target_y), ylim);
  // A lock of 0 follows the player, 0x7FFFFFFF freezes the axis, and any other value scrolls by
  // that amount per follow whatever the player does.
  const auto scroll = [](guest_word<i32> pos, i32 lock, i32 m) {
    if (lock == 0)
      pos = wadd(pos, m);
    else if (lock != 0x7FFFFFFF)
      pos = wadd(pos, lock);
  };
  scroll(camera_position_x, camera_scroll_lock_x, mx);
  scroll(camera_position_y, camera_scroll_lock_y, my);
  camera_clamp_to_map();
  // Measured after the clamp, so the motion words hold the distance really covered.
  camera_motion_x = wsub(camera_position_x, camera_previous_x);
  camera_motion_y = wsub(camera_position_y, camera_previous_y);
}
