/*
 * Runs both effects from the draw callback: a start routine walks the tree, clears each member's
 * update and contact, sets its counters and installs a draw entry, and after that each draw both
 * paints the actor and moves its effect on. The counters sit in raw words of the actor record, and
 * burning and shock use overlapping offsets, so an actor can be in only one of them at a time.
 * Burning ends when its colour window meets the ramp's end mark, shock when its frame count runs
 * out.
 */
#include "game/objects/burning.h"

#include "game/actors/actor.h"
#include "game/actors/attachment.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/collision/collision.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"
#include "game/flow/loader.h"  // player_common_set
#include "game/flow/sprite_set.h"
#include "game/objects/diag.h"
#include "game/objects/effects.h"
#include "game/objects/pending.h"
#include "game/objects/shots.h"
#include "game/objects/static_noise.h"
#include "game/objects/tree_walk.h"
#include "game/render/sprites.h"
#include "game/render/vram_cache.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"

namespace {

i32 field(const actor* r, u32 offset) { return guest_read<i32>(guest_addr(r) + offset); }
void set_field(actor* r, u32 offset, i32 v) { guest_write<i32>(guest_addr(r) + offset, v); }

// The current frame's box with the actor's flips; a frameless actor has a zero box.
struct flipped_box {
  i32 left = 0, top = 0, right = 0, bottom = 0;
};
flipped_box current_box(u32 a) {
  flipped_box b;
  const u32 frame = actor_current_frame(a);
  if (frame == 0) return b;
  const frame_box f = frame_box_of(frame);
  const u32 flags = actor_at(a)->flags;
  // A flip negates the edges and swaps them, so left stays the smaller: x0 = -4 and x1 = 10 become
  // -10 and 4.
  b.left = (flags & kActorFlipX) != 0 ? wneg(f.x1) : f.x0;
  b.right = (flags & kActorFlipX) != 0 ? wneg(f.x0) : f.x1;
  b.top = (flags & kActorFlipY) != 0 ? wneg(f.y1) : f.y0;
  b.bottom = (flags & kActorFlipY) != 0 ? wneg(f.y0) : f.y1;
  return b;
}
// Both edges belong to the box, hence the added 1: edges -4 and 11 give 16 >> 1 = 8.
i32 half_extent(i32 lo, i32 hi) { return wadd(wsub(hi, lo), 1) >> 1; }

void burn_spark(u32 a) {
  const actor* r = actor_at(a);
  using f = burn_fields;
  const i32 r1 = static_cast<i32>(random_bit() & 15);
  const i32 r2 = static_cast<i32>(random_bit() & 15);
  // Adding 7 pixels and taking away 0 to 15 puts the spark from 8 pixels before to 7 pixels after
  // the centre on each axis.
  const i32 y = wsub(wadd(wadd(r->y, field(r, f::centre_y)), px(7)), px(r1));
  const i32 x = wsub(wadd(wadd(r->x, field(r, f::centre_x)), px(7)), px(r2));
  const u32 s = actor_spawn(kEffectType, x, y, player_common_set);
  if (s == 0) return;
  actor* e = actor_at(s);
  e->flags |= kActorMoveX | kActorMoveY;
  e->vx_limit = kEffectNoLimit;
  e->vy_limit = kEffectNoLimit;
  // The sideways speed comes in steps of half a pixel: a draw of 0 gives -3.5, 7 gives 0 and 15
  // gives 4.0.
  e->vx = wsub(static_cast<i32>((random_bit() & 15) << 15), 0x38000);
  e->vy = wneg(static_cast<i32>(random_below(0x40000)));
  e->ay = 0x4000;
  e->anim = 27;
  set_field(e, effect_fields::frames_per_step, 6);
  e->state = kEffectAnimateOnce;
  // The spark takes over the victim's transform flag so that both are treated alike when drawn.
  if ((actor_at(a)->flags2 & kActor2Transform) != 0) e->flags2 |= kActor2Transform;
  actor_place_after(s, a);
}

// The first piece of a frame, 0 when it has none.
u32 first_piece(u32 frame) {
  const u32 at = frame + offsetof(sprite_frame, pieces);
  if (!guest_span_ok(at, 4)) return 0;
  const u32 list = rd32(at);
  if (list == 0 || !guest_span_ok(list, 4)) return 0;
  const u32 piece = rd32(list);
  return piece != 0 && guest_span_ok(piece, sizeof(sprite_piece_drawn)) ? piece : 0;
}

// The ramp of a burn mode; a mode past the table or a ramp outside guest memory is fatal.
u32 burn_ramp(u32 mode) {
  if (mode >= burn_ramp_table.size()) hle_fatal("burn_draw_ramp: burn mode %u has no ramp", mode);
  return burn_ramp_table.get(mode);
}

// The first colour of the window and its usable length; the window and the colour just past
// it must be in guest memory.
u32 ramp_window(u32 ramp, i32 step, u32 length) {
  // Skips the 4-byte header and then two bytes per step, so step 10 starts at ramp + 24. One
  // colour more than the window is checked because ramp_used_up reads that far.
  const u32 start = ramp + 4 + 2 * static_cast<u32>(step);
  if (!guest_items_ok(start, u64{length} + 1, 2))
    hle_fatal("burn_draw_ramp: the ramp at 0x%08X leaves guest memory at step %d", ramp, step);
  return start;
}

// The ramp is used up once its end lies in the window or just past it.
bool ramp_used_up(u32 window, u32 length) {
  // The bound is inclusive on purpose: the mark is noticed one colour early, so it never gets into
  // a palette.
  for (u32 i = 0; i <= length; ++i)
    if (rd16(window + 2 * i) == kBurnRampEnd) return true;
  return false;
}

// The colours of the first piece's palette (0 when it has none) and whether it has 256.
struct piece_palette {
  u32 colours = 0;
  bool wide = false;
};
piece_palette palette_of(u32 piece) {
  piece_palette p;
  const u32 handle = guest_read<sprite_piece_drawn>(piece).palette;
  if (handle == 0 || !guest_span_ok(handle - kPalettePoolByte, kPalettePoolByte)) return p;
  // A byte just ahead of the colours tells the size: non-zero means 256 colours in 512 bytes, zero
  // means 16 in 32.
  const bool wide = rd8(handle - kPalettePoolByte) != 0;
  if (!guest_span_ok(handle, wide ? 512 : 32)) return p;
  p.colours = handle;
  p.wide = wide;
  return p;
}

// Builds the override of the drawn frame into the actor's colour-table word.
void build_override(u32 a, const piece_palette& pal, u32 window, u32 length) {
  actor* r = actor_at(a);
  if (pal.colours == 0) {
    r->colour_table = 0;
    return;
  }
  if (pal.wide) {
    // This table is shared by all burning actors with 256 colours, so it holds good only until the
    // next one builds its own. That is why it is rebuilt right before each draw.
    const u32 shared = burn_shared_override.addr;
    wr32(shared - 4, kOverride256Header);
    r->colour_table = shared;
    // Each of the eight blocks of 32 starts with the window and keeps its own colours after it: at
    // length 10, entries 0 to 9, 32 to 41 and so on burn. Entry 0 is then set back to zero.
    for (u32 block = 0; block < 256; block += kBurnWindowMax)
      for (u32 j = 0; j < kBurnWindowMax; ++j)
        burn_shared_override.set(block + j,
                                 j < length ? rd16(window + 2 * j) : rd16(pal.colours + 2 * (block + j)));
    burn_shared_override.set(0, 0);
    return;
  }
  const u32 own = a + kOwnOverrideColours;
  wr32(a + kOwnOverrideHeader, kOverride16Header);
  r->colour_table = own;
  wr16(own, 0);
  // Entry 0 stays zero and the window is shifted by one: at length 10, entries 1 to 9 take window
  // colours 0 to 8 and the rest keep the palette's.
  for (u32 j = 1; j < 16; ++j)
    wr16(own + 2 * j, j < length ? rd16(window + 2 * (j - 1)) : rd16(pal.colours + 2 * j));
}

void draw_transformed(u32 a) {
  actor* r = actor_at(a);
  if ((r->flags2 & kActor2Transform) == 0) {
    sprite_draw_actor(a);
    return;
  }
  // The projection writes into the record, so position and scale are put back after the draw;
  // otherwise each frame would project the result of the last.
  const i32 x = r->x, y = r->y, sx = r->scale_x, sy = r->scale_y;
  camera_apply_projection(a);
  sprite_draw_actor(a);
  r->x = x, r->y = y, r->scale_x = sx, r->scale_y = sy;
}

}  // namespace

