// Glyph text and text actors. One actor draws every glyph of its string: it is pointed at the
// glyph's frame and drawn at the pen, then put back as it was.
#include "game/flow/menu_text.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "frontend/options_menu.h"
#include "game/actors/actor.h"
#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/collision/camera.h"
#include "game/collision/fixed.h"
#include "game/flow/level_start.h"
#include "game/platform/switch_cases.h"
#include "game/render/guest_text.h"
#include "game/render/sprites.h"
#include "graphics/game_words.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

i32 g_menu_wave_phase = -1;

namespace {

void menu_text_reset() { g_menu_wave_phase = -1; }
TOV_ON_RESET(menu_text_reset);

constexpr u32 kSizeNatural = 10;
constexpr u32 kFlashEndIndex = 10;
// Phase steps by wave speed code; code 3 has none, so such an item holds its phase.
constexpr std::array<i32, 4> kWaveSteps = {0x10000, 0x8000, 0x5555, 0};
constexpr u32 kLevelTextBit = 2;  // the current level's attribute byte 1

i32 scaled(i32 v, u32 size) { return static_cast<i32>(static_cast<i64>(v) * size / kSizeNatural); }

void draw_glyph(u32 a) {
  if (tov_options_scaled_text() != 0) {
    sprite_draw_actor_scaled(a);
  } else {
    sprite_draw_actor_simple(a);
  }
}

// The five behaviours of the kinds, in the order game/switch_cases.h lists them.
enum text_kind_case : u32 { kOwnSmall, kStringTable, kRecordTable, kOwnPicture, kOwnLarge, kKindCases };
static_assert(switch_cases::position_of(switch_cases::text_kind_own_large) == kOwnLarge);

// The case an entry of the draw handler's switch table names: the routine-address file's case
// at its address, else its rank among the table's distinct targets inside the handler, taking
// the cases' code to lie in the game in the order listed (an assumption); kKindCases when it is
// none of them.
u32 kind_case(u32 target) {
  const u32 named = switch_cases::case_of(switch_cases::case_switch::text_kind_cases, target);
  if (named != switch_cases::kNoCase) return named;
  std::array<u32, 6> targets{};
  u32 n = 0;
  for (u32 i = 0; i < targets.size(); ++i) {
    const u32 t = rd32(text_kind_cases + 4 * i);
    if (t >= menu_text_actor_address && t < actor_find_address) targets[n++] = t;
  }
  std::sort(targets.begin(), targets.begin() + n);
  const auto end = std::unique(targets.begin(), targets.begin() + n);
  const auto at = std::find(targets.begin(), end, target);
  if (at == end) return kKindCases;
  const u32 rank = static_cast<u32>(at - targets.begin());
  return rank < kKindCases ? rank : kKindCases;
}

void spell_own(const actor* r, u32 font, i32 phase, u32 text) {
  menu_spell_text(r->x, r->y, font, static_cast<u32>(r->local0), static_cast<u32>(kTextActorType), phase,
                  text, 0);
}

}  // namespace

u32 actor_find(u32 type, u32 id) {
  for (u32 l = 0; l < kActorLists; ++l) {
    for (u32 node = rd32(actor_list_header(l)); rd32(node) != 0; node = rd32(node)) {
      const actor* r = actor_at(node);
      if (static_cast<u32>(r->type) == type && static_cast<u32>(r->local0) == id) return node;
    }
  }
  return 0;
}
RECOMP_CDECL(actor_find_address, actor_find);

