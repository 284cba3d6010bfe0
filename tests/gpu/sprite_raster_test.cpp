// The game's sprite and fill rasterizers on a small video memory: texel order, the clip and
// its quirks, modulation, transparency and the semi-transparent blend.
#include "game/gpu/sprite_raster.h"

#include <gtest/gtest.h>

#include "game/gpu/palette_tint.h"
#include "raster_world.h"

namespace {

using namespace raster_world;

class SpriteRaster : public RasterWorld {
 protected:
  // A 15-bit texture on the page at line 256 whose texel (u, v) is 0x100 + u + 0x1000 * (v & 1).
  void striped_texture(u32 columns, u32 rows) {
    page(0, 1, kDepth15);
    // No texel is 0, so each drawn one counts as non-zero. The low bits tell the column and bit 12
    // the parity of the row, so a wrong first u or an odd error in v shows.
    for (u32 v = 0; v < rows; ++v)
      for (u32 u = 0; u < columns; ++u) tex16(u, v, static_cast<u16>(0x100 + u + 0x1000 * (v & 1)));
  }
};

TEST_F(SpriteRaster, FourBitTexelsTakeTheLowNibbleFirst) {
  page(0, 1, kDepth4);
  const u16 clut = vram_palette_word(0, 500);
  std::vector<u16> entries(16);
  for (u32 i = 0; i < 16; ++i) entries[i] = static_cast<u16>(0x100 + i);
  palette(clut, entries);
  // Byte 2 holds texels 4 and 5, byte 3 texels 6 and 7. Starting at u = 5, the sprite takes the
  // high nibble 2, then 3 and 4, giving entries 0x102 to 0x104; texel 4, with value 1, must not
  // appear.
  tex8(2, 0, 0x21);
  tex8(3, 0, 0x43);
  raster_sprite_4bit(sprite(10, 10, 5, 0, 3, 1, clut));
  EXPECT_EQ(row(9, 14, 10), (std::vector<u16>{0, 0x102, 0x103, 0x104, 0}));
}

TEST_F(SpriteRaster, ColumnsAndRowsClipWithTheGameQuirks) {
  struct edge_case {
    const char* what;
    clip c;
    int x, y, width, height;
    int first_x, columns, first_u;  // columns drawn on the first drawn row
    int first_y, rows, first_v;
  };
  // A cut on the left or top moves the first texel too: x = 13 against left = 16 skips 3 columns,
  // so 7 of 10 remain from u = 3. After such a cut the clip's width or height word limits the
  // rest. With y = 15, top = 20 and height word 2, 5 rows would remain but only 2 are drawn,
  // although bottom is 232. Without it the right or bottom edge decides: 320 - 8 = 312 columns.
  const edge_case cases[] = {
      {"3 left of the clip", {16, 320, 0, 512, 304, 512}, 13, 10, 10, 2, 16, 7, 3, 10, 2, 0},
      {"wider than the clip on both sides keeps the clip width",
       {0, 320, 0, 512, 320, 512},
       -8,
       10,
       400,
       1,
       0,
       320,
       8,
       10,
       1,
       0},
      {"overhanging the right only", {0, 320, 0, 512, 320, 512}, 8, 10, 400, 1, 8, 312, 0, 10, 1, 0},
      {"right edge on the clip's right edge",
       {0, 320, 0, 512, 320, 512},
       300,
       10,
       20,
       1,
       300,
       20,
       0,
       10,
       1,
       0},
      {"above the top, cut to the clip height", {0, 320, 20, 232, 320, 2}, 5, 15, 4, 10, 5, 4, 0, 20, 2, 5},
      {"below the bottom edge", {0, 320, 0, 30, 320, 30}, 5, 28, 4, 10, 5, 4, 0, 28, 2, 0},
      {"entirely left", {16, 320, 0, 512, 304, 512}, 6, 10, 10, 1, 0, 0, 0, 0, 0, 0},
      {"at the right edge", {0, 320, 0, 512, 320, 512}, 320, 10, 10, 1, 0, 0, 0, 0, 0, 0},
      {"zero width", {0, 320, 0, 512, 320, 512}, 10, 10, 0, 1, 0, 0, 0, 0, 0, 0},
      {"negative height", {0, 320, 0, 512, 320, 512}, 10, 10, 5, -1, 0, 0, 0, 0, 0, 0},
  };
  for (const edge_case& e : cases) {
    SCOPED_TRACE(e.what);
    fill_px(0, 0, 1024, 40, 0);
    striped_texture(420, 12);
    set_clip({e.c.left, e.c.right, e.c.top, e.c.bottom, e.c.width, e.c.height});
    raster_sprite_15bit(sprite(e.x, e.y, 0, 0, e.width, e.height));
    int drawn = 0;
    // The count covers the full 1024 pixels of each cleared line, not just the clip, so a run past
    // the right edge is seen.
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < 1024; ++x) drawn += px(x, y) != 0;
    EXPECT_EQ(drawn, e.columns * e.rows);
    for (int j = 0; j < e.rows; ++j)
      for (int i = 0; i < e.columns; ++i)
        ASSERT_EQ(px(e.first_x + i, e.first_y + j), 0x100 + e.first_u + i + 0x1000 * ((e.first_v + j) & 1))
            << "pixel " << i << ", " << j;
  }
}