void burn_tree_start(u32 root, u32 direction) {
  object_tree_walk(root, "burn_tree_start", [direction](u32 a) {
    // Sparks and the box centre are worked out from the member's own x and y, so these must no
    // longer be relative to a parent.
    attachment_to_absolute(a);
    actor* r = actor_at(a);
    using f = burn_fields;
    r->update = 0;
    r->contact = 0;
    set_field(r, f::direction, static_cast<i32>(direction));
    set_field(r, f::step, 0);
    r->draw = kBurnDrawEntry;
    set_field(r, f::window, 0);
    const flipped_box b = current_box(a);
    const i32 hw = half_extent(b.left, b.right), hh = half_extent(b.top, b.bottom);
    set_field(r, f::centre_x, wadd(b.left, hw));
    set_field(r, f::centre_y, wadd(b.top, hh));
    set_field(r, f::half_width, hw);
    set_field(r, f::half_height, hh);
    collision_unregister(a);
  });
}
RECOMP_CDECL(0x4322B0, burn_tree_start);

// Draws one frame of burning and returns 1 once the ramp is used up, otherwise 0. The window grows
// by a colour per call up to 32 while its start slides by one. With a ramp of 100 colours, call 69
// has step 68 and length 32, meets the mark at index 100 and draws nothing, so 68 frames are seen.
// Without a current frame nothing advances.
u32 burn_draw_ramp(u32 a, u32 mode) {
  const u32 frame = actor_current_frame(a);
  if (frame == 0) return 0;
  actor* r = actor_at(a);
  using f = burn_fields;
  // Each call takes 1/256 of full height off the actor, so it sinks as it burns.
  r->scale_y = wsub(r->scale_y, 256);
  r->colour_table = a + kOwnOverrideColours;
  i32 t = field(r, f::window);
  if (t != static_cast<i32>(kBurnWindowMax)) t = wadd(t, 1);
  set_field(r, f::window, t);
  if (mode == 0 && (random_bit() & 7) == 0) burn_spark(a);
  const u32 piece = first_piece(frame);
  if (piece != 0) {
    // Only a window of 0..32 colours is ever built; a stray length reads no further.
    const u32 length = t < 0                                  ? 0
                       : t > static_cast<i32>(kBurnWindowMax) ? kBurnWindowMax
                                                              : static_cast<u32>(t);
    const u32 window = ramp_window(burn_ramp(mode), field(r, f::step), length);
    if (ramp_used_up(window, length)) {
      // An actor with the keep flag stays in place, and further calls go on returning 1.
      if ((r->flags2 & kActor2KeepAfterBurn) == 0) actor_remove_auto(a);
      return 1;
    }
    build_override(a, palette_of(piece), window, length);
    draw_transformed(a);
  }
  set_field(r, f::step, wadd(field(r, f::step), 1));
  return 0;
}
RECOMP_CDECL(0x431FA0, burn_draw_ramp);

