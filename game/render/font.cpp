/*
 * Takes a font file block into a font record, places its picture in video memory and turns strings
 * into packet pairs on the display chain. Loading checks the block, stores its address in the
 * record and sets the texel origin and page word that the glyph writer reads later. Text goes from
 * text_print through the formatter to text_draw_string, which sets the position words, and on to
 * text_draw_glyphs, which advances them. Without a usable current font, drawing emits nothing and
 * text_width gives 0.
 */
#include "game/render/font.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/gpu/vram_lib.h"
#include "game/platform/files.h"
#include "game/platform/memory.h"
#include "game/render/arena.h"
#include "game/render/fade.h"
#include "game/render/guest_text.h"
#include "game/render/text_format.h"
#include "game/render/vram_cache.h"
#include "graphics/display_packet.h"
#include "graphics/game_words.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"

namespace {

constexpr u8 kFirstChar = 32, kLastChar = 127;
// Fields of the player's actor record that the glyphs' shift reads.
constexpr u32 kActorX = offsetof(actor, x), kActorY = offsetof(actor, y);
constexpr u32 kActorLastDrawFrame = offsetof(actor, last_draw_frame), kActorDrawnX = offsetof(actor, drawn_x),
              kActorDrawnY = offsetof(actor, drawn_y);

// Why a font block cannot be used, or nullptr.
const char* font_fault(u32 block, u32 size) {
  if (block == 0) return "cannot be read";
  if (!guest_span_ok(block, size)) return "is not in memory";
  // The picture's size words sit at 804 and 806, so this test must come before they are read; it
  // also keeps the subtraction further down from wrapping.
  if (size < kFontPixels) return "is shorter than its header and glyph table";
  const i16 w = static_cast<i16>(rd16(block + kFontPictureWidth)),
            h = static_cast<i16>(rd16(block + kFontPictureHeight));
  if (w <= 0 || h <= 0 || w > static_cast<i16>(kFontMaxWidth) || h > static_cast<i16>(kFontMaxHeight))
    return "has a picture larger than 64 x 128 or none";
  // Two 4-bit pixels share a byte: a 64 x 128 picture needs 32 * 128 = 4096 bytes after the first
  // 808.
  if (size - kFontPixels < static_cast<u32>(w / 2 * h)) return "is shorter than its picture";
  return nullptr;
}

// The font text is drawn with: its record when its file block is there.
u32 usable_font() {
  const u32 font = current_font;
  if (font == 0 || !guest_span_ok(font, sizeof(font_record))) return 0;
  const u32 block = guest_rec<font_record>(font)->file;
  // Only the first 808 bytes are checked, enough for the palette and glyph table; text is drawn
  // from the picture in video memory, not from the block.
  return block != 0 && guest_span_ok(block, kFontPixels) ? font : 0;
}

// Whether signed byte c lies within the font's characters, compared as the game does (bytes
// from 128 sign-extend past any last character).
bool in_font(const font_record& f, i8 c) {
  const u32 v = static_cast<u32>(static_cast<i32>(c));
  // Byte 0x80 becomes 0xFFFFFF80 and fails against last. The final test keeps the index inside the
  // 96-entry table whatever range the record holds.
  return v >= f.first && v <= f.last && v - f.first < kFontGlyphCount;
}

// The index is not checked here, so in_font must have accepted c. With first = 32, 'A' (65) is
// entry 33, at 36 + 8 * 33 = 300 in the block.
glyph_entry glyph(const font_record& f, i8 c) {
  return guest_read<glyph_entry>(f.file + kFontGlyphs +
                                 sizeof(glyph_entry) * static_cast<u32>(static_cast<i32>(c) - f.first));
}

// The glyphs' in-between shift, from the player's movement since its last drawing.
inbetween_shift player_shift() {
  const u32 a = player_actor;
  // Movement is measured only if the player was last drawn exactly one frame ago; an older drawn
  // position would span several frames.
  if (a == 0 || !guest_span_ok(a, kActorDrawnY + 4) ||
      rd32(a + kActorLastDrawFrame) != static_cast<u32>(frame_counter.get()) - 1u)
    return {0, 0};
  auto half = [](u32 now, u32 drawn, i16 view_half) {
    const i32 d = static_cast<i32>(now - drawn);
    const i16 whole = static_cast<i16>((d < 0 ? d + 0x10000 : d) >> 16);
    // A move of 3.5 pixels (0x38000) is 3 whole pixels, halved to 1, less the view's own half
    // step.
    return static_cast<i16>((whole >> 1) - view_half);
  };
  const i16 sx = half(rd32(a + kActorX), rd32(a + kActorDrawnX), view_half_step_x);
  const i16 sy = half(rd32(a + kActorY), rd32(a + kActorDrawnY), view_half_step_y);
  // A large jump in position is not treated as movement: past 100 pixels in all, both sprites of a
  // pair coincide.
  if (std::abs(sx) + std::abs(sy) > 100) return {0, 0};
  return {sx, sy};
}

// Jump targets in the glyph loop, reached only by the routine's own jumps.
[[noreturn]] void glyphs_interior(u32 entry) {
  hle_fatal("text_draw_glyphs: interior entry 0x%08X entered from outside its routine", entry);
}
RECOMP_ENTRY(0x43F91E, glyphs_interior);
RECOMP_ENTRY(0x43F99A, glyphs_interior);
RECOMP_ENTRY(0x43FA4C, glyphs_interior);

}  // namespace

