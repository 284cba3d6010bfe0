// Font files as the game stores them, built for tests and the fuzzer's seeds: a palette header
// and 16 colours, 96 glyph rectangles, the picture's size and its 4-bit rows.
#pragma once

#include <cstring>
#include <vector>

#include "game/render/font.h"

namespace render_test {

struct font_file_spec {
  i16 width = 64, height = 120;
  // Glyph i (character 32 + i) lies in cell (i % 8, i / 8) of 8 x 10 pixels, 3 + i % 5 wide.
  i16 glyph_width(u32 i) const { return static_cast<i16>(3 + i % 5); }
  // Lower-case entries measured apart from the capitals.
  i16 lower_extra = 2;
};

inline std::vector<u8> font_file(const font_file_spec& spec = {}) {
  std::vector<u8> f(kFontPixels + static_cast<size_t>(spec.width / 2) * spec.height, 0);
  const u16 header[2] = {0, 0xFFFF};
  std::memcpy(f.data(), header, 4);
  for (u16 i = 0; i < 16; ++i) {
    const u16 c = static_cast<u16>(i * 0x0842 + (i ? 0x0421 : 0));
    std::memcpy(&f[kFontPalette + 2 * i], &c, 2);
  }
  for (u32 i = 0; i < kFontGlyphCount; ++i) {
    const u32 ch = 32 + i;
    glyph_entry g{static_cast<i16>(8 * (i % 8)), static_cast<i16>(10 * (i / 8)), spec.glyph_width(i), 8};
    if (ch >= 'a' && ch <= 'z') g.width = static_cast<i16>(g.width + spec.lower_extra);
    std::memcpy(&f[kFontGlyphs + 8 * i], &g, 8);
  }
  std::memcpy(&f[kFontPictureWidth], &spec.width, 2);
  std::memcpy(&f[kFontPictureHeight], &spec.height, 2);
  for (size_t i = kFontPixels; i < f.size(); ++i) f[i] = static_cast<u8>((i * 7 + 3) % 15 + 1) * 0x11 & 0xEF;
  return f;
}

}  // namespace render_test
