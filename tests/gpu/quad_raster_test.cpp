// The game's textured-quad rasterizers and span fillers: span widths and cuts, the rectangle
// path and its mirroring, the polygon walk's coverage, and quads that must end early.
#include "game/gpu/quad_raster.h"

#include <gtest/gtest.h>

#include "raster_world.h"

namespace {

using namespace raster_world;

// Draws quads and single spans into a fake video memory and reads the pixels back. A test first
// sets the texture page, clip or palette, which later draws keep using, then passes packet corners
// or 16.16 fixed-point span ends to a rasterizer. Coverage checks take a pixel of 0 as undrawn, so
// their texels are nonzero and lines are cleared before being drawn again.
constexpr i32 fx(double v) { return static_cast<i32>(v * 65536); }

class QuadRaster : public RasterWorld {
 protected:
  // 15-bit texture on the page at line 256: texel (u, v) = 0x100 + u + 0x1000 * v.
  void texture(u32 columns, u32 rows) {
    // The 0x100 base keeps texel (0, 0) from reading as undrawn. Only 16 rows have distinct
    // values: v = 16 would wrap to those of v = 0.
    page(0, 1, kDepth15);
    for (u32 v = 0; v < rows; ++v)
      for (u32 u = 0; u < columns; ++u) tex16(u, v, static_cast<u16>(0x100 + u + 0x1000 * v));
  }
  static u16 texel(int u, int v) { return static_cast<u16>(0x100 + u + 0x1000 * v); }
  // Drawn pixels of line y (x below 1024).
  std::vector<int> drawn_in_row(int y) const {
    std::vector<int> xs;
    for (int x = 0; x < 1024; ++x)
      if (px(x, y) != 0) xs.push_back(x);
    return xs;
  }
  int drawn_rows(int y0, int y1) const {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += !drawn_in_row(y).empty();
    return n;
  }
};

TEST_F(QuadRaster, SpanWidthsAndCuts) {
  struct span_case {
    const char* what;
    clip c;
    double left, right;
    std::vector<int> pixels;
    int first_u;
  };
  // A span fills one pixel more than its whole width, from the pixel holding its left end: 1.75 to
  // 3.5 has whole width 1 and fills 1 and 2. Whole width 0 draws nothing. The right cut is counted
  // from the right end's pixel, so a clip right of 3 removes pixel 2 although it lies inside the
  // clip.
  const span_case cases[] = {
      {"1.75 to 3.5", kFullClip, 1.75, 3.5, {1, 2}, 0},
      {"1.25 to 3.5", kFullClip, 1.25, 3.5, {1, 2, 3}, 0},
      {"10.0 to 10.9 is narrower than a pixel", kFullClip, 10.0, 10.9, {}, 0},
      {"right end in the clip's left pixel", {3, 1024, 0, 512, 1021, 512}, 0.0, 3.5, {}, 0},
      {"cut from the right end's pixel", {0, 3, 0, 512, 3, 512}, 1.75, 3.5, {1}, 0},
      {"starting left of the clip", {2, 1024, 0, 512, 1022, 512}, -2.0, 5.0, {2, 3, 4, 5}, 4},
      {"left of the clip right", {0, 10, 0, 512, 10, 512}, 10.0, 12.0, {}, 0},
  };
  texture(16, 1);
  for (const span_case& s : cases) {
    SCOPED_TRACE(s.what);
    fill_px(0, 7, 1024, 1, 0);
    set_clip(s.c);
    const i32 w = (fx(s.right) - fx(s.left)) >> 16;
    quad_span_15bit(fx(s.left), fx(s.right), 0, 0, fx(w), 0, fx(7), 0);  // one texel per pixel
    EXPECT_EQ(drawn_in_row(7), s.pixels);
    if (!s.pixels.empty()) {
      // Pixels cut on the left still use up texels: from -2.0 to a clip left of 2, four are
      // skipped and u starts at 4.
      EXPECT_EQ(px(s.pixels[0], 7), texel(s.first_u, 0));
    }
  }
}

TEST_F(QuadRaster, RectanglePathCoversWidthByHeight) {
  texture(16, 8);
  // Corners run top-left, top-right, bottom-left, bottom-right, as x, y, u, v. The right and
  // bottom edges are excluded, unlike the extra pixel of a span.
  RasterWorld::corner c[4] = {{10, 20, 0, 0}, {18, 20, 8, 0}, {10, 26, 0, 6}, {18, 26, 8, 6}};
  quad_raster_15bit(quad(c), 0);
  EXPECT_EQ(drawn_rows(0, 40), 6);
  for (int y = 20; y < 26; ++y) {
    ASSERT_EQ(drawn_in_row(y), (std::vector<int>{10, 11, 12, 13, 14, 15, 16, 17}));
    for (int x = 10; x < 18; ++x) ASSERT_EQ(px(x, y), texel(x - 10, y - 20));
  }
}

TEST_F(QuadRaster, OtherVertexOrderWalksThePolygonOneWider) {
  texture(16, 8);
  // 0 top-right, 1 bottom-right, 2 top-left, 3 bottom-left; no texel coordinate 0 (read as 256
  // in u3 and v2).
  RasterWorld::corner c[4] = {{18, 20, 9, 1}, {18, 26, 9, 7}, {10, 20, 1, 1}, {10, 26, 1, 7}};
  quad_raster_15bit(quad(c), 0);
  EXPECT_EQ(drawn_rows(0, 40), 6);
  for (int y = 20; y < 26; ++y) EXPECT_EQ(drawn_in_row(y).size(), 9u) << "line " << y;
}

TEST_F(QuadRaster, MirroredRectanglesStepBackwards) {
  texture(16, 8);
  // Corner 0 is on the right, so u grows leftwards: pixel 17 shows texel 1 and pixel 10 texel 8.
  // Texel 0 would fall on x 18, which is not drawn.
  RasterWorld::corner mx[4] = {{18, 20, 0, 0}, {10, 20, 8, 0}, {18, 26, 0, 6}, {10, 26, 8, 6}};
  quad_raster_15bit(quad(mx), 0);
  for (int x = 10; x < 18; ++x) EXPECT_EQ(px(x, 20), texel(18 - x, 0)) << x;  // u0 + 1 at x0 - 1
  EXPECT_EQ(px(18, 20), 0);

  fill_px(0, 0, 1024, 40, 0);
  RasterWorld::corner my[4] = {{10, 26, 0, 0}, {18, 26, 8, 0}, {10, 20, 0, 6}, {18, 20, 8, 6}};
  quad_raster_15bit(quad(my), 0);
  for (int y = 20; y < 26; ++y) EXPECT_EQ(px(10, y), texel(0, 26 - y)) << y;  // v0 + 1 at y0 - 1
  EXPECT_EQ(px(10, 26), 0);
}

TEST_F(QuadRaster, FarCoordinateZeroIsTwoFiftySix) {
  texture(256, 1);
  RasterWorld::corner c[4] = {{0, 30, 0, 0}, {256, 30, 0, 0}, {0, 31, 0, 1}, {256, 31, 0, 1}};
  quad_raster_15bit(quad(c), 0);
  for (int x = 0; x < 256; ++x) ASSERT_EQ(px(x, 30), texel(x, 0)) << x;
  EXPECT_EQ(px(256, 30), 0);
}

TEST_F(QuadRaster, MirroredWiderThanTheClipKeepsTexelsAligned) {
  texture(256, 1);
  set_clip({100, 200, 0, 512, 100, 512});
  // Pixels 274 down to 200 are clipped but must still advance u by 75, so the first visible pixel,
  // 199, shows texel 76.
  RasterWorld::corner c[4] = {{275, 40, 0, 0}, {25, 40, 250, 0}, {275, 41, 0, 1}, {25, 41, 250, 1}};
  quad_raster_15bit(quad(c), 0);
  for (int x = 100; x < 200; ++x) ASSERT_EQ(px(x, 40), texel(275 - x, 0)) << x;
  EXPECT_EQ(px(99, 40), 0);
  EXPECT_EQ(px(200, 40), 0);
}

TEST_F(QuadRaster, DegenerateAndClimbingQuadsEnd) {
  struct shape_case {
    const char* what;
    RasterWorld::corner c[4];
    int rows;  // lines drawn, none from the line where the perimeter turns
  };
  const shape_case cases[] = {
      {"four equal y", {{10, 50, 0, 0}, {30, 50, 8, 0}, {5, 50, 0, 8}, {40, 50, 8, 8}}, 0},
      {"flat first forward edge", {{10, 50, 0, 0}, {30, 50, 8, 0}, {20, 60, 0, 8}, {40, 50, 8, 8}}, 0},
      {"rectangle pattern of width 0", {{10, 50, 0, 0}, {10, 50, 0, 0}, {10, 60, 0, 8}, {10, 60, 0, 8}}, 0},
      {"bow-tie", {{10, 50, 0, 0}, {40, 80, 8, 8}, {10, 80, 0, 8}, {40, 50, 8, 0}}, 29},
      {"climbing", {{10, 50, 0, 0}, {30, 80, 8, 0}, {20, 90, 0, 8}, {50, 60, 8, 8}}, 27},
      {"above the clip", {{10, -50, 0, 0}, {30, -50, 8, 0}, {10, -40, 0, 8}, {31, -40, 8, 8}}, 0},
  };
  texture(16, 16);
  for (const shape_case& s : cases) {
    SCOPED_TRACE(s.what);
    fill_px(0, 0, 1024, 200, 0);
    quad_raster_15bit(quad(s.c), 0);
    EXPECT_EQ(drawn_rows(0, 200), s.rows);
    EXPECT_EQ(drawn_rows(80, 200), 0);
  }
}

TEST_F(QuadRaster, PaletteDepthsNibblesAndTint) {
  const u16 clut = vram_palette_word(0, 500);
  std::vector<u16> entries(256);
  for (u32 i = 0; i < 256; ++i) entries[i] = static_cast<u16>(0x200 + i);
  palette(clut, entries);
  page(0, 1, kDepth4);
  tex8(2, 0, 0x54);  // texel 4 = 4, texel 5 = 5
  tex8(2, 1, 0x54);
  RasterWorld::corner rect[4] = {{0, 0, 4, 0}, {2, 0, 6, 0}, {0, 1, 4, 1}, {2, 1, 6, 1}};
  quad_raster_4bit(quad(rect, clut), 0);
  EXPECT_EQ(row(0, 3, 0), (std::vector<u16>{0x204, 0x205, 0}));
  // The same texels through the polygon walk and its span filler.
  RasterWorld::corner tri[4] = {{0, 2, 4, 0}, {2, 2, 6, 0}, {0, 4, 4, 0}, {1, 4, 5, 0}};
  // Corner 3 at x 1 instead of 2 breaks the rectangle pattern, which sends this quad to the
  // polygon walk.
  quad_raster_4bit(quad(tri, clut), 0);
  EXPECT_EQ(px(0, 2), 0x204);
  EXPECT_EQ(px(1, 2), 0x205);

  page(0, 1, kDepth8);
  tex8(0, 0, 7);
  tex8(1, 0, 0);
  RasterWorld::corner one[4] = {{0, 10, 0, 0}, {2, 10, 2, 0}, {0, 11, 0, 1}, {2, 11, 2, 1}};
  palette(clut, {0, 0x7FFF, 0, 0, 0, 0, 0, 0x7FFF});
  // Colour 64 selects modulation row 8, so a full channel becomes 31 * 8 / 16 = 15, rounded down.
  quad_raster_8bit(quad(one, clut, 64, 64, 64), 0);
  EXPECT_EQ(row(0, 2, 10), (std::vector<u16>{15 | 15 << 5 | 15 << 10, 0}));  // tinted; entry 0 not drawn
  quad_raster_8bit(quad(one, clut), 0);
  EXPECT_EQ(px(0, 10), 0x7FFF);  // 128, 128, 128: the palette unchanged

  page(0, 1, kDepth15);
  tex16(0, 0, 0x1234);
  tex16(1, 0, 0x8421);
  fill_px(0, 12, 2, 2, 0x1234);
  RasterWorld::corner semi[4] = {{0, 12, 0, 0}, {2, 12, 2, 0}, {0, 13, 0, 1}, {2, 13, 2, 1}};
  // Only texels with bit 15 set are blended. Each side is halved and rounded down before adding:
  // green 17 and 1 give 8 + 0 = 8, not 9. The first texel equals its background, yet its odd green
  // 17 survives, which shows it was copied and not blended.
  quad_raster_15bit(quad(semi, 0, 1, 2, 3), 2);  // the colour changes nothing at 15 bits
  EXPECT_EQ(row(0, 2, 12), (std::vector<u16>{0x1234, 0x090A}));
}

TEST_F(QuadRaster, RectangleRowsFollowTheExecutablesStepWords) {
  texture(4, 8);
  row_steps(kVramLineBytes, kVramLineBytes, 0, 0);  // a plain row skips a line too
  RasterWorld::corner c[4] = {{0, 60, 0, 0}, {1, 60, 1, 0}, {0, 63, 0, 3}, {1, 63, 1, 3}};
  quad_raster_15bit(quad(c), 0);
  EXPECT_EQ(px(0, 60), texel(0, 0));
  EXPECT_EQ(px(0, 61), texel(0, 2));
  EXPECT_EQ(px(0, 62), texel(0, 4));
}

TEST_F(QuadRaster, HostileQuadsStayInsideVideoMemory) {
  // This clip cuts nothing useful, leaving the rasterizers' own limits to keep writes inside video
  // memory. No pixels are compared; the calls only have to return.
  set_clip({-0x40000000, 0x40000000, -0x40000000, 0x40000000, 0x7FFFFFFF, 0x7FFFFFFF});
  page(15, 1, kDepth15);
  RasterWorld::corner big[4] = {
      {-32768, -32768, 0, 0}, {32767, -32768, 0, 0}, {-32768, 600, 0, 0}, {32767, 600, 0, 0}};
  quad_raster_15bit(quad(big), 2);
  RasterWorld::corner slant[4] = {
      {-32768, -300, 0, 0}, {32767, 100, 255, 0}, {-30000, 700, 0, 255}, {32000, 800, 0, 0}};
  quad_raster_8bit(quad(slant), 0);
  quad_span_4bit(INT32_MIN, INT32_MAX, INT32_MIN, INT32_MAX, INT32_MAX, INT32_MIN, fx(300), 2);
}

}  // namespace
