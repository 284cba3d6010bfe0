#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/diag.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sequence.h"
#include "game/actors/staging.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"  // hitbox_rect, frame_box_of
#include "game/collision/player_camera.h"
#include "game/collision/projection.h"
#include "game/flow/flow.h"    // fade_in_suppressed
#include "game/flow/loader.h"  // player_common_set
#include "game/flow/sprite_set.h"
#include "game/movement/movement.h"  // player_halo_powerup
#include "game/platform/ui_strings.h"
#include "game/player/player.h"
#include "game/render/fade.h"
#include "game/render/sprites.h"
#include "graphics/game_words.h"  // camera_position_x/_y
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/recomp.h"

namespace {

constexpr u32 kSparkType = 92;
constexpr u32 kScriptedActions = 40;  // records 6 .. 45
constexpr u32 kFirstScriptedAction = 6;
constexpr u32 kFlashEffect = 0x1D001D00;
constexpr i32 kBeamAnim = 18;
constexpr u32 kBeamBox = 5;
constexpr u32 kPlayerClass = 2, kAttackClass = 5, kHurtingClass = 4;
constexpr i32 kNoLimit = 0x7FFF0000;

actor* rec(u32 a) { return actor_at(a); }
u32 class_of(u32 flags) { return (flags & kActorCollisionClassBits) >> 8; }

u32 player() {
  const u32 p = player_actor;
  if (p == 0) return 0;
  // A record of the pool needs no look at the memory map.
  const u32 pool = actor_pool;
  if (p - pool < kActorPoolBytes && pool != 0) return p;
  return guest_span_ok(p, kActorBytes) ? p : 0;
}

// The kind number of a hit rectangle (low 16 bits of its first word); false when the contact
// names none.
bool box_kind(u32 rect, u32& kind) {
  if (rect == 0 || !guest_span_ok(rect, 4)) return false;
  kind = rd32(rect) & 0xFFFF;
  return true;
}

void draw_flashing(u32 a) {
  actor* r = rec(a);
  r->timer = wsub(r->timer, 1);
  if (r->timer >= 1 && (r->timer & 1) == 0) {
    const i32 kept = r->effect_value;
    r->effect_value = static_cast<i32>(kFlashEffect);
    sprite_draw_actor(a);
    rec(a)->effect_value = kept;
  } else {
    sprite_draw_actor(a);
  }
}

// The scripted camera's scale as the beam's quad takes it (8.8).
i32 beam_scale() {
  const i32 z = camera_zoom;
  return z <= 16 ? 0x100000 : (0x10000000 / (z >> 4)) >> 8;
}
u32 screen_x(i32 u, i32 q) {
  const i32 c = projection_centre_x;
  return static_cast<u32>(wadd(wadd(wsub(wmul(wsub(u, c) >> 8, q), camera_position_x), c), camera_shift_x));
}
u32 screen_y(i32 v, i32 q) {
  const i32 c = projection_centre_y;
  return static_cast<u32>(wadd(wadd(wsub(wmul(wsub(v, c) >> 8, q), camera_position_y), camera_shift_y), c));
}

// a / b truncating, INT_MIN / -1 wrapping to INT_MIN.
i32 wdiv(i32 a, i32 b) { return b == -1 ? wneg(a) : a / b; }

// The flipped sides of a box.
void flip(bool flipped, i32 lo, i32 hi, i32& out_lo, i32& out_hi) {
  out_lo = flipped ? wneg(hi) : lo;
  out_hi = flipped ? wneg(lo) : hi;
}

// The segment against the box (top, bottom, left, right) about the point (ax, ay). A crossing is
// divided only when the ones before it missed, the divisions being the dear part; inline, as the
// walk over a frame's rectangles runs it for each.
[[gnu::always_inline]] inline u32 segment_crosses_box_at(i32 ax, i32 ay, i32 top, i32 bottom, i32 left,
                                                         i32 right, i32 x1, i32 y1, i32 x2, i32 y2) {
  const i32 bx0 = wadd(ax, left), bx1 = wadd(ax, right);
  const i32 by0 = wadd(ay, top), by1 = wadd(ay, bottom);
  if ((x1 < bx0 && x2 < bx0) || (x1 > bx1 && x2 > bx1) || (y1 < by0 && y2 < by0) || (y1 > by1 && y2 > by1))
    return 0;
  const i32 dx = wsub(x2, x1), dy = wsub(y2, y1);
  const auto inside = [](i32 v, i32 lo, i32 hi) { return lo <= v && v < hi; };
  const auto along_x = [&](i32 y) {
    const i32 t = wmul(wsub(y, y1) >> 8, dx >> 8);
    return wadd(x1, static_cast<u32>(dy) >= 0x10000 ? wdiv(t, dy >> 16) : t);
  };
  const auto along_y = [&](i32 x) {
    const i32 u = wmul(wsub(x, x1) >> 8, dy >> 8);
    return wadd(y1, static_cast<u32>(dx) >= 0x10000 ? wdiv(u, dx >> 16) : u);
  };
  return inside(along_x(by0), bx0, bx1) || inside(along_x(by1), bx0, bx1) || inside(along_y(bx0), by0, by1) ||
                 inside(along_y(bx1), by0, by1)
             ? 1
             : 0;
}

}  // namespace