void font_load(u32 font, u32 file, u32 member) {
  font_record* f = guest_rec<font_record>(font);
  // Set before the load, so the record has its range and spacing even when the file is refused.
  // Spacing -1 advances an 8-pixel glyph by 7.
  f->first = kFirstChar;
  f->last = kLastChar;
  f->spacing = -1;
  const u32 block = file_load_member(file, member);
  const u32 size = block ? win32_call<"GlobalSize">(block) : 0;
  if (const char* why = font_take(font, block, size)) {
    // Outside data: a damaged font is not taken, so text draws nothing with it.
    std::fprintf(stderr, "[font] member %u of the font file %s\n", member, why);
    // A refused block still belongs to this routine. The record's file is already 0, so font_free
    // will not free it a second time.
    if (block) mem_free(block);
  }
}

const char* font_take(u32 font, u32 block, u32 size) {
  font_record* f = guest_rec<font_record>(font);
  if (const char* why = font_fault(block, size)) {
    f->file = 0;
    f->palette = 0;
    return why;
  }
  f->file = block;
  f->palette = block + kFontPalette;
  // The first font accepted becomes current; taking another later does not replace it.
  if (current_font == 0) current_font = font;
  const u32 mark = hle_scratch_mark();
  const u32 rect = hle_scratch(sizeof(vram_rect));
  // Four 4-bit pixels fill one 16-bit unit, so 64 pixels are 16 units. The largest picture ends at
  // 1008 + 16 = 1024 and 384 + 128 = 512.
  const vram_rect r{kFontPlaceX, kFontPlaceY,
                    static_cast<i16>(static_cast<i16>(rd16(block + kFontPictureWidth)) >> 2),
                    static_cast<i16>(rd16(block + kFontPictureHeight))};
  guest_write(rect, r);
  vram_upload_rect(rect, block + kFontPixels);
  // The fixed place gives u = 48 * 4 = 192, v = 128 and page word 16 | 15 = 31. A 64-pixel picture
  // then ends at u = 255, the last value a sprite's byte can hold.
  font_texel_u = (kFontPlaceX & 63) * 4;
  font_texel_v = kFontPlaceY & 255;
  font_page = ((kFontPlaceY & 256) >> 4) | ((kFontPlaceX >> 6) & 15);
  vram_reserve_rect(rect, 1);
  hle_scratch_release(mark);
  return nullptr;
}

void font_free(u32 font) {
  const u32 block = guest_rec<font_record>(font)->file;
  if (block != 0) mem_free(block);
}

