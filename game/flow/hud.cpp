// The HUD actor's drawing and the score awards. The HUD re-uses its own actor as the sprite of
// every item it draws, so each item sets animation, frame and position before its draw.
#include "game/flow/hud.h"

#include <cstdio>

#include "game/actors/actor.h"
#include "game/actors/map.h"
#include "game/actors/pool.h"
#include "game/actors/sfx.h"
#include "game/flow/loader.h"  // player_common_set
#include "game/flow/menu_text.h"
#include "game/movement/movement.h"    // player_powerup_current, player_powerup_history
#include "game/platform/ui_strings.h"  // debug_level
#include "game/player/player.h"
#include "game/render/font.h"
#include "game/render/sprites.h"
#include "game/render/text_format.h"
#include "game/routine_addresses.h"
#include "graphics/game_words.h"
#include "graphics/graphics_guest.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

// World positions are 16.16 fixed point; place takes whole screen pixels and converts them.
constexpr i32 kPixel = 0x10000;
constexpr u32 kExtraLifeLevel = 256;
constexpr u32 kAnimLivesIcon = 1, kAnimPip = 2, kAnimDigits = 3, kAnimCollectible = 4;
// Held item 177 is drawn with frame 11 at half size instead of a frame of its own number.
constexpr u32 kHeldItemHalfScale = 177, kHeldItemHalfScaleFrame = 11;
enum : u32 { kAnchorNone = 0, kAnchorLeft = 1, kAnchorCentre = 2, kAnchorRight = 3 };

u32 g_icon_spin = 0;  // the collectible icon's frame
// The spin angle of each stored power-up's icon.
i32 g_slot_spin[player_powerup_history.size()] = {};
constexpr i32 kSlotSpinStep = 8 * 0x10000;
// Both spin states live in host variables and persist from one draw to the next, so a reset has to
// clear them here.
void hud_reset() {
  g_icon_spin = 0;
  for (i32& spin : g_slot_spin) spin = 0;
}
TOV_ON_RESET(hud_reset);

i32 cap(guest_word<u32> w, i32 most) {
  if (static_cast<i32>(w.get()) > most) w = static_cast<u32>(most);
  return static_cast<i32>(w.get());
}

// The camera position is added because the item is drawn as an actor in the world; this keeps it
// at the same place on the screen while the camera moves.
void place(actor* r, i32 anim, i32 frame, i32 x, i32 y) {
  r->anim = anim;
  r->frame = frame;
  r->x = camera_position_x + x * kPixel;
  r->y = camera_position_y + y * kPixel;
}

// One item: anchored for the host, drawn plainly or scaled as the host answers.
void draw_item(u32 a, u32 anchor) {
  if (tov_graphics_hud_begin(a, anchor, 0) == 0) {
    sprite_draw_actor_simple(a);
  } else {
    sprite_draw_actor_scaled(a);
  }
  tov_graphics_hud_end(a);
}

// An item turned and scaled by the full renderer.
void draw_item_turned(u32 a, u32 anchor) {
  tov_graphics_hud_begin(a, anchor, 1);
  sprite_draw_actor(a);
  tov_graphics_hud_end(a);
}

void draw_digits(u32 a, const char* digits, i32 x, i32 y, u32 anchor) {
  for (i32 i = 0; digits[i] != 0; ++i) {
    // A digit's frame is its value, and digits stand 9 pixels apart: seven of them starting at 28
    // put the last at 82.
    place(actor_at(a), kAnimDigits, digits[i] - '0', x + 9 * i, y);
    draw_item(a, anchor);
  }
}

// A rising number's fields.
constexpr u32 kValue = offsetof(actor, local1), kStep = offsetof(actor, local2),
              kCentre = offsetof(actor, local3), kCalls = offsetof(actor, local4);
// Marks a number whose offset has not been worked out yet; hud_floating_number replaces it on its
// first drawn call.
constexpr i32 kNotMeasured = -1;

}  // namespace

void hud_init(u32 a) {
  actor_move_to_list(a, kActorLists - 1);
  hud_actor = a;
}
RECOMP_CDECL(routine_address::hud_init, hud_init);