void cutscene_controller_notify(u32 a, u32 code) {
  actor* r = rec(a);
  if (r->local0 != kControllerRole) return;
  if (code != 0) {
    sequence_extra = 0;
    return;
  }
  const u32 set = r->sprite_set;
  const u32 dir = set != 0 && guest_span_ok(set + offsetof(sprite_set, scripts), 4)
                      ? rd32(set + offsetof(sprite_set, scripts))
                      : 0;
  const u32 table = dir != 0 && guest_span_ok(dir, 4) ? rd32(dir) : 0;
  if (table != 0) {
    if (guest_span_ok(table, 4 * kScriptedActions)) {
      for (u32 k = 0; k < kScriptedActions; ++k)
        if (const u32 pc = rd32(table + 4 * k)) wr32(action_table + 32 * (kFirstScriptedAction + k), pc);
    } else {
      actor_line("controller script table 0x%08X lies outside guest memory; actions left", table);
    }
  }
  if (const u32 p = player()) rec(p)->flags2 |= kActor2Transform;
  r = rec(a);
  r->flags2 |= kActor2Transform;
  camera_follow_enabled = 0;
  guest_copy_in(a + offsetof(actor, script_main), guest_host(action_table), sizeof(anim_script_thread));
  r->flags |= kActorFlipX;
  cutscene_controller = a;
  sequence_timer_b_on = 0;
  sequence_timer_a_on = 0;
  sequence_voice_override = 0;
  sequence_timer_b = 0;
  sequence_timer_a = 0;
  sequence_resume_label = 0;
  sequence_hit_label = 0;
  sequence_extra = 0;
  prop_release_a = 1;
  prop_ready_a = 1;
  prop_release_b = 0;
  prop_ready_b = 0;
  sequence_pad_lock = 0;
  camera_mode = 0;
  sequence_last_action = -1;
  sequence_installer = 0;
  fade_in_suppressed = 1;
  camera_zoom_min = 0x10000;
  camera_zoom_max = 0x20000;
  sequence_stream_word_463EB8 = 6;
  if (fade_active == 0) fade_start(1, 0, 0, 0, 0, 0, 0);
}
RECOMP_CDECL(0x42FF10, cutscene_controller_notify);

void cutscene_controller_draw(u32 a) {
  actor* r = rec(a);
  const i32 x = r->x, y = r->y, sx = r->scale_x, sy = r->scale_y;
  camera_apply_projection(a);
  draw_flashing(a);
  r = rec(a);
  r->x = x, r->y = y, r->scale_x = sx, r->scale_y = sy;
  if (beam_on != 0) beam_draw(a, r->local4);
}
RECOMP_CDECL(0x4308D0, cutscene_controller_draw);