TEST_F(SpriteRaster, FifteenBitModulationAndTransparency) {
  struct colour_case {
    u8 r, g, b;
    u16 texel, under, want;
  };
  // 0x2EFF is red 31, green 23, blue 11: red cannot rise above 31 under a tint of 200. Whether a
  // pixel is drawn depends on the texel before modulation, so 0x0001 darkened to 0 still replaces
  // 0x1111, while texel 0 leaves it. A texel taken whole keeps bit 15, as 0x8001 shows.
  const colour_case cases[] = {
      {200, 100, 50, 0x7FFF, 0x1111, 0x2EFF}, {200, 100, 50, 0xFFFF, 0x1111, 0x2EFF},   // bit 15 dropped
      {200, 100, 50, 0x0000, 0x1111, 0x1111},                                           // not drawn
      {128, 64, 64, 0x7FFF, 0x1111, 0x7FFF},  {128, 64, 64, 0x8001, 0x1111, 0x8001},    // one 128: whole
      {128, 0, 0, 0x1234, 0x1111, 0x1234},    {127, 127, 127, 0x0001, 0x1111, 0x0000},  // black, drawn
  };
  page(0, 1, kDepth15);
  for (const colour_case& c : cases) {
    tex16(0, 0, c.texel);
    set_px(4, 4, c.under);
    raster_sprite_15bit(sprite(4, 4, 0, 0, 1, 1, 0, c.r, c.g, c.b));
    EXPECT_EQ(px(4, 4), c.want) << int(c.r) << "," << int(c.g) << "," << int(c.b) << " texel " << c.texel;
  }
}

TEST_F(SpriteRaster, SemiMembersBlendOnlyMarkedTexels) {
  const u16 clut = vram_palette_word(0, 500);
  palette(clut, {0, 0x8000, 0x1234});
  page(0, 1, kDepth4);
  tex8(0, 0, 0x21);  // entries 1 then 2
  fill_px(0, 0, 4, 1, 0x7FFF);
  raster_sprite_4bit(sprite(0, 0, 0, 0, 2, 1, clut));
  EXPECT_EQ(row(0, 2, 0), (std::vector<u16>{0x8000, 0x1234}));
  fill_px(0, 0, 4, 1, 0x7FFF);
  raster_sprite_4bit_semi(sprite(0, 0, 0, 0, 3, 1, clut));
  // 0x8000 is black with the mark bit, so over white each channel becomes 31 / 2 = 15, which is
  // 0x3DEF with bit 15 clear. 0x1234 has no mark and is copied.
  EXPECT_EQ(row(0, 3, 0), (std::vector<u16>{0x3DEF, 0x1234, 0x7FFF}));  // entry 0 not drawn

  page(0, 1, kDepth8);
  tex8(0, 0, 1);
  tex8(1, 0, 2);
  fill_px(0, 0, 2, 1, 0x7FFF);
  raster_sprite_8bit_semi(sprite(0, 0, 0, 0, 2, 1, clut));
  EXPECT_EQ(row(0, 2, 0), (std::vector<u16>{0x3DEF, 0x1234}));

  page(0, 1, kDepth15);
  tex16(0, 0, 0x1234);
  tex16(1, 0, 0x8421);
  tex16(2, 0, 0);
  fill_px(0, 0, 3, 1, 0x1234);
  raster_sprite_15bit_semi(sprite(0, 0, 0, 0, 3, 1, 0, 10, 10, 10));  // never modulated
  // Each side is halved before the sum. Green is 1 in the texel and 17 below, giving 0 + 8 = 8 and
  // not 9; red gives 0 + 10 and blue 0 + 2, hence 0x090A.
  EXPECT_EQ(row(0, 3, 0), (std::vector<u16>{0x1234, 0x090A, 0x1234}));
}

TEST_F(SpriteRaster, PaletteMembersTintAndKeepTheCacheEvenWhenNothingIsDrawn) {
  const u16 clut = vram_palette_word(16, 500);
  palette(clut, {0, 0x7FFF, 0x0001});
  page(1, 1, kDepth8);
  tex8(0, 0, 1);
  tex8(1, 0, 2);
  raster_sprite_8bit(sprite(0, 0, 0, 0, 2, 1, clut, 64, 64, 64));
  EXPECT_EQ(row(0, 2, 0), (std::vector<u16>{15 | 15 << 5 | 15 << 10, 0}));  // the tint darkens 1 to 0

  // A sprite of width 0 still tints, so the next sprite of that colour finds the old entries.
  raster_sprite_8bit(sprite(0, 0, 0, 0, 0, 1, clut, 200, 200, 200));
  // This writes the colours straight into memory, and the next draw must still show the earlier
  // tint of 0x7FFF, clamped to 31 in each channel. A fresh tint of 0x0421 at 200 would come out
  // far darker.
  palette(clut, {0, 0x0421, 0x0001});
  raster_sprite_8bit(sprite(0, 1, 0, 0, 1, 1, clut, 200, 200, 200));
  EXPECT_EQ(px(0, 1), 31 | 31 << 5 | 31 << 10);
}

