// The power-up sequence that plays while the game is frozen after an item: the kind's collect
// effect every frame, the glows behind and on top of the player recoloured by kind, the steps
// of the glow table with their grants, and the end that gives the freeze back.
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/sfx.h"
#include "game/collision/fixed.h"
#include "game/flow/flow.h"
#include "game/flow/loader.h"
#include "game/movement/diag.h"
#include "game/movement/movement.h"
#include "game/movement/player_draw.h"
#include "game/movement/powerups.h"
#include "game/platform/voice.h"
#include "game/player/player.h"
#include "game/render/colour.h"
#include "runtime/guest_mem.h"

namespace {

inline constexpr i32 kBackGlowAnim = 21, kTopGlowAnim = 22;
inline constexpr i32 kGlowRise = 0x180000;
inline constexpr u32 kStepSound = 115, kHealthSound = 145, kFullHealthSound = 147, kLifeSound = 123,
                     kEndSound = 117;
inline constexpr i32 kMaxLives = 99, kMaxHealthCap = 6;

// One 8-byte table row. The scale goes to the glow unmasked, so its lowest bit both marks the
// grant step and is part of the drawn size.
struct sequence_row {
  i32 frame;  // negative: the sequence ends
  i32 scale;  // bit 0: the grant step
};

sequence_row row_of(i32 step) {
  // Nothing here bounds the step, so the table must end in a row with a negative frame. Step 3
  // reads offsets 24 and 28.
  const u32 at = powerup_sequence_table + 8 * static_cast<u32>(step);
  return {static_cast<i32>(movement_image_word(at, "power-up sequence row")),
          static_cast<i32>(movement_image_word(at + 4, "power-up sequence row"))};
}

// The case word of a switch: the byte of `index` picks one of `count` words; a byte past them
// says so once and gives 0, the neutral case.
u32 case_word(u32 bytes, u32 words, u32 count, u32 index, const char* what) {
  const u32 b = rd8(bytes + index);
  if (b >= count) {
    movement_line_once(bytes, b, "power-up %s case byte %u (kind index %u) is past its case words; nothing",
                       what, b, index);
    return 0;
  }
  return rd32(words + 4 * b);
}

void unknown_case(u32 table, u32 word, const char* what) {
  movement_line_once(table, word, "power-up %s case word 0x%08X is not a known case; nothing", what, word);
}

// Runs the collect case; true when it ends the sequence now.
bool collect(u32 a, u32 kind, u32& step_sound) {
  // Kinds past the last one count as health without a table lookup; grant and finish ignore such
  // kinds.
  const u32 word = kind > kLastPowerupKind ? kCollectHealth
                                           : case_word(powerup_collect_bytes, powerup_collect_words,
                                                       kCollectWords, kind, "collect");
  switch (word) {
    case kCollectHealth:
      sfx_play_at_actor(a, kHealthSound, 128, 96);
      if (player_health < player_max_health) player_health = player_health + 1;
      return true;
    case kCollectLife:
      if (player_lives < kMaxLives) player_lives = player_lives + 1;
      sfx_play_at_actor_fixed(a, kLifeSound);
      return true;
    case kCollectVoice75:
      voice_play(75);
      step_sound = kStepSound;
      return false;
    case kCollectVoice93:
      voice_play(93);
      step_sound = kStepSound;
      return false;
    case kCollectMaxHealth:
      // Raising the maximum also refills: 2 of 5 becomes 6 of 6. At the cap neither value changes,
      // so 2 of 6 stays 2, though the sound still plays.
      if (player_max_health < kMaxHealthCap) {
        player_max_health = player_max_health + 1;
        player_health = player_max_health.get();
      }
      sfx_play_at_actor(a, kHealthSound, 128, 96);
      return true;
    case kCollectFullHealth:
      player_health = player_max_health.get();
      sfx_play_at_actor(a, kFullHealthSound, 128, 96);
      return true;
    case kCollectStepSound:
      step_sound = kStepSound;
      return false;
    case kCollectNothing:
    case 0:
      return false;
    default:
      unknown_case(powerup_collect_words, word, "collect");
      return false;
  }
}

void grant_shot(i32 current, i32 mode) {
  // Comes before the new fields are written, so that whatever it changes cannot undo the new
  // grant.
  player_retire_powerup();
  player_powerup_current = current;
  player_shot_powerup = 1;
  player_shot_mode = mode;
  shot_colour_index = 0;
  shot_stripe_index = 0;
}

void grant(u32 kind) {
  if (kind == 0 || kind > kLastPowerupKind) return;
  // The grant and end tables start at kind 1 but the collect table at kind 0: kind 3 reads byte 2
  // here and byte 3 in collect.
  const u32 word = case_word(powerup_grant_bytes, powerup_grant_words, kGrantWords, kind - 1, "grant");
  switch (word) {
    case kGrantHalo:
      player_halo_powerup = 1;
      halo_timer = 8;
      halo_colour_index = 0;
      return;
    case kGrantTrail:
      player_trail_powerup = 1;
      trail_count = 0;
      trail_frames_left = 600;
      return;
    case kGrantShot2:
      return grant_shot(4, 2);
    case kGrantShot0:
      return grant_shot(5, 0);
    case kGrantShot1:
      return grant_shot(6, 1);
    case kGrantState4:
      player_state4_unlocked = 1;
      return;
    case kGrantJump:
      player_jump_powerup = 1;
      jump_spark_countdown = 0;
      return;
    case kGrantShot3:
      return grant_shot(177, 3);
    case kGrantNothing:
    case 0:
      return;
    default:
      unknown_case(powerup_grant_words, word, "grant");
  }
}

void finish(u32 a, u32 kind) {
  if (kind == 0 || kind > kLastPowerupKind) return;
  const u32 word = case_word(powerup_end_bytes, powerup_end_words, kEndWords, kind - 1, "end");
  switch (word) {
    case kEndVoice92:
      voice_play(92);
      return;
    case kEndVoice78:
      voice_play(78);
      voice_queue_group(79);
      return;
    case kEndVoice82:
      voice_play(82);
      return;
    case kEndSound117:
      sfx_play_at_actor_fixed(a, kEndSound);
      return;
    case kEndNothing:
    case 0:
      return;
    default:
      unknown_case(powerup_end_words, word, "end");
  }
}

void glow(u32 a, i32 anim, u32 buffer, u32 colour_word) {
  const u32 kind = static_cast<u32>(player_powerup_pending_kind.get());
  const sequence_row row = row_of(player_powerup_step);
  effect_copy c(a);
  c->sprite_set = player_common_set;
  c->anim = anim;
  c->frame = row.frame;
  c->colour_table = buffer;
  c->effect_value = static_cast<i32>(rd32(colour_word));
  c->scale_x = c->scale_y = row.scale;
  if (player_state_word(player_state_body_offset, c->state) == 0) c->y = wsub(c->y, kGlowRise);
  // Without a palette the recolouring is skipped but the sprite is still drawn.
  const u32 colours = frame_palette_colours(actor_current_frame_or_null(c.addr()));
  if (colours != 0) {
    // Three words per kind, so kind 2 starts at offset 24. The adjusted colours go to the caller's
    // buffer; the back and top glows pass different buffers, so neither overwrites the other's.
    const u32 hsv = powerup_hsv_table + 12 * kind;
    palette_adjust_hsv(colours, buffer, rd32(hsv), rd32(hsv + 4), rd32(hsv + 8));
  }
  player_sprite(c.addr());
}

}  // namespace

