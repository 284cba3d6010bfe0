// The hub controller's drawing: the item strip and its icons, the cursor and the end arrows,
// the beam to a chosen entrance, an arriving item, and the marker of a newly opened entrance
// with the password it earns, which the host's decks keep.
#include <algorithm>

#include "frontend/save_menu.h"
#include "game/actors/actor.h"
#include "game/actors/random.h"
#include "game/collision/fixed.h"
#include "game/flow/hub.h"
#include "game/flow/progress.h"
#include "game/objects/progress.h"
#include "game/render/font.h"
#include "game/render/sprite_piece.h"
#include "game/render/sprites.h"
#include "game/routine_addresses.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"

namespace {

// Screen positions are 16.16 fixed point. Icons sit 40 pixels apart, and a chosen icon is lifted
// to y = 54.
constexpr i32 kOne = 0x10000;
constexpr i32 kStep = 40 * kOne;
constexpr i32 kChosenY = 54 * kOne;
constexpr u32 kHostScaled = 0x1000000;
constexpr u32 kStripFlags = 0x1281;
constexpr u32 kPasswordBox = 0x1F81;
enum : i32 {
  kAnimStrip = 18,
  kAnimCursor = 19,
  kAnimHint = 20,
  kAnimArrow = 21,
  kAnimMarker = 29,
  kAnimSparkle = 30,
  kAnimBeam = 31,
};

i32 word(u32 a, u32 off) { return static_cast<i32>(rd32(a + off)); }
void set_word(u32 a, u32 off, i32 v) { wr32(a + off, static_cast<u32>(v)); }

// The controller's own actor serves as the sprite for everything drawn here. This sets four fields
// only; scale, angle and effect value carry over to the next draw, so whoever changes one puts it
// back afterwards.
void pose(actor* r, i32 anim, i32 frame, i32 x, i32 y) {
  r->anim = anim;
  r->frame = frame;
  r->x = x;
  r->y = y;
}

void draw_strip(u32 c, actor* r, i32 strip_y) {
  pose(r, kAnimStrip, 0, 0, strip_y);
  r->flags2 |= kHostScaled;
  r->effect_value = static_cast<i32>(kStripFlags);
  sprite_draw_actor_simple(c);
  r->effect_value = 0;
}

// Draws a four-cornered band from the chosen level's icon to its entrance, then a sparkle on the
// entrance. An icon x of 0 or no chosen entrance means there is nothing to join.
void draw_beam(u32 c, actor* r) {
  const i32 x1 = hub_item_x(c, word(c, kHubChosenLevel));
  const u32 entrance = static_cast<u32>(word(c, kHubChosenEntrance));
  if (x1 == 0 || entrance == 0) return;
  const i32 x2 = actor_at(entrance)->x, y2 = actor_at(entrance)->y;
  // Bits 21 to 23 of the direction pick one of eight sectors. A direction of 0x600000 gives sector
  // 3, whose offsets are entries 6 and 7 of the pair table. They are added to and subtracted from
  // both ends to give the band its width.
  const u32 d = (hub_direction_to_point(x1, kChosenY, x2, y2) >> 21) & 7;
  const i32 dx = hub_beam_pairs.get(2 * d), dy = hub_beam_pairs.get(2 * d + 1);
  if (g_hub_beam_index >= hub_beam_flags.size()) g_hub_beam_index = 0;
  r->effect_value = static_cast<i32>(hub_beam_flags.get(g_hub_beam_index));
  ++g_hub_beam_index;
  // The index moves on after its value is taken, and returns to the start at a zero entry or at
  // the end of the table, so the beam cycles through the flags before that zero.
  if (g_hub_beam_index >= hub_beam_flags.size() || hub_beam_flags.get(g_hub_beam_index) == 0)
    g_hub_beam_index = 0;
  pose(r, kAnimBeam, 0, r->x, r->y);
  // The corners run round the band: plus and minus at the icon, then minus and plus at the
  // entrance. Swapping one pair would cross the sides.
  sprite_draw_actor_warped(c, 0, static_cast<u32>(wadd(x1, dx)), static_cast<u32>(wadd(kChosenY, dy)),
                           static_cast<u32>(wsub(x1, dx)), static_cast<u32>(wsub(kChosenY, dy)),
                           static_cast<u32>(wsub(x2, dx)), static_cast<u32>(wsub(y2, dy)),
                           static_cast<u32>(wadd(x2, dx)), static_cast<u32>(wadd(y2, dy)));
  pose(r, kAnimSparkle, 0, x2, y2);
  r->angle = static_cast<i32>(random_bit() << 16);
  sprite_draw_actor(c);
  r->angle = 0;
  r->effect_value = 0;
}

// The animation of a level's icon, or -1 past the icon bytes.
i32 icon_anim(i32 level) {
  // Three entries belong to each icon group, chosen by the level's progress value: group 2 with
  // value 1 reads entry 7.
  const u32 index = level_progress_values.get(static_cast<u32>(level)) + 3 * hub_icon_group(level);
  if (index >= hub_icon_anims.size()) return -1;
  return hub_icon_anims.get(index);
}

// Walks the listed levels from left to right. b comes in as the position one step before the first
// icon, and is advanced before anything is drawn.
void draw_icons(u32 c, actor* r, i32 strip_y, i32 b) {
  // A count above the 144 levels would only repeat them.
  const i32 count = std::min(word(c, kHubCount), static_cast<i32>(kHubLevels));
  if (count <= 0) return;
  const bool shown = strip_y > kStripHidden;
  const i32 arriving = word(c, kHubItemLevel);
  const bool chosen = word(c, kHubChosenEntrance) != 0;
  i32 level = hub_nth_listed(0, static_cast<u32>(wadd(word(c, kHubListBase), 1)));
  for (i32 i = 0; i < count && level >= 0; ++i, level = hub_nth_listed(level, 1)) {
    b = wadd(b, kStep);
    // The skip comes after b has advanced, so the arriving item's place in the row stays open
    // while hub_controller_draw draws it at its own position.
    if (level == arriving) continue;
    // While the strip is shown, the first icon due at 280 pixels or beyond is replaced by the
    // arrow, mirrored through a negative x scale. The loop ends there, so later icons are neither
    // drawn nor animated in this frame.
    if (shown && b >= 280 * kOne) {
      pose(r, kAnimArrow, 0, 280 * kOne, wadd(strip_y, 40 * kOne));
      r->scale_x = -kOne;
      sprite_draw_actor(c);
      r->scale_x = kOne;
      return;
    }
    u8& countdown = g_hub_icon_countdown[level];
    countdown = static_cast<u8>(countdown - 1);
    // The countdown is an unsigned byte, so stepping below 0 gives 255 and lands here. From 2 it
    // runs 1, 0, 255 and is reloaded, which advances the icon's frame on every third visit.
    if (countdown > 64) {
      countdown = 2;
      ++g_hub_icon_frames[level];
    }
    const i32 anim = icon_anim(level);
    if (anim < 0) continue;
    const bool lifted = chosen && level == word(c, kHubChosenLevel);
    pose(r, anim, g_hub_icon_frames[level], b, lifted ? kChosenY : wadd(strip_y, 30 * kOne));
    sprite_draw_actor_simple(c);
    // The frame is read back from the actor after the draw, so a change made to it while drawing
    // carries into the next one.
    g_hub_icon_frames[level] = static_cast<u8>(r->frame);
  }
}

void draw_marker(u32 c, actor* r) {
  const i32 x = word(c, kHubMarkerX), y = word(c, kHubMarkerY), scale = word(c, kHubMarkerScale);
  pose(r, kAnimMarker, 0, x, y);
  r->scale_x = r->scale_y = scale;
  sprite_draw_actor(c);
  // The password appears once the marker's scale is exactly one. From then on each draw in this
  // state encodes it again and hands it to tov_save_checkpoint.
  if (scale == kOne) {
    const u32 mark = hle_scratch_mark();
    const u8 zero[20] = {};
    const u32 code = hle_scratch_copy(zero, sizeof zero);
    password_encode(code);
    tov_save_checkpoint(code);
    const i32 w = static_cast<i32>(text_width(code));
    // For a text 80 pixels wide and x = 160 the box runs from 122 to 210 and the text from 126 to
    // 206, which leaves 4 pixels on both sides. The shift of 6 must stay the same in both calls.
    const i32 box_w = wadd(w, 8 * kOne);
    packet_fill_rect(0, static_cast<u32>(wadd(wsub(x, box_w / 2), 6 * kOne)),
                     static_cast<u32>(wsub(y, 9 * kOne)), static_cast<u32>(box_w),
                     static_cast<u32>(13 * kOne), kPasswordBox, 0);
    text_print(static_cast<u32>(wadd(wsub(x, w / 2), 6 * kOne)), static_cast<u32>(wsub(y, 6 * kOne)), code);
    hle_scratch_release(mark);
  }
  r->scale_x = r->scale_y = kOne;
}

}  // namespace