TEST_F(SpriteRaster, FillsCutOnBothSides) {
  struct fill_case {
    const char* what;
    clip c;
    int x, y, width, height;
    int first_x, columns, first_y, rows;
  };
  // Fills are cut by the four edges alone. In the third case the size words say 100 by 10, yet 320
  // by 224 pixels are drawn, unlike the sprites above. A fill that ends exactly on the left edge,
  // 5 + 5 = 10, draws nothing; one column more draws one.
  const fill_case cases[] = {
      {"5 wide from left - 5", {10, 320, 0, 512, 310, 512}, 5, 0, 5, 2, 0, 0, 0, 0},
      {"6 wide from left - 5", {10, 320, 0, 512, 310, 512}, 5, 0, 6, 2, 10, 1, 0, 2},
      {"both sides, never by the clip's size", {0, 320, 8, 232, 100, 10}, -10, 4, 400, 300, 0, 320, 8, 224},
      {"inside", {0, 320, 0, 512, 320, 512}, 3, 5, 7, 2, 3, 7, 5, 2},
      {"at the bottom edge", {0, 320, 0, 100, 320, 100}, 0, 100, 7, 2, 0, 0, 0, 0},
      {"negative width", {0, 320, 0, 512, 320, 512}, 50, 0, -3, 2, 0, 0, 0, 0},
  };
  for (const fill_case& e : cases) {
    SCOPED_TRACE(e.what);
    fill_px(0, 0, 1024, 240, 0);
    set_clip({e.c.left, e.c.right, e.c.top, e.c.bottom, e.c.width, e.c.height});
    raster_fill_rect(e.x, e.y, e.width, e.height, 0x1234, 0);
    int drawn = 0;
    for (int y = 0; y < 240; ++y)
      for (int x = 0; x < 1024; ++x) drawn += px(x, y) != 0;
    EXPECT_EQ(drawn, e.columns * e.rows);
    // The count and the two opposite corners together fix where the rectangle lies; empty cases
    // have no corners to read.
    if (e.columns) {
      EXPECT_EQ(px(e.first_x, e.first_y), 0x1234);
      EXPECT_EQ(px(e.first_x + e.columns - 1, e.first_y + e.rows - 1), 0x1234);
    }
  }
}

TEST_F(SpriteRaster, FillColourRules) {
  fill_px(0, 0, 4, 1, 0x7FFF);
  // The last argument selects blending when it is 1 or 2. Colour 0 is a real colour for a fill:
  // opaque it writes black, blended it halves white to 0x3DEF. 0x8842 has 2 in each channel and
  // adds 1 to each, which is the 0x0421 below.
  raster_fill_rect(0, 0, 2, 1, 0, 2);
  raster_fill_rect(2, 0, 1, 1, 0, 0);
  raster_fill_rect(3, 0, 1, 1, 0x8842, 1);  // every pixel of a semi fill is averaged
  EXPECT_EQ(row(0, 4, 0), (std::vector<u16>{0x3DEF, 0x3DEF, 0, 0x3DEF + 0x0421}));
}

// A clip far wider than video memory: runs go on through the following lines, and what would
// lie outside video memory is dropped (the guards judge).
TEST_F(SpriteRaster, HugeClipsStayInsideVideoMemory) {
  set_clip({-0x40000000, 0x40000000, -0x40000000, 0x40000000, 0x7FFFFFFF, 0x7FFFFFFF});
  // Only pixels 1000 to 1023 of the last line exist. The other 76 of that row and both further
  // rows fall past the end.
  raster_fill_rect(1000, 511, 100, 3, 0x0101, 0);
  EXPECT_EQ(px(1023, 511), 0x0101);
  EXPECT_EQ(px(0, 0), 0);  // no wrap to the start
  raster_fill_rect(-0x10000000, -0x100000, 0x7FFFFFFF, 0x7FFFFFFF, 0x0202, 2);
  raster_fill_rect(-0x10000000, -0x100000, 0x7FFFFFFF, 0x7FFFFFFF, 0x7C00, 0);
  EXPECT_EQ(px(0, 0), 0x7C00);
  EXPECT_EQ(px(1023, 511), 0x7C00);
  page(15, 1, kDepth15);
  raster_sprite_15bit_semi(sprite(-32768, -32768, 255, 255, 32767, 32767));
  raster_sprite_4bit(sprite(-32768, 500, 255, 255, 32767, 32767));
}

}  // namespace