// The collect case runs first and can end the sequence at once, as a life does; the glow row is
// then not read. Otherwise a non-negative frame draws the back glow and returns, and a negative
// one falls through to the end.
void powerup_sequence_head(u32 a) {
  const u32 kind = static_cast<u32>(player_powerup_pending_kind.get());
  u32 step_sound = 0;
  const bool ends_now = collect(a, kind, step_sound);
  // Sounds on calls made while the step is still 0; later steps stay silent.
  if (step_sound != 0 && player_powerup_step == 0) sfx_play_at_actor(a, step_sound, 128, 96);
  if (!ends_now) {
    const sequence_row row = row_of(player_powerup_step);
    if (row.frame >= 0) {
      // A row lasts until powerup_step_timer runs out, so grant may run on several calls for one
      // row; its cases set fixed values rather than add, so repeats do not pile up.
      if ((row.scale & 1) != 0) grant(kind);
      glow(a, kBackGlowAnim, powerup_glow_palette, powerup_glow_colour);
      return;
    }
  }
  // Takes away only this sequence's share: a count of 2 with a share of 1 stays frozen at 1. The
  // share is zeroed next so that it cannot be subtracted again.
  game_frozen = game_frozen - player_powerup_freeze_share;
  player_powerup_freeze_share = 0;
  player_powerup_sequence = 0;
  finish(a, kind);
}

void powerup_sequence_tail(u32 a) {
  // Drawn before the step can advance, so it uses the same row as the back glow that
  // powerup_sequence_head drew before it.
  glow(a, kTopGlowAnim, powerup_freeze_palette, powerup_freeze_colour);
  powerup_step_timer = powerup_step_timer - 1;
  // After a reload with an interval of 4 the step advances on the fourth call; an interval of 1 or
  // less advances it on each call.
  if (powerup_step_timer < 1) {
    powerup_step_timer = static_cast<i32>(rd32(powerup_step_interval));
    player_powerup_step = player_powerup_step + 1;
  }
}