// Besides drawing, this applies game rules: it turns collectibles into a life and limits lives and
// health. With debug_level set, none of that happens either.
void hud_draw(u32 a) {
  if (debug_level != 0) return;
  actor* r = actor_at(a);
  r->flags2 |= kHostScaledMark;
  char digits[16];

  std::snprintf(digits, sizeof digits, "%07d", cap(player_score, kScoreCap));
  draw_digits(a, digits, 28, 32, kAnchorNone);

  // The icon's frame moves on at odd values of the frame counter. It is read back after the draw,
  // so a frame changed by the renderer is where the next one continues.
  if ((frame_counter & 1) != 0) ++g_icon_spin;
  r = actor_at(a);
  place(r, kAnimCollectible, static_cast<i32>(g_icon_spin), 176, 31);
  r->scale_x = r->scale_y = 0xA000;
  r->angle = 0;
  draw_item_turned(a, kAnchorRight);
  g_icon_spin = static_cast<u32>(actor_at(a)->frame);

  // The count restarts at 0 and does not carry over an excess. This stands before the drawing of
  // both counters, so the new life and the cleared count appear in the same frame.
  if (static_cast<i32>(player_collectibles.get()) >= kCollectiblesPerLife) {
    player_collectibles = 0;
    player_lives = player_lives + 1;
    sfx_play(kExtraLifeSound, kExtraLifeLevel);
  }
  std::snprintf(digits, sizeof digits, "%02d", static_cast<i32>(player_collectibles.get()));
  draw_digits(a, digits, 190, 32, kAnchorRight);

  place(actor_at(a), kAnimLivesIcon, 0, 144, 30);
  draw_item(a, kAnchorCentre);
  // The limits are written back to the game's own words, so they hold for play as well as for the
  // display.
  if (player_lives > kLivesCap) player_lives = kLivesCap;
  std::snprintf(digits, sizeof digits, "%02d", static_cast<i32>(player_lives));
  draw_digits(a, digits, 144, 32, kAnchorCentre);

  if (player_health > kHealthCap) player_health = kHealthCap;
  if (player_max_health > kHealthCap) player_max_health = kHealthCap;
  const i32 most = player_max_health, health = player_health;
  // The more pips there are, the closer they stand. A maximum of 3 gives 11 pixels: pips at 296,
  // 285 and 274, with x left at 263 for the first power-up. With health 2 the two on the right are
  // full.
  const i32 spacing = 17 - 2 * most;
  i32 x = 296;
  for (i32 i = 1; i <= most; ++i, x -= spacing) {
    place(actor_at(a), kAnimPip, i <= health ? 1 : 0, x, 32);
    draw_item(a, kAnchorLeft);
  }

  // The stored power-ups, each turning, then the held item's icon, in the common set, moving
  // left from the pips as they do.
  r = actor_at(a);
  // The HUD's own sprite set is put back at the end, because the digits, pips and icons of the
  // next draw need it.
  const u32 own_set = r->sprite_set;
  r->sprite_set = player_common_set;
  for (u32 i = 0; i < player_powerup_history.size(); ++i) {
    const i32 stored = player_powerup_history.get(i);
    // A negative entry is an empty slot. It takes no space, so the icons after it close up.
    if (stored < 0) continue;
    // Added as unsigned so that the angle may wrap round without signed overflow.
    g_slot_spin[i] = static_cast<i32>(static_cast<u32>(g_slot_spin[i]) + kSlotSpinStep);
    r = actor_at(a);
    place(r, 0, stored, x, 32);
    r->scale_x = r->scale_y = 0x10000;
    r->angle = g_slot_spin[i];
    draw_item_turned(a, kAnchorLeft);
    x -= spacing;
  }
  const i32 item = player_powerup_current;
  if (item >= 0) {
    r = actor_at(a);
    const bool half = static_cast<u32>(item) == kHeldItemHalfScale;
    place(r, 0, half ? static_cast<i32>(kHeldItemHalfScaleFrame) : item, x, 32);
    r->scale_x = r->scale_y = half ? 0x8000 : 0x10000;
    r->angle = 0;
    draw_item_turned(a, kAnchorLeft);
  }
  actor_at(a)->sprite_set = own_set;
}
RECOMP_CDECL(routine_address::hud_draw, hud_draw);

