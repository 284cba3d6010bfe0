/*
 * Turns an actor's animation and frame numbers into the address of a frame record in guest memory,
 * and finds hot spots from that record. The four frame entries share one lookup and differ in the
 * numbers they pass, the debug formats they name and what a zero end slot means. The hot spot
 * routine starts from the current frame and checks each table's span before reading it; a failed
 * lookup answers 0. Drawing with other numbers works by overwriting the actor's own fields for the
 * length of the call.
 */
#include "game/actors/frames.h"

#include "game/actors/actor.h"
#include "game/platform/ui_strings.h"
#include "game/render/sprites.h"

namespace {

// What a lookup does when the requested slot holds the zero word; a non-zero slot never reaches
// this choice.
enum class end_slot { first_frame, none, wrap };

struct bad_formats {
  u32 anim, frame;
};
constexpr bad_formats kCurrentFormats{frame_bad_anim_format, frame_bad_frame_format};
constexpr bad_formats kSavedFormats{saved_frame_bad_anim_format, saved_frame_bad_frame_format};

// True when words [0, n] of the table are inside guest memory and none of words 0 .. n - 1
// is 0 (the zero word ends the table; word n itself may be it).
[[gnu::always_inline]] inline bool before_end(u32 table, u32 n, bool last_may_end) {
  // Counting in 64 bits keeps n + 1 from wrapping to 0 for the largest n. The whole range is
  // checked first, so the reads below need no check of their own.
  if (!guest_items_ok(table, u64{n} + 1, 4)) return false;
  for (u32 i = 0; i < n; ++i)
    if (rd32(table + 4 * i) == 0) return false;
  return last_may_end || rd32(table + 4 * n) != 0;
}

// The debug line for a number the tables refuse, and no frame: out of line and cold, so that the
// lookup's common path stays short.
[[gnu::noinline, gnu::cold]] u32 refused(u32 format, const actor* r) {
  app_debug_printf(format, {static_cast<u32>(r->type)});
  return 0;
}

// Inlined into each entry below, which fixes its formats and end rule.
[[gnu::always_inline]] inline u32 frame_lookup(u32 actor_addr, i32 a, i32 f, const bad_formats& formats,
                                               end_slot rule) {
  const actor* r = actor_at(actor_addr);
  // Negative numbers must stop here, because later steps cast both to unsigned, where -1 would
  // become a huge index. No debug line is printed for them.
  if (r->sprite_set == 0 || f < 0 || a < 0) return 0;
  if (!guest_span_ok(r->sprite_set, sizeof(sprite_set))) return 0;
  const sprite_set* set = guest_rec<sprite_set>(r->sprite_set);
  if (set->has_table != 0) {
    if (a >= static_cast<i32>(set->reserved)) return refused(formats.anim, r);
    const u32 count_at = set->table + 4 * static_cast<u32>(a);
    // A frame equal to the count passes: with a count of 4 and slots 0 to 3 filled, frame 4 names
    // the zero word behind them, which the end rule then handles.
    if (!guest_span_ok(count_at, 4) || f > guest_read<i32>(count_at)) return refused(formats.frame, r);
  }
  // Numbers the counts let through, or that no count checks, still stop at the zero words
  // that end the animation table and the slot arrays.
  const u32 animations = set->animations;
  if (!before_end(animations, static_cast<u32>(a), false)) return refused(formats.anim, r);
  const u32 slots = rd32(animations + 4 * static_cast<u32>(a));
  if (!before_end(slots, static_cast<u32>(f), true)) return refused(formats.frame, r);
  const u32 slot = rd32(slots + 4 * static_cast<u32>(f));
  // A non-zero slot that names no readable record gives 0 quietly and does not fall back to the
  // first frame.
  if (slot != 0) return frame_record_ok(slot) ? slot : 0;
  switch (rule) {
    case end_slot::none:
      return 0;
    case end_slot::wrap:
      actor_at(actor_addr)->frame = 0;
      break;
    case end_slot::first_frame:
      break;
  }
  // Slot 0 was covered by the check above. In an empty animation it is itself the zero word, so
  // the answer is 0.
  const u32 first = rd32(slots);
  return frame_record_ok(first) ? first : 0;
}

}  // namespace

u32 actor_current_frame(u32 a) {
  return frame_lookup(a, actor_at(a)->anim, actor_at(a)->frame, kCurrentFormats, end_slot::first_frame);
}

u32 actor_current_frame_or_null(u32 a) {
  return frame_lookup(a, actor_at(a)->anim, actor_at(a)->frame, kCurrentFormats, end_slot::none);
}

