// The player's sprite and its effects: the blink of the invulnerable time, the low copy, the
// halo's two halves, the shot tint, the jump sparks, the after-image trail and the hurt pose.
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/random.h"
#include "game/actors/sfx.h"
#include "game/collision/fixed.h"
#include "game/collision/placed_frame.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/diag.h"
#include "game/movement/movement.h"
#include "game/movement/player_draw.h"
#include "game/movement/powerups.h"
#include "game/objects/effects.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "graphics/graphics_guest.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"

namespace {

inline constexpr i32 kBackHaloAnim = 36, kFrontHaloAnim = 35, kSparkAnim = 34;
inline constexpr i32 kHaloSteps = 8, kHaloFrames = 3;
inline constexpr u32 kHaloSound = 122, kTrailSound = 116, kTrailVoice = 76;
inline constexpr i32 kLowCopyDrop = 0x40000;
inline constexpr u32 kSparkMoves = 0xC000;
inline constexpr i32 kSparkLimit = 0x7FFF0000, kSparkFall = 0x1000;
inline constexpr i32 kSparkEffectFlags = 6, kSparkState = 48;
inline constexpr i32 kTrailFadeFrames = 90;

i32 word_at(u32 at) { return static_cast<i32>(rd32(at)); }
void copy_guest(u32 dst, u32 src, u32 n) { guest_copy_in(dst, g_mem_base + src, n); }

u32 camera_mode_of(const actor* p) {
  return state_camera_mode(player_state_word(player_state_flags, p->state));
}

// The list ends with a 0 colour, which front_halo takes as the end of the power-up.
i32 halo_colour(i32 index) {
  return static_cast<i32>(
      movement_image_word(halo_colour_list + 4 * static_cast<u32>(index), "halo colour list"));
}

// The halo's look is written to c, not to the player's actor, so nothing needs putting back. A
// mode's row holds two scales and then two offsets, 16 bytes in all.
void halo_half(u32 a, i32 anim) {
  const actor* p = actor_at(a);
  const u32 mode = camera_mode_of(p);
  const u32 row = halo_mode_table + 16 * mode;
  effect_copy c(a);
  c->sprite_set = player_common_set;
  c->anim = anim;
  c->frame = halo_frame;
  c->effect_value = halo_colour(halo_colour_index);
  c->colour_table = 0;
  placed_frame f{};
  // The halo sits at the middle of the player's placed frame: edges at 0x100000 and 0x300000 give
  // 0x200000. Without a frame, the row's offsets place it instead.
  if (placed_frame_build(a, &f) != 0) {
    c->x = wadd(f.box_x0, f.box_x1) >> 1;
    c->y = wadd(f.box_y0, f.box_y1) >> 1;
  } else {
    c->x = wsub(c->x, word_at(row + 8));
    c->y = wsub(c->y, word_at(row + 12));
  }
  p = actor_at(a);
  // Each 16.16 scale loses 8 bits before the product, so the result is 16.16 again: 0x100 x 0x100
  // = 0x10000.
  c->scale_x = wmul(word_at(row) >> 8, p->scale_x >> 8);
  c->scale_y = wmul(word_at(row + 4) >> 8, p->scale_y >> 8);
  if (mode == 1) c->angle = 0;
  player_sprite(c.addr());
}

// Only this half steps halo_frame. It is drawn before the front half, so both show the same frame.
void back_halo(u32 a) {
  i32 f = halo_frame + 1;
  if (f >= kHaloFrames) f = 0;
  halo_frame = f;
  halo_half(a, kBackHaloAnim);
}

void front_halo(u32 a) {
  if ((frame_counter & 3) == 0) sfx_play_at_actor_fixed(a, kHaloSound);
  halo_half(a, kFrontHaloAnim);
  if (game_frozen != 0) return;
  // The timer runs only while the game is not frozen. Every 8 steps the next colour is taken, so
  // the length of the colour list sets how long the halo lasts.
  halo_timer = halo_timer - 1;
  if (halo_timer != 0) return;
  halo_timer = kHaloSteps;
  halo_colour_index = halo_colour_index + 1;
  if (halo_colour(halo_colour_index) == 0) player_halo_powerup = 0;
}

void jump_sparks(u32 a) {
  jump_spark_countdown = jump_spark_countdown - 1;
  if (jump_spark_countdown >= 1) return;
  // Reloaded before the spawn, so a failed spawn also waits for the next turn.
  jump_spark_countdown = static_cast<i32>(random_below(2)) + 2;
  const bool right = (random_bit() & 1) == 0;
  const actor* p = actor_at(a);
  const u32 spark = actor_spawn(kEffectType, wadd(p->x, right ? px(4) : -px(4)), p->y, player_common_set);
  if (spark == 0) return;
  actor* s = actor_at(spark);
  s->flags |= kSparkMoves;
  s->vx_limit = kSparkLimit;
  // The product is taken before the shift, giving half-pixel steps: a random 0 gives 1.5 pixels a
  // frame to the right, a 5 gives 1 to the left.
  s->vx = (3 - static_cast<i32>(random_below(6))) * kPixel >> 1;
  s->vy_limit = kSparkLimit;
  s->vy = wneg(static_cast<i32>(random_below(0x20000)));
  s->ay = kSparkFall;
  s->anim = kSparkAnim;
  s->local0 = kSparkEffectFlags;
  s->state = kSparkState;
  actor_place_before(spark, a);
}

// Draws old poses from a ring by lending them the player's own actor, then restores it and stores
// the present pose. The store comes after the drawing, so a new pose first shows on a later call.
void trail(u32 a, u32 entry_set) {
  if ((frame_counter & 7) == 0) sfx_play_at_actor_fixed(a, kTrailSound);
  // The oldest pose to draw lies trail_count slots behind the head: head 2 and count 5 give -3,
  // wrapped to 5, so slots 5, 6, 7, 0 and 1 are drawn.
  i32 i = trail_head - trail_count;
  if (i < 0) i += kTrailSlots;
  const actor kept = guest_read<actor>(a);
  voice_play(kTrailVoice);
  const bool keep_pose = rd32(trail_keep_pose) != 0;
  // The ring holds eight poses: a larger count draws them once.
  const i32 count =
      trail_count < static_cast<i32>(kTrailSlots) ? trail_count.get() : static_cast<i32>(kTrailSlots);
  for (i32 n = 0; n < count; ++n) {
    const u32 slot = static_cast<u32>(i) & (kTrailSlots - 1);
    actor* p = actor_at(a);
    p->x = trail_x.get(slot);
    p->y = trail_y.get(slot);
    p->effect_value = word_at(trail_colour_table + 4 * (static_cast<u32>(n) & (kTrailSlots - 1)));
    p->angle = trail_angle.get(slot);
    p->sprite_set = trail_sprite_set.get(slot);
    if (keep_pose) {
      p->flags = trail_flags.get(slot);
      p->frame = trail_frame.get(slot);
      p->anim = trail_anim.get(slot);
    }
    i = i == 7 ? 0 : i + 1;
    player_sprite(a);
  }
  actor* p = actor_at(a);
  // These fields must return to their values before the loop, as the rest of the drawing uses the
  // same actor.
  p->x = kept.x, p->y = kept.y, p->flags = kept.flags, p->effect_value = kept.effect_value;
  p->angle = kept.angle, p->scale_x = kept.scale_x, p->scale_y = kept.scale_y;
  p->frame = kept.frame, p->anim = kept.anim;
  p->sprite_set = entry_set;

  trail_push_timer = trail_push_timer - 1;
  if (trail_push_timer < 1) {
    trail_push_timer = word_at(trail_push_interval);
    // An even index from 0 to 14, so that j and j + 1 are a pair of x and y offsets: frame 13 uses
    // words 12 and 13.
    const u32 j = static_cast<u32>(frame_counter.get()) & 14;
    const u32 head = static_cast<u32>(trail_head.get()) & (kTrailSlots - 1);
    trail_x.set(head, wadd(kept.x, word_at(trail_jitter_table + 4 * j)));
    trail_y.set(head, wadd(kept.y, word_at(trail_jitter_table + 4 * (j + 1))));
    trail_flags.set(head, kept.flags);
    trail_frame.set(head, kept.frame);
    trail_anim.set(head, kept.anim);
    trail_angle.set(head, kept.angle);
    trail_sprite_set.set(head, entry_set);
    trail_head = head + 1 == kTrailSlots ? 0 : static_cast<i32>(head + 1);
    if (trail_count <= 7) trail_count = trail_count + 1;
  }
  // In the last 90 frames the count follows the time left and the trail shortens: 89 gives 8
  // poses, 45 gives 4 and 9 gives none. Below 0 the power-up ends.
  trail_frames_left = trail_frames_left - 1;
  if (trail_frames_left < 0)
    player_trail_powerup = 0;
  else if (trail_frames_left < kTrailFadeFrames)
    trail_count = trail_frames_left / 10;
}

// Borrows the player's actor for one sprite, with the animation that the state's table names, and
// then puts the changed fields back.
void hurt_pose(u32 a, u32 entry_set) {
  actor* p = actor_at(a);
  const i32 angle = p->angle, anim = p->anim, frame = p->frame;
  if (camera_mode_of(p) == 1) p->angle = 0;
  p->anim = static_cast<i32>(player_state_word(player_state_draw_param, p->state));
  p->frame = 0;
  p->sprite_set = player_common_set;
  player_sprite(a);
  p = actor_at(a);
  p->sprite_set = entry_set;
  p->angle = angle, p->anim = anim, p->frame = frame;
}

// The order of the calls is the order of the layers: low copy, back halo, tinted player, trail,
// plain player, front halo.
void main_pass(u32 a, u32 entry_set) {
  actor* p = actor_at(a);
  if (game_frozen == 0 && p->timer != 0) p->timer = p->timer - 1;
  // The timer's low two bits choose the blink colour. At 0 it stays on entry 0, the colour outside
  // the blink.
  p->effect_value = word_at(player_blink_colours + 4 * (static_cast<u32>(p->timer) & 3));
  if (player_alt_draw_request != 0) {
    const i32 y = p->y, colour = p->effect_value;
    p->y = wadd(y, kLowCopyDrop);
    p->effect_value = static_cast<i32>(kLowCopyColour);
    player_sprite(a);
    p = actor_at(a);
    p->y = y, p->effect_value = colour;
  }
  const bool halo = player_halo_powerup != 0 && player_powerup_pending == 0;
  if (halo) back_halo(a);
  actor_at(a)->colour_table = 0;
  bool plain = true;
  if (side_level_active == 0 && player_shot_powerup != 0) {
    // This call draws the player itself, so the plain sprite is turned off; the jump power-up
    // below turns it on again.
    player_recolour_palette(a);
    plain = false;
  }
  if (player_jump_powerup != 0) {
    jump_sparks(a);
    plain = true;
  }
  if (player_trail_powerup != 0) trail(a, entry_set);
  if (plain) player_sprite(a);
  if (player_halo_powerup != 0 && player_powerup_pending == 0) front_halo(a);
}

// The tint colour of the shot mode's palette record: its colour list from entry 1, 0xFFFF
// starting it again.
u32 tint_colour(i32 mode) {
  const u32 record = rd32(shot_palette_table + 4 * static_cast<u32>(mode));
  const u32 first = record + 6;
  // Index 1 reads record + 6, the first colour. A 0 entry also gives the first colour, but leaves
  // the index alone.
  u32 c = movement_image_u16(record + 4 + 2 * static_cast<u32>(shot_colour_index.get()), "shot colour list");
  if (c == 0xFFFF) {
    shot_colour_index = 0;
    c = movement_image_u16(first, "shot colour list");
  } else if (c == 0) {
    c = movement_image_u16(first, "shot colour list");
  }
  return c;
}

// Mixes half of each palette colour with half of the tint, two 16-bit colours to a word. A zero
// low byte in the header means 16 colours, otherwise 256.
void blend_tint(u32 colours, u32 header, i32 mode) {
  const u32 c = tint_colour(mode);
  wr32(player_recolour_colours - 4, header | 0xFFFFFF00u);
  // The mask drops the bit that each 5-bit channel shifts into its neighbour, so two halves add up
  // to 30 at most and cannot carry. Colour 0x001F with tint 0x7C00 gives 0x000F + 0x3C00 + 0x8000
  // = 0xBC0F.
  const u32 k = (((c * 0x10001u) >> 1) & 0x3DEF3DEFu) | 0x80008000u;
  const u32 words = (header & 0xFF) == 0 ? 8 : 128;
  if (!guest_span_ok(colours, 4 * words)) return;
  for (u32 n = 0; n < words; ++n)
    wr32(player_recolour_colours + 4 * n, ((rd32(colours + 4 * n) >> 1) & 0x3DEF3DEFu) + k);
  // The loop set bit 15 in entry 0 as well, so it is cleared afterwards.
  wr16(player_recolour_colours, 0);
}

void stripe_tint(u32 a, u32 colours, u32 header, i32 mode) {
  if (actor_at(a)->frame < 0) return;
  const u32 c = tint_colour(mode);
  wr32(player_recolour_colours - 4, header | 0xFFFFFF00u);
  if ((header & 0xFF) == 0) {
    if (guest_span_ok(colours, 64)) copy_guest(player_recolour_colours, colours, 64);
    return;
  }
  if (!guest_span_ok(colours, 512)) return;
  copy_guest(player_recolour_colours, colours, 512);
  const u32 s = static_cast<u32>(shot_stripe_index.get()) & 31;
  // Fifteen entries take the tint, starting 4 further on each call: s = 2 covers 9 to 23, and s =
  // 31 ends at 139. The palette is copied afresh each time, so the previous stripe disappears.
  for (u32 n = 1 + 4 * s; n <= 15 + 4 * s; ++n) wr16(player_recolour_colours + 2 * n, static_cast<u16>(c));
  shot_stripe_index = static_cast<i32>((s + 1) & 31);
}

}  // namespace