// A value of zero or more is points; a negative one is lives, so -1 adds one life if the count is
// below the cap. Either way a rising number is spawned at the actor's position plus dx and dy.
void score_award_points(u32 a, i32 value, u32 dx, u32 dy) {
  const actor* at = actor_at(a);
  const u32 n = actor_spawn(kFloatingNumberType, static_cast<i32>(static_cast<u32>(at->x) + dx),
                            static_cast<i32>(static_cast<u32>(at->y) + dy), player_common_set);
  if (n == 0) {
    // With no free actor the number is not shown, but the points are still added.
    if (value >= 0) player_score = player_score + static_cast<u32>(value);
    return;
  }
  actor* r = actor_at(n);
  r->flags |= kActorMoveY;
  // The number starts upwards at two pixels a frame, with a small acceleration the other way.
  r->vy = static_cast<i32>(0xFFFE0000);
  r->vy_limit = 0x7FFF0000;
  r->ay = 0x400;
  wr32(n + kValue, static_cast<u32>(value));
  wr32(n + kCentre, static_cast<u32>(kNotMeasured));
  actor_place_after(n, a);
  if (value >= 0) {
    player_score = player_score + static_cast<u32>(value);
  } else if (player_lives <= kLivesCap - 1) {
    player_lives = player_lives - value;
  }
}

void score_award_type_points(u32 a, u32 dx) {
  // The points come from the table entry of the actor's type. They are read as signed, so a
  // negative entry awards lives through score_award_points.
  const i32 type = actor_at(a)->type;
  const i32 points = rd32(actor_type_table + sizeof(actor_type_entry) * static_cast<u32>(type) +
                          offsetof(actor_type_entry, points));
  score_award_points(a, points, dx, 0);
}

// Runs through a table of fonts, two calls for each. The step grows after every second call, and a
// zero table entry removes the actor, so three fonts give six drawn calls and removal on the
// seventh.
void hud_floating_number(u32 a) {
  const u32 step = rd32(a + kStep);
  const u32 font = rd32(hud_font_table + 4 * step);
  if (font == 0) {
    actor_remove_auto(a);
    return;
  }
  const i32 value = static_cast<i32>(rd32(a + kValue));
  const u32 mark = hle_scratch_mark();
  const u32 text = hle_scratch(16);
  // Shows the amount without its sign, so an award of -1 life appears as 1.
  text_format_number(text, static_cast<u32>(value >= 0 ? value : -value), 10);
  const u32 font_before = current_font;
  current_font = font;
  // Worked out once, while the first font is current, and kept. The offset therefore stays the
  // same when later steps switch to another font.
  if (static_cast<i32>(rd32(a + kCentre)) == kNotMeasured) wr32(a + kCentre, text_width(text) / 4);
  // The move comes before the position is read, so the text is drawn where the number is after
  // this frame's step.
  actor_integrate_y(a);
  const actor* r = actor_at(a);
  text_draw_string(static_cast<u32>(r->x - camera_position_x - static_cast<i32>(rd32(a + kCentre))),
                   static_cast<u32>(r->y - camera_position_y), text, 0);
  // The current font is shared with other text drawing, so the previous one is put back before
  // returning.
  current_font = font_before;
  hle_scratch_release(mark);
  const u32 calls = rd32(a + kCalls) + 1;
  wr32(a + kCalls, calls);
  if ((calls & 1) == 0) wr32(a + kStep, step + 1);
}
RECOMP_CDECL(routine_address::hud_floating_number, hud_floating_number);
// The rising number's type names its true address as its update word.
namespace {
// Reads the address from the type's own table entry, so the alias below follows whatever the image
// holds there.
recomp_slot floating_number_type_update_word() {
  return actor_type_word_in_image(kFloatingNumberType, offsetof(actor_type_entry, update));
}
}  // namespace
RECOMP_ALIAS_AT_BOOT(floating_number_type_update_word, routine_address::hud_floating_number,
                     "the update word of actor type 215", hud_floating_number);