void beam_draw(u32 a, i32 angle) {
  g_esp -= 8;
  const u32 out = g_esp;
  const bool found = actor_frame_hot_spot(a, 0, 0, out, out + 4) != 0;
  const i32 dx = found ? guest_read<i32>(out) : 0, dy = found ? guest_read<i32>(out + 4) : 0;
  g_esp += 8;
  if (!found) return;
  actor* r = rec(a);
  const bool flipped = (r->flags & kActorFlipX) != 0;
  const i32 sx = wadd(r->x, dx), sy = wadd(r->y, dy);
  const i32 s = sine_steps(angle);
  i32 c = cosine_steps(angle) >> 8;
  if (c == 0) c = 1;
  const i32 t = (static_cast<i32>(static_cast<u32>(s) << 8) / c) >> 8;
  i32 d = wmul(t, wsub(kBeamFloorY, sy) >> 8);
  if (!flipped) d = wneg(d);
  const i32 hx = wadd(sx, d);
  beam_start_x = sx;
  beam_start_y = sy;
  beam_end_x = wsub(hx, px(3));
  beam_end_y = kBeamFloorY;

  if (const u32 e = actor_spawn(kSparkType, wsub(hx, px(3)), kBeamFloorY, player_common_set)) {
    actor* f = rec(e);
    f->flags |= kActorMoveY;
    f->vy_limit = kNoLimit;
    f->vy = wneg(static_cast<i32>(random_below(0x40000)));
    f->ay = 0x4000;
    f->anim = 27;
    f->local0 = 6;
    f->state = 48;
    f->flags2 |= kActor2Transform;
    actor_place_after(e, a);
  }

  const i32 q = beam_scale();
  const i32 p1x = flipped ? wsub(sx, px(1)) : wadd(sx, px(1));
  r = rec(a);
  const i32 anim = r->anim, frame = r->frame, x = r->x, y = r->y;
  r->anim = kBeamAnim;
  r->frame = 0;
  sprite_draw_actor_warped(a, 0, screen_x(sx, q), screen_y(sy, q), screen_x(p1x, q),
                           screen_y(wadd(sy, px(1)), q), screen_x(hx, q), screen_y(kBeamFloorY, q),
                           screen_x(wsub(hx, px(6)), q), screen_y(kBeamFloorY, q));
  r = rec(a);
  r->anim = anim, r->frame = frame, r->x = x, r->y = y;
}
RECOMP_CDECL(0x42F910, beam_draw);

void cutscene_controller_contact(u32 a, u32 record) {
  if (rd32(record) == 0) return;
  const actor* r = rec(a);
  if (r->local2 != 0) return;
  const u32 partner = r->partner;
  const bool partner_ok = actor_in_pool(partner);
  if (r->local0 != kControllerRole) {
    if (class_of(r->flags) == kHurtingClass && partner_ok && partner == player_actor) player_hurt();
    return;
  }
  u32 k = 0, pk = 0;
  if (!box_kind(r->contact_kind, k)) return;
  if (k == kBeamBox) {
    if (beam_hits_player(0)) player_hurt();
    beam_end_x = 0;
    beam_start_x = 0;
    beam_end_y = 0;
    beam_start_y = 0;
    return;
  }
  if (!partner_ok) return;
  const u32 pc = class_of(rec(partner)->flags);
  if (pc == kPlayerClass) {
    // The partner's kind matters only beside an own kind other than 1.
    const bool matches = k == 1 || (box_kind(r->contact_info, pk) && k == pk);
    if (player_halo_powerup == 0 && matches) {
      if (debug_level >= 2) app_debug_stub();
      player_hurt();
    }
  } else if (pc == kAttackClass) {
    if (r->timer < 1) sequence_stream = sequence_hit_label.get();
  }
}
RECOMP_CDECL(0x430C50, cutscene_controller_contact);

