/*
 * Frames up to three targets by choosing a zoom, a projection centre and a shift. camera_mode_step
 * picks the targets and camera_script_follow measures them at natural size, derives a smoothed
 * zoom from their spread, measures again and places the camera. The resulting centre is averaged
 * and stored, and the next follow projects about it, so results depend on earlier frames.
 * camera_script_reset puts the centre and zoom back to their starting values.
 */
#include "game/collision/script_camera.h"

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/collision/fixed.h"
#include "game/collision/projection.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"

namespace {

constexpr i32 kOne = 0x10000;
constexpr i32 kViewW = px(320), kViewH = px(240), kHalfW = px(160), kHalfH = px(120);
constexpr i32 kFitW = 192, kFitH = 112;  // the box the targets' spread is fitted into (px)
// A 64 px margin on both sides leaves the fit box: 320 - 128 = 192 and 240 - 128 = 112. The far
// anchors are the view size less one margin.
constexpr i32 kMargin = px(64), kRightAnchor = px(256), kBottomAnchor = px(176);
// The arena: projection limits, registration anchors, the final clamp and the reset centre.
constexpr i32 kArenaLeft = px(288), kArenaRight = px(1344), kArenaTop = px(160), kArenaBottom = px(640);
constexpr i32 kAnchorX1 = px(352), kAnchorX2 = px(1280), kShownX2 = px(800);
constexpr i32 kAnchorY = px(576), kRampY = px(256), kRampFromY = px(160);
constexpr i32 kRampFactorX = 0x8000, kRampFactorY = 0x5000;
constexpr i32 kClampX0 = px(256), kClampX1 = px(576), kClampY0 = px(256), kClampY1 = px(384);
constexpr i32 kResetX = px(816), kResetY = px(400);

struct point {
  i32 x, y;
};

i32 wdiv(i32 a, i32 b) { return b == -1 ? wneg(a) : a / b; }

// The actor's projected position; the actor is left as it was.
point measure(u32 a) {
  actor* r = actor_at(a);
  const actor saved = *r;
  camera_project_actor(a);
  const point p{r->x, r->y};
  // These are the six fields that camera_project_actor writes; a field added there must be
  // restored here too, or measuring would alter the actor.
  r->x = saved.x, r->y = saved.y, r->scale_x = saved.scale_x, r->scale_y = saved.scale_y;
  r->drawn_x = saved.drawn_x, r->drawn_y = saved.drawn_y;
  return p;
}
// A missing b takes a's position and a missing c the midpoint of the two, so neither widens the
// spread. With a alone, all three points coincide.
void measure_all(u32 a, u32 b, u32 c, point& pa, point& pb, point& pc) {
  pa = measure(a);
  pb = b != 0 ? measure(b) : pa;
  pc = c != 0 ? measure(c) : point{wadd(pa.x, pb.x) >> 1, wadd(pa.y, pb.y) >> 1};
}

// Codes name the order from low to high: 1 abc, 2 acb, 3 bac, 4 bca, 5 cab, 6 cba. Ties resolve
// differently from y_code: three equal values give 2 here and 1 there.
u32 x_code(i32 a, i32 b, i32 c) {
  if (a < b && b < c) return 1;
  if ((a < b && a <= c && c <= b) || (a == b && b == c)) return 2;
  if (b <= a && a <= c && b < c) return 3;
  if (b <= c && c < a) return 4;
  if (c < a && a <= b) return 5;
  if (c < b && b < a) return 6;
  return 0;
}
u32 y_code(i32 a, i32 b, i32 c) {
  if (a <= b && b <= c) return 1;
  if (a <= c && c <= b) return 2;
  if (b <= a && a <= c) return 3;
  if (b <= c && c <= a) return 4;
  if (c <= a && a <= b) return 5;
  if (c <= b && b <= a) return 6;
  return 0;
}
// The lowest and highest of the three by an ordering code.
void ends(u32 code, i32 a, i32 b, i32 c, i32& lo, i32& hi) {
  switch (code) {
    case 1:
      lo = a, hi = c;
      return;
    case 2:
      lo = a, hi = b;
      return;
    case 3:
      lo = b, hi = c;
      return;
    case 4:
      lo = b, hi = a;
      return;
    case 5:
      lo = c, hi = b;
      return;
    case 6:
      lo = c, hi = a;
      return;
    default:
      lo = hi = a;
      return;
  }
}

// Pushes v as the newest of 16 and answers the average.
i32 push_average(const guest_array<i32, 16>& h, i32 v) {
  // The oldest entry falls out as the others move down one place. When a steady 1.0 changes to a
  // steady 2.0, the average rises by 1/16 per call and arrives after 16.
  i32 sum = 0;
  for (u32 i = 0; i < 15; ++i) {
    const i32 w = h.get(i + 1);
    h.set(i, w);
    sum = wadd(sum, w);
  }
  h.set(15, v);
  return wadd(sum, v) >> 4;
}

// Keeps A in view with a margin, on one axis.
i32 anchor(u32 code, i32 a, i32 b, i32 c, i32 spread, i32 far_anchor) {
  switch (code) {
    case 1:
    case 2:
      return wsub(a, kMargin);
    case 4:
    case 6:
      return wsub(a, far_anchor);
    case 3:
      // A lies between b and c here. If it is within the spread of b, b goes on the near margin
      // and A still fits: with b at 100 px and A at 250, the camera stands at 36 and A shows at
      // 214. Otherwise A itself goes on the far anchor.
      return wsub(c, b) <= spread || wsub(a, b) <= spread ? wsub(b, kMargin) : wsub(a, far_anchor);
    case 5:
      return wsub(b, c) > spread && wsub(a, c) > spread ? wsub(a, far_anchor) : wsub(c, kMargin);
    default:
      return a;
  }
}

// The third case of the shift: linear between the two anchors.
i32 ramp_quotient(i32 cam, i32 p_low, i32 p_high, i32 view) {
  const i32 d = wsub(cam, p_low);
  // The span is cut to whole pixels, so dividing the 16.16 distance by it gives a 16.16 fraction:
  // 0 at the low anchor, 1.0 where the high anchor meets the view's far edge.
  const i32 n = wsub(wsub(p_high, p_low), view) >> 16;
  return n != 0 ? wdiv(d, n) : d;
}

i32 clamp(i32 v, i32 lo, i32 hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// The shift pins a visible anchor to a fixed place, the first at 352 px and the second at 800.
// Between them the shifted camera runs from 352 to 480 px, which meets both cases without a jump,
// as 480 + 320 = 800.
i32 script_shift_x(i32 cam_x, i32 cx, i32 g) {
  const i32 p1 = project_coordinate(kAnchorX1, cx, g), p2 = project_coordinate(kAnchorX2, cx, g);
  if (cam_x <= p1 && p1 < wadd(cam_x, kViewW)) return wsub(kAnchorX1, p1);
  if (cam_x <= p2 && p2 < wadd(cam_x, kViewW)) return wsub(kShownX2, p2);
  return wsub(wadd(wmul(ramp_quotient(cam_x, p1, p2, kViewW) >> 8, kRampFactorX), kAnchorX1), cam_x);
}

i32 script_shift_y(i32 cam_y, i32 cy, i32 g) {
  const i32 p3 = project_coordinate(kRampFromY, cy, g), p4 = project_coordinate(kAnchorY, cy, g);
  if (cam_y <= p4 && p4 < wadd(cam_y, kViewH)) return wsub(kAnchorY, p4);
  // The ramp adds up to 80 px to 256, ending at 336, where the bottom anchor at 576 touches the
  // lower edge of the view.
  return wsub(wadd(wmul(ramp_quotient(cam_y, p3, p4, kViewH) >> 8, kRampFactorY), kRampY), cam_y);
}

void camera_centre_x(i32 a, i32 b, i32 c, u32 code) {
  if (code < 1 || code > 6) return;
  i32 lo, hi;
  ends(code, a, b, c, lo, hi);
  // Equals the middle of lo and hi less half the view: ends at 100 and 300 px give 100 - 60 = 40,
  // which centres the view on 200.
  camera_position_x = wsub(lo, wadd(wsub(lo, hi), kViewW) >> 1);
}

void camera_centre_y(i32 a, i32 b, i32 c, u32 code) {
  if (code < 1 || code > 6) return;
  i32 lo, hi;
  ends(code, a, b, c, lo, hi);
  camera_position_y = wsub(lo, wadd(wsub(lo, hi), kViewH) >> 1);
}

void camera_script_follow(u32 a, u32 b, u32 c) {
  // The spread has to be measured at zoom 1.0, otherwise the last frame's zoom would feed back
  // into the new one.
  camera_zoom = kOne;
  point pa, pb, pc;
  measure_all(a, b, c, pa, pb, pc);
  const u32 xc = x_code(pa.x, pb.x, pc.x), yc = y_code(pa.y, pb.y, pc.y);
  i32 lo, hi;
  ends(xc, pa.x, pb.x, pc.x, lo, hi);
  // A 16.16 spread over a plain pixel count stays 16.16: 384 px / 192 gives zoom 2.0.
  const i32 zx = wsub(hi, lo) / kFitW;
  ends(yc, pa.y, pb.y, pc.y, lo, hi);
  const i32 zy = wsub(hi, lo) / kFitH;
  u32 dominant = zy < zx ? 1 : 2;
  i32 raw = zy < zx ? zx : zy;
  // Below 1.0 the targets already fit the box on both axes, so neither one dominates.
  if (raw < kOne) dominant = 0;
  if (raw > camera_zoom_max)
    raw = camera_zoom_max;
  else if (raw < camera_zoom_min)
    raw = camera_zoom_min;
  camera_zoom = push_average(zoom_history, raw);

  // Positions must match the smoothed zoom before the camera is placed, while the ordering codes
  // from the first measurement are kept.
  measure_all(a, b, c, pa, pb, pc);
  const i32 zoom = camera_zoom, zmin = camera_zoom_min;
  // At the minimum zoom both axes are simply centred, unless minimum and maximum are equal and the
  // zoom is therefore fixed.
  const bool follow_dominant = zmin < zoom || zmin == camera_zoom_max;
  const bool anchor_x = follow_dominant && dominant == 1, anchor_y = follow_dominant && dominant == 2;
  if (anchor_x)
    camera_position_x = anchor(xc, pa.x, pb.x, pc.x, px(kFitW), kRightAnchor);
  else
    camera_centre_x(pa.x, pb.x, pc.x, xc);
  if (anchor_y)
    camera_position_y = anchor(yc, pa.y, pb.y, pc.y, px(kFitH), kBottomAnchor);
  else
    camera_centre_y(pa.y, pb.y, pc.y, yc);

  // t is the reciprocal with 16 fraction bits, used for unprojecting, and g the same with 8. The
  // guard avoids dividing by zero for a zoom below 16.
  const i32 t = zoom <= 16 ? 0x10000000 : 0x10000000 / (zoom >> 4);
  const i32 g = zoom <= 16 ? 0x100000 : t >> 8;
  const i32 mode = camera_mode;
  {
    const i32 ocx = projection_centre_x, ocy = projection_centre_y;
    const i32 left = project_coordinate(kArenaLeft, ocx, g), right = project_coordinate(kArenaRight, ocx, g);
    const i32 top = project_coordinate(kArenaTop, ocy, g), bottom = project_coordinate(kArenaBottom, ocy, g);
    // The arena edges are projected about the old centre because the camera position is still in
    // that projected space. The right limit is applied after the left one and wins if both apply;
    // vertically the top wins.
    if (camera_position_x < left || mode == kCameraModePinLeft) camera_position_x = left;
    if (camera_position_x > wsub(right, kViewW) || mode == kCameraModePinRight)
      camera_position_x = wsub(right, kViewW);
    if (camera_position_y < top)
      camera_position_y = top;
    else if (camera_position_y > wsub(bottom, kViewH))
      camera_position_y = wsub(bottom, kViewH);
  }
  // The world point under the middle of the view becomes the new centre, averaged over 16 follows
  // to soften its motion.
  const i32 ncx = camera_unproject_x(wadd(camera_position_x, kHalfW), t);
  const i32 ncy = camera_unproject_y(wadd(camera_position_y, kHalfH), t);
  projection_centre_x = push_average(centre_history_x, ncx);
  projection_centre_y = push_average(centre_history_y, ncy);
  const i32 cx = projection_centre_x, cy = projection_centre_y;
  i32 cam_x = wsub(cx, kHalfW), cam_y = wsub(cy, kHalfH);

  const i32 shift_x = script_shift_x(cam_x, cx, g), shift_y = script_shift_y(cam_y, cy, g);
  camera_shift_x = shift_x, camera_shift_y = shift_y;

  // Clamping comes after the shift, since these limits apply to the final position.
  cam_x = clamp(wadd(cam_x, shift_x), kClampX0, kClampX1);
  cam_y = clamp(wadd(cam_y, shift_y), kClampY0, kClampY1);
  camera_position_x = cam_x, camera_position_y = cam_y;
  script_view_left = cam_x, script_view_right = wadd(cam_x, kViewW);
  script_view_top = cam_y, script_view_bottom = wadd(cam_y, kViewH);
}

void camera_mode_step() {
  const i32 mode = camera_mode;
  const u32 player = player_actor;
  u32 a = player, b = camera_target_b, c = camera_target_c;
  switch (mode) {
    case kCameraModePlayer:
    case kCameraModePinLeft:
    case kCameraModePinRight:
      // Clearing b and c makes the follow treat the player as the sole target.
      b = c = 0;
      break;
    case kCameraModeTargetB:
      a = camera_target_b, b = c = 0;
      break;
    case kCameraModeChosen:
      a = camera_target_chosen, b = c = 0;
      break;
    default:
      break;
  }
  // Without a first target (no player, no controller) there is nothing to follow.
  if (a == 0) return;
  camera_script_follow(a, b, c);
}
RECOMP_CDECL(routine_address::camera_mode_step, camera_mode_step);

// The centre returns to the middle of the arena: (288 + 1344) / 2 = 816 and (160 + 640) / 2 = 400.
void camera_script_reset() {
  projection_centre_x = kResetX, projection_centre_y = kResetY;
  camera_zoom = kOne;
  for (u32 i = 0; i < 8; ++i) zoom_history.set(i, kOne);
}
RECOMP_CDECL(routine_address::camera_script_reset, camera_script_reset);
