// The game's bitmap font and its text: a 4-bit glyph picture at a fixed place in video memory,
// 96 glyph rectangles for the characters 32 to 127, and strings drawn as one draw-mode pair and
// one sprite pair per glyph.
#pragma once

#include <cstddef>
#include <initializer_list>

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// A glyph's rectangle inside the font picture, in pixels.
struct __attribute__((packed)) glyph_entry {
  i16 u, v, width, height;
};
static_assert(sizeof(glyph_entry) == 8);

// The font file, read whole: a palette header and 16 colours, the glyph table, the picture's
// size and its rows of width / 2 bytes.
inline constexpr u32 kFontPalette = 4, kFontGlyphs = 36, kFontGlyphCount = 96;
inline constexpr u32 kFontPictureWidth = 804, kFontPictureHeight = 806, kFontPixels = 808;
inline constexpr u32 kFontMaxWidth = 64, kFontMaxHeight = 128;

// The caller's font record; font_load writes these fields only.
struct __attribute__((packed)) font_record {
  u32 palette;  // palette_handle: file block + 4
  u32 file;     // the file block
  u8 first, last;
  u8 untouched[6];
  i32 spacing;  // after each glyph
};
static_assert(sizeof(font_record) == 20);
static_assert(offsetof(font_record, first) == 8);
static_assert(offsetof(font_record, spacing) == 16);

// The font picture's fixed place: x 1008 (16-bit units), line 384.
inline constexpr i16 kFontPlaceX = 1008, kFontPlaceY = 384;
// What the glyph writer needs of that place: texel origin and texture-page word.
inline constexpr guest_word<u32> font_texel_u{0x46A664};
inline constexpr guest_word<u32> font_texel_v{0x46A668};
inline constexpr guest_word<u32> font_page{0x46A66C};

// The font record all text uses; 0 until the first font_load.
inline constexpr guest_word<u32> current_font{0x4A2AF4};
// Where the next glyph goes, whole screen pixels.
inline constexpr guest_word<i32> text_position_x{0x4A2AF0};
inline constexpr guest_word<i32> text_position_y{0x4A2AEC};

void font_load(u32 font, u32 file, u32 member);
// The second half of font_load: takes the font file block of `size` bytes into the record and
// uploads its picture; a damaged file is not taken (the record's block and palette become 0)
// and the reason is returned.
const char* font_take(u32 font, u32 block, u32 size);
void font_free(u32 font);
// Formats (x, y 16.16) with the game's formatter and draws the line.
void text_print(u32 x, u32 y, u32 format, std::initializer_list<u32> args = {});
void text_draw_string(u32 x, u32 y, u32 string, u32 flag);
void text_draw_glyphs(u32 string, u32 flag);
// The string's width in the current font, 16.16.
u32 text_width(u32 string);