namespace {

#if defined(__SSE2__)
// Whether the segment passes by the rectangle {x0, y0, x1, y1} about `origin` {ax, ay, ax, ay}, as
// segment_crosses_box_at's first test finds: flipped and placed, the box {bx0, by0, bx1, by1} is
// passed by when bx0 > max x, by0 > max y, min x > bx1 or min y > by1 (`extent` holds the
// segment's {min x, min y, max x, max y}), which one four-lane compare answers. Most rectangles
// end here, so the walk spends a few instructions on each.
template <bool FlipX, bool FlipY>
bool passed_by(__m128i rect, __m128i origin, __m128i extent) {
  // A flip swaps a pair's sides and negates them (wrapping, as wneg).
  constexpr int kOrder = _MM_SHUFFLE(FlipY ? 1 : 3, FlipX ? 0 : 2, FlipY ? 3 : 1, FlipX ? 2 : 0);
  const __m128i negate = _mm_setr_epi32(FlipX ? -1 : 0, FlipY ? -1 : 0, FlipX ? -1 : 0, FlipY ? -1 : 0);
  const __m128i sides = _mm_sub_epi32(_mm_xor_si128(_mm_shuffle_epi32(rect, kOrder), negate), negate);
  const __m128i box = _mm_add_epi32(sides, origin);
  const __m128i firsts = _mm_unpacklo_epi64(box, extent);   // bx0 by0 min_x min_y
  const __m128i seconds = _mm_unpackhi_epi64(extent, box);  // max_x max_y bx1 by1
  return _mm_movemask_epi8(_mm_cmpgt_epi32(firsts, seconds)) != 0;
}
#endif

// The beam against the player's hit rectangles from `list` on, flipped as the player is: 1 at the
// first one crossed, 0 at the end mark or where the list leaves guest memory (with a line). The
// flips are template arguments so that the walk, run for every rectangle, holds no test of them.
template <bool FlipX, bool FlipY>
u32 beam_crosses_list(u32 frame, u32 list, i32 ax, i32 ay, i32 x1, i32 y1, i32 x2, i32 y2) {
  // The list is checked in runs of records: the common short list costs one look.
  constexpr u32 kRunRecords = 16;
  constexpr u64 kEnd = u64{1} << 32;
#if defined(__SSE2__)
  const __m128i origin = _mm_setr_epi32(ax, ay, ax, ay);
  const __m128i extent =
      _mm_setr_epi32(x1 < x2 ? x1 : x2, y1 < y2 ? y1 : y2, x1 < x2 ? x2 : x1, y1 < y2 ? y2 : y1);
#endif
  for (u64 at = list;;) {
    if (at - list >= u64{kMaxHitboxes} * sizeof(hitbox_rect)) {
      // Past the most records a list holds: only its end mark may stand here.
      const bool end = at + 4 <= kEnd && guest_span_ok(static_cast<u32>(at), 4) &&
                       rd32(static_cast<u32>(at)) == kHitboxListEnd;
      if (!end)
        actor_line("frame 0x%08X: its hitbox list at 0x%08X holds more than %u boxes", frame, list,
                   kMaxHitboxes);
      return 0;
    }
    u32 records;
    if (at + kRunRecords * sizeof(hitbox_rect) <= kEnd &&
        guest_span_ok(static_cast<u32>(at), kRunRecords * sizeof(hitbox_rect)))
      records = kRunRecords;
    else if (at + sizeof(hitbox_rect) <= kEnd && guest_span_ok(static_cast<u32>(at), sizeof(hitbox_rect)))
      records = 1;
    else {
      // Short of a whole record, only an end mark may stand there.
      const bool end = at + 4 <= kEnd && guest_span_ok(static_cast<u32>(at), 4) &&
                       rd32(static_cast<u32>(at)) == kHitboxListEnd;
      if (!end)
        actor_line("frame 0x%08X: its hitbox list at 0x%08X leaves guest memory before its end", frame, list);
      return 0;
    }
    for (; records != 0; --records, at += sizeof(hitbox_rect)) {
#if defined(__SSE2__)
      const __m128i rect =
          _mm_loadu_si128(reinterpret_cast<const __m128i*>(guest_host(static_cast<u32>(at))));
      if (static_cast<u32>(_mm_cvtsi128_si32(rect)) == kHitboxListEnd) return 0;
      if (passed_by<FlipX, FlipY>(rect, origin, extent)) [[likely]]
        continue;
#endif
      const hitbox_rect h = guest_read<hitbox_rect>(static_cast<u32>(at));
      if (static_cast<u32>(h.x0) == kHitboxListEnd) return 0;
      const i32 left = FlipX ? wneg(h.x1) : h.x0, right = FlipX ? wneg(h.x0) : h.x1;
      const i32 top = FlipY ? wneg(h.y1) : h.y0, bottom = FlipY ? wneg(h.y0) : h.y1;
      if (segment_crosses_box_at(ax, ay, top, bottom, left, right, x1, y1, x2, y2) == 1) return 1;
    }
  }
}

}  // namespace