void hub_controller_draw(u32 c) {
  actor* r = actor_at(c);
  const i32 strip_y = word(c, kHubStripY);
  const bool shown = strip_y > kStripHidden;
  draw_strip(c, r, strip_y);

  // Drawing is what counts this timer down. The beam is also drawn in the frame that takes it from
  // 1 to 0.
  if (const i32 timer = word(c, kHubTravelTimer); timer != 0) {
    set_word(c, kHubTravelTimer, wsub(timer, 1));
    draw_beam(c, r);
  }

  // The product is formed before the shift, in unsigned arithmetic so that a negative result is
  // well defined. Cursor 1 gives b = 120, which puts the first icon at 160, where the cursor
  // sprite is drawn; cursor 3 gives 40, where the left arrow takes the place of the hint.
  const i32 b = static_cast<i32>(static_cast<u32>(wsub(4, word(c, kHubCursor))) * 40u << 16);
  if (shown) {
    if (b <= kStep) {
      pose(r, kAnimArrow, 0, kStep, wadd(strip_y, 40 * kOne));
      sprite_draw_actor_simple(c);
    } else {
      pose(r, kAnimHint, static_cast<i32>(g_hub_hint_frame), b, wadd(strip_y, 40 * kOne));
      sprite_draw_actor_simple(c);
      g_hub_hint_frame = static_cast<u32>(r->frame) + 1;
    }
  }
  draw_icons(c, r, strip_y, b);

  // A level number outside the table means that no item is arriving, and the cursor is drawn
  // instead.
  if (const i32 arriving = word(c, kHubItemLevel); arriving >= 0 && arriving < static_cast<i32>(kHubLevels)) {
    const i32 anim = icon_anim(arriving);
    if (anim >= 0) {
      pose(r, anim, 0, word(c, kHubItemX), word(c, kHubItemY));
      r->scale_x = r->scale_y = word(c, kHubItemScale);
      sprite_draw_actor(c);
      r->scale_x = r->scale_y = kOne;
    }
  } else if (word(c, kHubCount) != 0 || shown) {
    const bool chosen = word(c, kHubChosenEntrance) != 0;
    pose(r, kAnimCursor, 0, 160 * kOne, chosen ? 64 * kOne : wadd(strip_y, 40 * kOne));
    sprite_draw_actor_simple(c);
  }

  if (word(c, kHubState) == 6) draw_marker(c, r);
}
RECOMP_CDECL(routine_address::hub_controller_draw, hub_controller_draw);