void text_print(u32 x, u32 y, u32 format, std::initializer_list<u32> args) {
  const u32 mark = hle_scratch_mark();
  const u32 buffer = hle_scratch(kTextLineBytes);
  // One slot more than the arguments, so an empty list still asks for 4 bytes.
  const u32 slots = hle_scratch(4 * static_cast<u32>(args.size()) + 4);
  u32 at = slots;
  for (u32 a : args) {
    wr32(at, a);
    at += 4;
  }
  text_format(buffer, format, slots);
  text_draw_string(x, y, buffer, 0);
  // The glyph writer reads the string straight from the scratch buffer, so release comes after
  // drawing.
  hle_scratch_release(mark);
}

void text_draw_string(u32 x, u32 y, u32 string, u32 flag) {
  // The shift drops the fraction downwards: 10.75 becomes 10, -0.5 becomes -1.
  text_position_x = static_cast<i32>(x) >> 16;
  text_position_y = static_cast<i32>(y) >> 16;
  text_draw_glyphs(string, flag);
}

void text_draw_glyphs(u32 string, u32) {
  const u32 font = usable_font();
  if (font == 0) return;
  const font_record f = guest_read<font_record>(font);
  // The draw-mode pair is taken before the palette fetch, whose upload may take arena space too.
  const u32 mode = packet_alloc(2 * sizeof(draw_mode_packet));
  const u32 palette = vram_cache_fetch_palette(f.palette) & 0xFFFF;
  // Nothing is linked yet at this point, so the draw-mode pair simply stays off the chain.
  if (palette == 0) return;  // reported by the fetch
  const u32 page = font_page;
  packet_set_draw_mode(mode, 0, 1, page);
  draw_mode_cache = static_cast<u16>(page);
  guest_write(mode + sizeof(draw_mode_packet), guest_read<draw_mode_packet>(mode));
  chain_append_pair(mode, mode + sizeof(draw_mode_packet));
  const inbetween_shift shift = player_shift();
  // Colour and palette are filled once for the whole string; position, texels and size change with
  // each glyph.
  sprite_packet s{};
  const u32 colour = packet_colour_word(screen_tint_red, screen_tint_green, screen_tint_blue, kPacketSprite);
  std::memcpy(&s.head.red, &colour, 4);
  s.palette = static_cast<u16>(palette);
  const u32 u0 = font_texel_u, v0 = font_texel_v;
  guest_reader text;
  for (u32 i = string;; ++i) {
    i8 c = static_cast<i8>(text.byte(i));
    if (c == 0) break;
    if (c >= 'a' && c <= 'z') c = static_cast<i8>(c - 32);  // drawn with the capitals
    // A character outside the font is skipped without moving the position, so it leaves no gap.
    if (!in_font(f, c)) continue;
    const glyph_entry g = glyph(f, c);
    s.x = static_cast<i16>(text_position_x.get());
    s.y = static_cast<i16>(text_position_y.get());
    s.u = static_cast<u8>(g.u + u0);
    s.v = static_cast<u8>(g.v + v0);
    s.width = g.width;
    s.height = g.height;
    const u32 block = packet_alloc(2 * sizeof(sprite_packet));
    guest_write(block, s);
    sprite_packet second = s;
    // The pair's second sprite differs only in position, set back by the player's in-between
    // shift.
    second.x = static_cast<i16>(s.x - shift.x);
    second.y = static_cast<i16>(s.y - shift.y);
    guest_write(block + sizeof(sprite_packet), second);
    chain_append_pair(block, block + sizeof(sprite_packet));
    // The position stays in the guest words after the last glyph, so another text_draw_glyphs call
    // carries on from there.
    text_position_x = static_cast<i32>(static_cast<u32>(text_position_x.get()) + static_cast<u32>(g.width) +
                                       static_cast<u32>(f.spacing));
  }
}

u32 text_width(u32 string) {
  const u32 font = usable_font();
  if (font == 0) return 0;
  const font_record f = guest_read<font_record>(font);
  guest_reader text;
  u32 sum = 0;
  for (u32 i = string;; ++i) {
    const i8 c = static_cast<i8>(text.byte(i));
    if (c == 0) break;
    // Spacing counts after the last glyph too: two 8-pixel glyphs at spacing -1 give 14, returned
    // as 0xE0000.
    if (in_font(f, c)) sum += static_cast<u32>(glyph(f, c).width + f.spacing);
  }
  return sum << 16;
}