u32 beam_hits_player(u32) {
  const u32 p = player();
  if (p == 0) return 0;
  const u32 f = actor_current_frame(p);
  if (f == 0 || !guest_span_ok(f, sizeof(frame_box))) return 0;
  const frame_box box = frame_box_of(f);
  const actor* r = rec(p);
  const i32 px0 = r->x, py0 = r->y;
  const bool fx = (r->flags & kActorFlipX) != 0, fy = (r->flags & kActorFlipY) != 0;
  const i32 x1 = beam_start_x, y1 = beam_start_y, x2 = beam_end_x, y2 = beam_end_y;
  i32 left, right;
  flip(fx, box.x0, box.x1, left, right);
  if (segment_crosses_box_at(px0, py0, box.y0, box.y1, left, right, x1, y1, x2, y2) == 0) return 0;
  const u32 list = box.hitboxes;
  if (fx)
    return fy ? beam_crosses_list<true, true>(f, list, px0, py0, x1, y1, x2, y2)
              : beam_crosses_list<true, false>(f, list, px0, py0, x1, y1, x2, y2);
  return fy ? beam_crosses_list<false, true>(f, list, px0, py0, x1, y1, x2, y2)
            : beam_crosses_list<false, false>(f, list, px0, py0, x1, y1, x2, y2);
}

u32 segment_crosses_actor_box(u32 a, i32 top, i32 bottom, i32 left, i32 right, i32 x1, i32 y1, i32 x2,
                              i32 y2) {
  const actor* r = rec(a);
  return segment_crosses_box_at(r->x, r->y, top, bottom, left, right, x1, y1, x2, y2);
}

// Entries inside the notify and the beam resume them with the guest registers as they stand,
// which no routine here keeps: they stop.
namespace {
template <u32 VA>
void staging_inner_entry() {
  hle_fatal("entry 0x%08X inside a cut-scene routine is not available", VA);
}
#define STAGING_INNER(va, fn) \
  { va, &staging_inner_entry<va>, fn }
const recomp_registrar g_cutscene_inner[] = {STAGING_INNER(0x430048, "cutscene_controller_notify"),
                                             STAGING_INNER(0x430059, "cutscene_controller_notify"),
                                             STAGING_INNER(0x42FB00, "beam_draw"),
                                             STAGING_INNER(0x42FB02, "beam_draw"),
                                             STAGING_INNER(0x42FC5F, "beam_draw"),
                                             STAGING_INNER(0x42FC64, "beam_draw"),
                                             STAGING_INNER(0x42FC66, "beam_draw"),
                                             STAGING_INNER(0x42FC68, "beam_draw"),
                                             STAGING_INNER(0x42FD69, "beam_draw")};
#undef STAGING_INNER
}  // namespace