void menu_spell_text(i32 x, i32 y, u32 font, u32 id, u32 type, i32 phase, u32 text, u32 a) {
  if (text == 0) return;
  if (a == 0) a = actor_find(type, id);
  if (a == 0) return;  // no actor to draw with
  actor* r = actor_at(a);
  i32 advance = (font == kLargeFont ? 16 : 11) * kPixel;
  const i32 scale_x = r->scale_x, scale_y = r->scale_y, at_x = r->x, at_y = r->y, frame = r->frame;
  const i32 colour = r->effect_value;
  const u32 size = (r->path_flags >> kTextSizeShift) & 0xFF;
  if (size != 0 && size != kSizeNatural) {
    r->scale_x = scaled(r->scale_x, size);
    r->scale_y = scaled(r->scale_y, size);
    advance = scaled(advance, size);
  }
  r->x = x;
  r->y = y;
  const bool flash = (r->path_flags & kTextFlash) != 0;
  const u32 flash_index = (r->path_flags >> kTextFlashColourShift) & 15;
  if (flash) r->effect_value = static_cast<i32>(rd32(text_flash_colours + 4 * flash_index));
  guest_reader chars;
  i32 pen = x;
  for (u32 at = text;; ++at) {
    const u8 c = chars.byte(at);
    if (c == 0) break;
    if (c == ' ') {
      pen = wadd(pen, advance / 2 + 2 * kPixel);
      continue;
    }
    const i32 glyph = c - 32;
    r->x = pen;
    r->y = y;
    if (!flash && phase != -1) {
      const u32 sum = static_cast<u32>(pen) + static_cast<u32>(y) + static_cast<u32>(phase);
      const i32 t = ((static_cast<i32>(23 * sum) >> 16) + 13 * glyph) & 0xFF;
      r->y = wadd(y, 3 * sine_steps(t));
    }
    r->frame = glyph;
    r->flags2 |= kHostScaledMark;
    draw_glyph(a);
    r = actor_at(a);
    pen = wadd(pen, advance + 2 * kPixel);
  }
  if (flash) {
    if (flash_index == kFlashEndIndex) {
      r->path_flags &= ~kTextFlash;
    } else {
      r->path_flags += kTextFlashStep;
    }
  }
  r->scale_x = scale_x;
  r->scale_y = scale_y;
  r->x = at_x;
  r->y = at_y;
  r->frame = frame;
  r->effect_value = colour;
}

void menu_wave_advance(i32 step) {
  if (g_menu_wave_phase == -1) return;
  g_menu_wave_phase =
      static_cast<i32>((static_cast<u32>(g_menu_wave_phase) + static_cast<u32>(step)) & 0x7FFFFFFF);
}

void menu_text_actor(u32 a) {
  actor_at(a)->flags2 |= kHostScaledMark;
  if (camera_cull_actor(a) != 0) return;
  actor* r = actor_at(a);
  const u32 flags = r->path_flags;
  if ((flags & kTextHidden) != 0) return;
  if ((flags & (kTextHideOnLevelBit | kTextShowOnLevelBit)) != 0) {
    const bool level_bit = (rd8(level_attr_record(level_id) + kAttrFlags2) & kLevelTextBit) != 0;
    if ((flags & kTextHideOnLevelBit) != 0 && level_bit) return;
    if ((flags & kTextShowOnLevelBit) != 0 && !level_bit) return;
  }
  const i32 frame = r->frame;
  const i32 phase = frame == 0 ? g_menu_wave_phase : -1;
  const i32 kind = r->local5;
  const u32 index = static_cast<u32>(r->local6);
  const u32 own = static_cast<u32>(r->local1);
  const u32 which =
      kind >= 1 && kind <= 6 ? kind_case(rd32(text_kind_cases + 4 * static_cast<u32>(kind - 1))) : kOwnSmall;
  guest_reader table;
  switch (which) {
    case kOwnSmall:
      spell_own(r, kSmallFont, phase, own);
      break;
    case kStringTable:
      spell_own(r, kSmallFont, phase, table.word(text_kind_strings + 4 * index));
      break;
    case kRecordTable:
      // The record table ends where the string table begins.
      if (index < kTextKindRecords)
        spell_own(r, kSmallFont, phase, table.word(text_kind_records + 8 * index));
      break;
    case kOwnPicture:
      r->frame = 0;
      sprite_draw_actor_simple(a);
      break;
    case kOwnLarge:
      spell_own(r, kLargeFont, phase, own);
      break;
    default: {
      const u32 target = rd32(text_kind_cases + 4 * static_cast<u32>(kind - 1));
      if (recomp_lookup(target) == nullptr) {
        std::fprintf(stderr, "ITAIL: unresolved VA 0x%08X from 0x%08X\n", target, menu_text_actor_address);
      } else {
        recomp_icall(target, {a});
      }
      break;
    }
  }
  r = actor_at(a);
  r->frame = frame;
  if (frame == 0) menu_wave_advance(kWaveSteps[(flags >> kTextWaveSpeedShift) & 3]);
}
RECOMP_CDECL(menu_text_actor_address, menu_text_actor);