void player_sprite(u32 record) { tov_graphics_draw_player_sprite(record); }

// Follows the frame's pointers to its colours, giving 0 when a link is 0 or unreadable. The last
// test covers the header word just before the colours, which the caller reads.
u32 frame_palette_colours(u32 frame) {
  if (frame == 0 || !guest_span_ok(frame + 24, 4)) return 0;
  const u32 ref = rd32(frame + 24);
  if (ref == 0 || !guest_span_ok(ref, 4)) return 0;
  const u32 record = rd32(ref);
  if (record == 0 || !guest_span_ok(record + 12, 4)) return 0;
  const u32 colours = rd32(record + 12);
  if (colours == 0 || !guest_span_ok(colours - 4, 4)) return 0;
  return colours;
}

void player_recolour_palette(u32 a) {
  const u32 frame = actor_current_frame(a);
  const u32 colours = frame_palette_colours(frame);
  const i32 mode = player_shot_mode;
  if (mode < 0 || mode >= kShotModes) hle_fatal("player shot mode %d is outside 0..3", mode);
  u32 table = 0;
  if (colours != 0) {
    const u32 word = rd32(shot_tint_case_table + 4 * static_cast<u32>(mode));
    if (word == kTintBlend || word == kTintStripe)
      table = word;
    else
      movement_line_once(shot_tint_case_table, word, "shot tint case word 0x%08X is not a known tint; plain",
                         word);
  }
  if (table == 0) {
    // No frame, no palette or no known tint: the player plain.
    shot_colour_index = shot_colour_index + 1;
    player_sprite(a);
    return;
  }
  const u32 header = rd32(colours - 4);
  if (table == kTintBlend)
    blend_tint(colours, header, mode);
  else
    stripe_tint(a, colours, header, mode);
  // The tinted table is attached for one sprite only and taken off again, so later sprites of this
  // actor do not use it.
  actor_at(a)->colour_table = player_recolour_colours;
  shot_colour_index = shot_colour_index + 1;
  player_sprite(a);
  actor_at(a)->colour_table = 0;
}

// A power-up sequence draws its head, the main pass and its tail. A hurt pause without a sequence
// skips the main pass; while the game is frozen and the timer runs, pauses 1 to 9 show the hurt
// pose and longer ones the plain sprite.
void player_draw(u32 a) {
  // Read before any drawing, because the passes below change sprite_set and restore it from this
  // value.
  const u32 entry_set = actor_at(a)->sprite_set;
  if (game_frozen != 0) {
    if (player_powerup_sequence != 0) {
      powerup_sequence_head(a);
    } else {
      const i32 hurt = player_hurt_pause;
      if (hurt >= 1 && hurt <= 9 && actor_at(a)->timer != 0) hurt_pose(a, entry_set);
    }
  }
  if (!(player_hurt_pause != 0 && player_powerup_sequence == 0)) main_pass(a, entry_set);
  if (game_frozen == 0) return;
  if (player_powerup_sequence != 0)
    powerup_sequence_tail(a);
  else if (actor_at(a)->timer != 0 && player_hurt_pause > 9)
    player_sprite(a);
}