void burn_draw(u32 a) { burn_draw_ramp(a, 0); }
RECOMP_CDECL(kBurnDrawEntry, burn_draw);

void shock_tree_start(u32 root) {
  object_tree_walk(root, "shock_tree_start", [](u32 a) {
    attachment_to_absolute(a);
    actor* r = actor_at(a);
    using f = shock_fields;
    r->update = 0;
    r->contact = 0;
    r->flags &= ~kActorShotVulnerable;
    set_field(r, f::phase, 0);
    r->draw = kShockDrawEntry;
    set_field(r, f::frames_left, kShockFrames);
    set_field(r, f::flicker, 0);
    collision_unregister(a);
    const flipped_box b = current_box(a);
    set_field(r, f::overlay_x, 0);
    // The overlay sits on the actor's own x and at the vertical middle of its box, measured once
    // here.
    set_field(r, f::overlay_y, wadd(b.top, half_extent(b.top, b.bottom)));
  });
}
RECOMP_CDECL(0x432930, shock_tree_start);

void shock_draw(u32 a) {
  actor* r = actor_at(a);
  using f = shock_fields;
  const i32 flicker = field(r, f::flicker);
  if (flicker < 0) {
    // A drawn value of 2 holds the new phase for four draws: this one, then 2, 1 and 0 counted
    // down to -1, after which the next draw switches again.
    set_field(r, f::flicker, static_cast<i32>(random_below(4)));
    set_field(r, f::phase, field(r, f::phase) == 0 ? 1 : 0);
  } else {
    set_field(r, f::flicker, wsub(flicker, 1));
  }
  const bool first_phase = field(r, f::phase) == 0;

  // The spark overlay: a record of its own, outside every list, for this one draw.
  const u32 mark = hle_scratch_mark();
  const u32 overlay = hle_scratch(kActorBytes);
  actor* o = actor_at(overlay);
  *o = actor{};
  o->x = wadd(r->x, field(r, f::overlay_x));
  o->y = wadd(r->y, field(r, f::overlay_y));
  o->anim = 30;
  o->scale_x = o->scale_y = 0x10000;
  o->effect_value = static_cast<i32>(kShockOverlayEffect);
  o->sprite_set = player_common_set;
  // The overlay takes the colouring the actor is not using, so the two swap on each change of
  // phase.
  o->colour_table = first_phase ? shock_colours_b : shock_colours_a;
  sprite_draw_actor_simple(overlay);
  hle_scratch_release(mark);

  const i32 left = field(r, f::frames_left);
  // Whenever the count is a multiple of 4 the override is dropped: of counts 30 down to 1, that is
  // 28, 24 and so on to 4, seven draws in all.
  r->colour_table = left % 4 == 0 ? 0 : first_phase ? shock_colours_a : shock_colours_b;
  sprite_draw_actor(a);
  set_field(r, f::frames_left, wsub(left, 1));
  if (wsub(left, 1) <= 0) {
    // The start routine made the members' positions absolute; the tree goes back to relative ones
    // before the static effect takes it over.
    attachment_tree_to_relative(a);
    actor_tree_static_vanish(a);
  }
}
RECOMP_CDECL(kShockDrawEntry, shock_draw);