u32 actor_current_frame_wrapped(u32 a) {
  return frame_lookup(a, actor_at(a)->anim, actor_at(a)->frame, kCurrentFormats, end_slot::wrap);
}

u32 actor_saved_frame(u32 a) {
  const actor* r = actor_at(a);
  return frame_lookup(a, r->snapshot[kSnapshotAnim], r->snapshot[kSnapshotFrame], kSavedFormats,
                      end_slot::first_frame);
}

i32 sine_steps(i32 k) {
  // Masking folds any k into one turn, negatives included: -1 becomes 255.
  const u32 step = static_cast<u32>(k) & 255;
  const u32 r = step & 63;
  switch (step >> 6) {
    case 0:
      return guest_read<i32>(sine_quarter_wave + 4 * r);
    case 1:
      // The second quarter reads the table backwards: k = 100 gives r = 36 and entry 28. At r = 0
      // it needs entry 64, hence the 65th value.
      return guest_read<i32>(sine_quarter_wave + 4 * (64 - r));
    case 2:
      return static_cast<i32>(0u - guest_read<u32>(sine_quarter_wave + 4 * r));
    default:
      return static_cast<i32>(0u - guest_read<u32>(sine_quarter_wave + 4 * (64 - r)));
  }
}

u32 actor_frame_hot_spot(u32 a, u32 m, u32 n, u32 out_x, u32 out_y) {
  const u32 frame = actor_current_frame(a);
  if (frame == 0 || !guest_span_ok(frame + kFrameHotSpots, 4)) return 0;
  const u32 table = rd32(frame + kFrameHotSpots);
  if (table == 0 || !guest_span_ok(table, 8)) return 0;
  const i32 highest = guest_read<i32>(table);
  // The highest set number is inclusive, while the count of points below is exclusive. Negative
  // values are refused before the unsigned comparison.
  if (highest < 0 || m > static_cast<u32>(highest)) return 0;
  const u32 sets = rd32(table + 4);
  if (!guest_span_ok(sets + 4 * m, 4)) return 0;
  const u32 set = rd32(sets + 4 * m);
  if (set == 0 || !guest_span_ok(set, 4)) return 0;
  const i32 count = guest_read<i32>(set);
  if (count <= 0 || n >= static_cast<u32>(count) || !guest_span_ok(set + 4 + 8 * n, 8)) return 0;

  const actor* r = actor_at(a);
  // Wrapping 32-bit arithmetic throughout, as the game's.
  u32 vx = rd32(set + 4 + 8 * n), vy = rd32(set + 8 + 8 * n);
  // Flips come before scaling and turning, so the angle acts on the mirrored point.
  if ((r->flags & kActorFlipX) != 0) vx = 0u - vx;
  if ((r->flags & kActorFlipY) != 0) vy = 0u - vy;
  // The fraction is dropped before multiplying, so the product is 16.16 again: 0x50000 at scale
  // 0x8000 gives 5 * 0x8000 = 0x28000, or 2.5 pixels.
  if (r->scale_x != 0x10000) vx = static_cast<u32>(r->scale_x) * static_cast<u32>(static_cast<i32>(vx) >> 16);
  if (r->scale_y != 0x10000) vy = static_cast<u32>(r->scale_y) * static_cast<u32>(static_cast<i32>(vy) >> 16);
  if (r->angle != 0) {
    const i32 k = r->angle >> 16;
    const u32 s = static_cast<u32>(sine_steps(k)), c = static_cast<u32>(cosine_steps(k));
    const u32 px = static_cast<u32>(static_cast<i32>(vx) >> 16),
              py = static_cast<u32>(static_cast<i32>(vy) >> 16);
    vx = c * px - s * py;
    vy = s * px + c * py;
  }
  // The result is an offset; the actor's own x and y are not added.
  wr32(out_x, vx);
  wr32(out_y, vy);
  return 1;
}

void actor_draw_frame_at(u32 a, i32 anim, i32 frame, i32 x, i32 y) {
  actor* r = actor_at(a);
  const i32 saved_anim = r->anim, saved_frame = r->frame, saved_x = r->x, saved_y = r->y;
  // The draw call gets only the actor's address, so the borrowed values must sit in the record
  // while it runs.
  r->anim = anim, r->frame = frame, r->x = x, r->y = y;
  sprite_draw_actor(a);
  r = actor_at(a);
  r->x = saved_x, r->y = saved_y, r->frame = saved_frame, r->anim = saved_anim;
}
