// The blit conversion table, fills, frames, lines and pixels: every pixel checked, guards intact.
#include <array>
#include <climits>
#include <cstdlib>
#include <functional>
#include <random>
#include <string>

#include "fixture.h"

namespace gdi_test {
namespace {

using Blit = GdiTest;

// Store formats of the table: depth, 5-5-5 layout, colour table.
struct format {
  const char* name;
  int bpp;
  int is555;
  bool table;
};
constexpr format kFormats[] = {
    {"1", 1, 0, true},       {"4", 4, 0, true},       {"8 table", 8, 0, true}, {"8 grey", 8, 0, false},
    {"5-6-5", 16, 0, false}, {"5-5-5", 16, 1, false}, {"24", 24, 0, false},    {"32", 32, 0, false},
};

// Colour tables of the indexed formats (the 8-bit one with a top byte set in one word).
std::array<u32, 256> table_for(int bpp) {
  std::array<u32, 256> t{};
  for (u32 i = 0; i < 256; ++i) t[i] = (i * 0x1F3D5B7u) & 0xFFFFFF;
  if (bpp == 1) t[0] = 0, t[1] = 0xFFFFFF;
  if (bpp == 8) t[3] = 0xAB112233;
  return t;
}

// Reference conversions, written from the rules the blits follow.
u32 to_rgb(const format& f, u32 v, const u32* table) {
  const auto w5 = [](u32 x) { return x << 3 | x >> 2; };
  const auto w6 = [](u32 x) { return x << 2 | x >> 4; };
  switch (f.bpp) {
    case 16:
      if (f.is555) {
        const u32 g5 = v >> 5 & 31;
        return w5(v >> 10 & 31) << 16 | w6(g5 << 1 | g5 >> 4) << 8 | w5(v & 31);
      }
      return w5(v >> 11) << 16 | w6(v >> 5 & 63) << 8 | w5(v & 31);
    case 24:
    case 32:
      return v & 0xFFFFFF;
    default:
      return f.table ? table[v] : v * 0x010101;
  }
}
u32 from_rgb(const format& f, u32 rgb, const u32* table) {
  const u32 r = rgb >> 16 & 255, g = rgb >> 8 & 255, b = rgb & 255;
  switch (f.bpp) {
    case 1:
    case 4: {
      u32 best = 0, best_d = ~0u;
      for (u32 i = 0; i < (1u << f.bpp); ++i) {
        const int dr = int(table[i] >> 16 & 255) - int(r), dg = int(table[i] >> 8 & 255) - int(g),
                  db = int(table[i] & 255) - int(b);
        const u32 d = u32(dr * dr + dg * dg + db * db);
        if (d < best_d) best_d = d, best = i;
      }
      return best;
    }
    case 8:
      return (77 * r + 151 * g + 28 * b) >> 8;
    case 16:
      return f.is555 ? (r >> 3) << 10 | (g >> 3) << 5 | b >> 3 : (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case 24:
      return rgb & 0xFFFFFF;
    default:
      return rgb;
  }
}
u32 expected(const format& s, const format& d, u32 v, const u32* st, const u32* dt) {
  if (s.bpp == d.bpp && s.bpp >= 16 && s.is555 == d.is555) return v;  // values move unchanged
  if (s.bpp == 8 && s.table && d.bpp == 32) return st[v];             // the table word as stored
  return from_rgb(d, to_rgb(s, v, st), dt);
}

struct surface {
  guarded_store store;
  std::array<u32, 256> table;
  u32 dc;
  surface(const format& f, int w, int h) : store(w, h, f.bpp, f.table || f.is555), table(table_for(f.bpp)) {
    dc = f.table ? store.dib_dc(table.data(), 256, 0) : f.is555 ? store.dib_dc(nullptr, 0, 1) : store.dc();
  }
};

u32 source_value(const format& f, int x, int y) {
  static constexpr u32 k16[] = {0xF800, 0x07E0, 0x001F, 0xFFFF, 0x0000,
                                0x7C00, 0x03E0, 0x8421, 0x5A5A, 0x0010};
  const int i = y * 5 + x;
  switch (f.bpp) {
    case 1:
      return (x + y) & 1;
    case 4:
      return static_cast<u32>(i * 7) & 15;
    case 8:
      return i == 0 ? 3 : static_cast<u32>(i * 37) & 255;
    case 16:
      return k16[i % 10];
    case 24:
      return (0x123456u * static_cast<u32>(i + 1)) & 0xFFFFFF;
    default:
      return i == 0 ? 0xFF808080u
                    : 0x01000000u * static_cast<u32>(i) ^ (0x00F0E1D2u * static_cast<u32>(i + 1));
  }
}

// Every pair of formats and several raster operations (all plain copies): a 5x3 source whose
// first column is cut off, blitted past the destination's right and bottom edges.
TEST_F(Blit, ConversionTableEveryPixel) {
  for (const format& sf : kFormats) {
    for (const format& df : kFormats) {
      for (u32 rop : {0x00CC0020u, 0x00330008u, 0x008800C6u, 0x00000042u}) {
        SCOPED_TRACE(std::string(sf.name) + " to " + df.name + " rop " + std::to_string(rop));
        surface src(sf, 5, 3), dst(df, 6, 3);
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 5; ++x) src.store.set(x, y, source_value(sf, x, y));
        const u32 fill = df.bpp == 1 ? 1 : 0x5;
        for (int y = 0; y < 3; ++y)
          for (int x = 0; x < 6; ++x) dst.store.set(x, y, fill);
        EXPECT_EQ(g_BitBlt(dst.dc, 2, 1, 5, 3, src.dc, 1, 0, rop), 1);
        for (int y = 0; y < 3; ++y) {
          for (int x = 0; x < 6; ++x) {
            const int sx = x - 2 + 1, sy = y - 1;
            const bool inside = x >= 2 && y >= 1 && sx < 5;
            const u32 want =
                inside ? expected(sf, df, source_value(sf, sx, sy), src.table.data(), dst.table.data())
                       : fill;
            ASSERT_EQ(dst.store.at(x, y), want) << "at " << x << "," << y;
          }
        }
        ASSERT_TRUE(dst.store.guards_intact());
        ASSERT_TRUE(src.store.guards_intact());
      }
    }
  }
}

// Large copies from 8 bits convert through prepared values: the same pixels as the rules.
TEST_F(Blit, LargeIndexedCopiesFollowTheSameRules) {
  for (int si : {2, 3}) {
    for (int di : {4, 5, 7}) {
      const format& sf = kFormats[si];
      const format& df = kFormats[di];
      SCOPED_TRACE(std::string(sf.name) + " to " + df.name);
      surface src(sf, 64, 40), dst(df, 70, 40);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 64; ++x) src.store.set(x, y, static_cast<u32>(x * 31 + y * 7) & 255);
      g_BitBlt(dst.dc, 3, 0, 64, 40, src.dc, 0, 0, 0xCC0020);
      for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 70; ++x) {
          const u32 want =
              x < 3 || x >= 67 ? 0 : expected(sf, df, src.store.at(x - 3, y), src.table.data(), nullptr);
          ASSERT_EQ(dst.store.at(x, y), want) << x << "," << y;
        }
      EXPECT_TRUE(dst.store.guards_intact());
    }
  }
}

// Literal values of the conversion rules, independent of the reference above.
TEST_F(Blit, ConversionSpotValues) {
  struct spot {
    int sf, df;
    u32 v, want;
  };
  const spot spots[] = {
      {4, 7, 0xF800, 0x00FF0000}, {4, 5, 0xF800, 0x7C00},     {4, 3, 0xF800, 0x4C},
      {4, 7, 0x07E0, 0x0000FF00}, {4, 5, 0x07E0, 0x03E0},     {5, 4, 0x03E0, 0x07E0},
      {5, 7, 0x0010, 0x00000084}, {7, 4, 0xFF808080, 0x8410}, {7, 6, 0xFF808080, 0x808080},
      {2, 7, 3, 0xAB112233},      {2, 4, 3, 0x1106},          {3, 7, 0x80, 0x808080},
      {3, 2, 0x80, 0x80},         {6, 7, 0x123456, 0x123456}, {0, 7, 1, 0xFFFFFF},
  };
  for (const spot& s : spots) {
    const format& sf = kFormats[s.sf];
    const format& df = kFormats[s.df];
    SCOPED_TRACE(std::string(sf.name) + " to " + df.name);
    surface src(sf, 1, 1), dst(df, 1, 1);
    src.store.set(0, 0, s.v);
    g_BitBlt(dst.dc, 0, 0, 1, 1, src.dc, 0, 0, 0xCC0020);
    EXPECT_EQ(dst.store.at(0, 0), s.want);
  }
}

TEST_F(Blit, StretchRepeatsAndSkipsAndBadCallsDrawNothing) {
  guarded_store src(2, 1, 32), dst(4, 2, 32);
  src.set(0, 0, 0x111111);
  src.set(1, 0, 0x222222);
  const u32 s = src.dc(), d = dst.dc();
  EXPECT_EQ(g_BitBlt(d, 0, 0, 0, 1, s, 0, 0, 0xCC0020), 1);
  EXPECT_EQ(g_BitBlt(0x0DC10000 + 100, 0, 0, 1, 1, s, 0, 0, 0xCC0020), 1);
  EXPECT_EQ(dst.at(0, 0), 0u);
  EXPECT_EQ(g_StretchBlt(d, 0, 0, 4, 2, s, 0, 0, 2, 1, 0xCC0020), 1);
  const u32 want[4] = {0x111111, 0x111111, 0x222222, 0x222222};
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(dst.at(x, y), want[x]);
  // Shrinking takes every other source pixel; a negative source width runs backwards.
  guarded_store one(2, 1, 32);
  g_StretchBlt(one.dc(), 0, 0, 2, 1, d, 0, 0, 4, 1, 0);
  EXPECT_EQ(one.at(1, 0), 0x222222u);
  g_StretchBlt(one.dc(), 0, 0, 2, 1, s, 1, 0, -2, 1, 0);
  EXPECT_EQ(one.at(0, 0), 0x222222u);
  EXPECT_EQ(one.at(1, 0), 0x111111u);
  EXPECT_TRUE(src.guards_intact() && dst.guards_intact() && one.guards_intact());
}

TEST_F(Blit, OverlappingCopyInsideOneStore) {
  guarded_store s(3, 4, 16);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 3; ++x) s.set(x, y, static_cast<u32>(y * 3 + x + 1));
  const u32 dc = s.dc();
  g_BitBlt(dc, 1, 1, 2, 3, dc, 0, 0, 0xCC0020);  // down and right by one
  for (int y = 1; y < 4; ++y)
    for (int x = 1; x < 3; ++x) EXPECT_EQ(s.at(x, y), static_cast<u32>((y - 1) * 3 + x)) << x << "," << y;
  EXPECT_TRUE(s.guards_intact());
}

// Paints the store's pixels as a picture of '#' (non-zero) and '.'.
std::string picture(guarded_store& s) {
  std::string p;
  for (int y = 0; y < s.h; ++y) {
    for (int x = 0; x < s.w; ++x) p += s.at(x, y) ? '#' : '.';
    p += '\n';
  }
  return p;
}

TEST_F(Blit, RectangleFramesAndFillsExactly) {
  guarded_store s(6, 6, 32);
  const u32 dc = s.dc();
  g_PatBlt(dc, 0, 0, 6, 6, 0x00FF0062);  // white
  g_Rectangle(dc, 0, 0, 4, 4);           // white inside, black ring
  EXPECT_EQ(picture(s),
            "....##\n"
            ".##.##\n"
            ".##.##\n"
            "....##\n"
            "######\n"
            "######\n");
  EXPECT_EQ(s.at(1, 1), 0xFFFFFFu);
  // A hollow brush and a null pen draw nothing of their part.
  g_PatBlt(dc, 0, 0, 6, 6, 0x00000042);
  g_SelectObject(dc, g_GetStockObject(5));
  g_SelectObject(dc, g_CreatePen(0, 3, 0xFFFFFF));
  g_Rectangle(dc, 1, 1, 5, 4);
  EXPECT_EQ(picture(s),
            "......\n"
            ".####.\n"
            ".#..#.\n"
            ".####.\n"
            "......\n"
            "......\n");
  g_SelectObject(dc, g_GetStockObject(8));
  g_SelectObject(dc, g_CreateSolidBrush(0x0000FF));
  g_Rectangle(dc, 0, 0, 3, 3);
  EXPECT_EQ(s.at(1, 1), 0xFF0000u);
  EXPECT_EQ(s.at(0, 0), 0u);
  EXPECT_TRUE(s.guards_intact());
}

TEST_F(Blit, FillsClipAtEveryEdge) {
  struct cut {
    RECT r;
    const char* want;
  };
  const cut cuts[] = {
      {{-3, -3, 2, 1}, "##..\n....\n....\n"},  // left and top
      {{3, 2, 9, 9}, "....\n....\n...#\n"},    // right and bottom
      {{2, 3, 1, 0}, ".#..\n.#..\n.#..\n"},    // corners given the wrong way round
      {{-100, 1, 100, 2}, "....\n####\n....\n"}, {{4, 0, 9, 3}, "....\n....\n....\n"},  // wholly outside
      {{1, 1, 1, 3}, "....\n....\n....\n"},                                             // empty
  };
  for (const cut& c : cuts) {
    guarded_store s(4, 3, 16);
    const u32 dc = s.dc();
    EXPECT_EQ(g_FillRect(dc, guest_record(c.r), g_CreateSolidBrush(0xFFFFFF)), 1);
    EXPECT_EQ(picture(s), c.want);
    EXPECT_TRUE(s.guards_intact());
  }
  // Origins apply; hollow brushes, bad rectangles and bad DCs fill nothing.
  guarded_store s(4, 3, 8);
  const u32 dc = s.dc();
  g_SetViewportOrgEx(dc, 2, 1, 0);
  g_SetWindowOrgEx(dc, 1, 0, 0);
  g_FillRect(dc, guest_record(RECT{0, 0, 1, 1}), g_CreateSolidBrush(0xFF0000));
  EXPECT_EQ(picture(s), "....\n.#..\n....\n");
  EXPECT_EQ(s.at(1, 1), 0xFFu);  // 8 bits take the blue byte
  g_FillRect(dc, guest_record(RECT{0, 0, 9, 9}), g_GetStockObject(5));
  g_FillRect(dc, 0, g_GetStockObject(0));
  g_FillRect(dc, guest_record(RECT{0, 0, 9, 9}), 5);  // a system-colour index is no brush
  EXPECT_EQ(picture(s), "....\n.#..\n....\n");
  // FrameRect draws the ring in the brush's colour even for a hollow brush.
  guarded_store f(4, 3, 32);
  g_FrameRect(f.dc(), guest_record(RECT{0, 0, 4, 3}), g_GetStockObject(5));
  EXPECT_EQ(picture(f), "....\n....\n....\n");
  g_FrameRect(f.dc(), guest_record(RECT{0, 0, 4, 3}), g_GetStockObject(0));
  EXPECT_EQ(picture(f), "####\n#..#\n####\n");
  EXPECT_TRUE(s.guards_intact() && f.guards_intact());
}

TEST_F(Blit, PatBltColours) {
  guarded_store s(2, 1, 32);
  const u32 dc = s.dc();
  g_SelectObject(dc, g_GetStockObject(5));
  g_PatBlt(dc, 0, 0, 2, 1, 0x00FF0062);
  g_PatBlt(dc, 0, 0, 1, 1, 0x00000042);  // black even with a hollow brush
  EXPECT_EQ(s.at(0, 0), 0u);
  EXPECT_EQ(s.at(1, 0), 0xFFFFFFu);
  g_SelectObject(dc, g_CreateSolidBrush(0x00FF00));
  g_PatBlt(dc, 2, 0, -1, 1, 0x00F00021);  // PATCOPY; negative width is normalised
  EXPECT_EQ(s.at(1, 0), 0x00FF00u);
  EXPECT_EQ(g_PatBlt(0x0DC10000 + 5, 0, 0, 2, 1, 0x00F00021), 1);
  EXPECT_TRUE(s.guards_intact());
}

TEST_F(Blit, LinesAndPixels) {
  guarded_store s(5, 3, 32);
  const u32 dc = s.dc();
  g_MoveToEx(dc, 0, 0, 0);
  g_SelectObject(dc, g_CreatePen(0, 1, 0xFFFFFF));
  g_LineTo(dc, 3, 1);
  EXPECT_EQ(picture(s), "##...\n..##.\n.....\n");
  // Clipped at both ends, a long line keeps its pixels inside the store.
  const u32 pt = hle_alloc_guest(8);
  g_MoveToEx(dc, -1000000, 2, pt);
  EXPECT_EQ(rd32(pt), 3u);
  g_LineTo(dc, 1000000, 2);
  EXPECT_EQ(picture(s), "##...\n..##.\n#####\n");
  g_MoveToEx(dc, 4, 0, 0);
  g_LineTo(dc, 4, -50);  // one pixel inside, the rest above
  EXPECT_EQ(s.at(4, 0), 0xFFFFFFu);
  // A null pen plots nothing but still moves the position.
  g_SelectObject(dc, g_GetStockObject(8));
  g_LineTo(dc, 4, 2);
  g_MoveToEx(dc, 0, 0, pt);
  EXPECT_EQ(rd32(pt) * 10 + rd32(pt + 4), 42u);
  EXPECT_EQ(s.at(4, 1), 0u);

  EXPECT_EQ(g_SetPixel(dc, 9, 9, 0x123456), 0x123456u);
  EXPECT_EQ(g_GetPixel(dc, 5, 0), 0xFFFFFFFFu);
  EXPECT_EQ(g_GetPixel(dc, -1, 0), 0xFFFFFFFFu);
  g_SetViewportOrgEx(dc, 1, 1, 0);
  g_SetPixel(dc, 0, 0, 0x0000FF);  // origins apply when setting, not when reading
  EXPECT_EQ(g_GetPixel(dc, 1, 1), 0xFF0000u);
  EXPECT_TRUE(s.guards_intact());
}

// Lines far outside the store: the same pixels as plotting every point of the line.
TEST_F(Blit, LongLinesPlotTheirVisiblePointsOnly) {
  std::mt19937 rng(7);
  const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int i = 0; i < 300; ++i) {
    guarded_store s(7, 5, 8);
    const u32 dc = s.dc();
    g_SelectObject(dc, g_CreatePen(0, 1, 0xFF0000));
    const int r = i < 150 ? 20 : 4000;
    const int x0 = pick(-r, r), y0 = pick(-r, r), x1 = pick(-r, r), y1 = pick(-r, r);
    g_MoveToEx(dc, x0, y0, 0);
    g_LineTo(dc, x1, y1);
    guarded_store want(7, 5, 8);
    int x = x0, y = y0;
    const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0), sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    for (int err = dx + dy;;) {
      if (x >= 0 && x < 7 && y >= 0 && y < 5) want.set(x, y, 0xFF);
      if (x == x1 && y == y1) break;
      const int e2 = 2 * err;
      if (e2 >= dy) err += dy, x += sx;
      if (e2 <= dx) err += dx, y += sy;
    }
    ASSERT_EQ(picture(s), picture(want)) << x0 << "," << y0 << " to " << x1 << "," << y1;
  }
  // The whole range of coordinates, without walking it.
  guarded_store s(4, 2, 8);
  const u32 dc = s.dc();
  g_SelectObject(dc, g_CreatePen(0, 1, 0xFF0000));
  g_MoveToEx(dc, INT_MIN, 0, 0);
  g_LineTo(dc, INT_MAX, 1);
  EXPECT_EQ(picture(s), "....\n####\n");
  g_MoveToEx(dc, 2, INT_MAX, 0);
  g_LineTo(dc, 2, INT_MIN);
  EXPECT_EQ(picture(s), "..#.\n####\n");
}

TEST_F(Blit, BitmapsCopyTheirBits) {
  // 24-bit rows of 4 pixels (12 bytes, word-aligned) become a 32-bit store of pitch 16.
  std::array<u8, 24> bits{};
  bits[0] = 0x33, bits[1] = 0x22, bits[2] = 0x11;  // B, G, R
  bits[21] = 0x56, bits[22] = 0x34, bits[23] = 0x12;
  const u32 bm = g_CreateBitmap(4, 2, 1, 24, guest_record(bits));
  const u32 out = hle_alloc_guest(24);
  ASSERT_EQ(g_GetObjectA(bm, 24, out), 24);
  EXPECT_EQ(guest_read<BITMAP>(out).bmWidthBytes, 16);
  EXPECT_EQ(guest_read<BITMAP>(out).bmBitsPixel, 32);
  const u32 dc = g_CreateCompatibleDC(0);
  g_SelectObject(dc, bm);
  EXPECT_EQ(g_GetPixel(dc, 0, 0), 0x112233u);
  EXPECT_EQ(g_GetPixel(dc, 3, 1), 0x123456u);
  EXPECT_EQ(g_GetPixel(dc, 1, 0), 0u);
  // A monochrome bitmap: rows of two bytes, one bits white.
  const std::array<u8, 4> mono{0x80, 0, 0x40, 0};
  g_SelectObject(dc, g_CreateBitmap(3, 2, 1, 1, guest_record(mono)));
  EXPECT_EQ(g_GetPixel(dc, 0, 0), 0xFFu);
  EXPECT_EQ(g_GetPixel(dc, 1, 0), 0u);
  EXPECT_EQ(g_GetPixel(dc, 1, 1), 0xFFu);
  // CreateCompatibleBitmap: at least 1x1, 32 bits, zero-filled.
  g_SelectObject(dc, g_CreateCompatibleBitmap(0, 0, -5));
  EXPECT_EQ(g_GetPixel(dc, 0, 0), 0u);
  EXPECT_EQ(g_GetPixel(dc, 1, 0), 0xFFFFFFFFu);
  EXPECT_EQ(g_CreateCompatibleBitmap(0, 0x7FFFFFFF, 0x7FFFFFFF), 0u);  // too large: refused
}

TEST_F(Blit, DibColourTableChangesShowAtOnce) {
  struct {
    BITMAPINFOHEADER h;
    u32 colours[2];
  } bi{{40, 2, -1, 1, 8, 0, 0, 0, 0, 2, 0}, {0x000000FF, 0x0000FF00}};
  const u32 ppv = hle_alloc_guest(4);
  const u32 dib = g_CreateDIBSection(0, guest_record(bi), 0, ppv, 0, 0);
  wr8(rd32(ppv) + 1, 1);
  const u32 mem = g_CreateCompatibleDC(0);
  g_SelectObject(mem, dib);
  guarded_store out(2, 1, 32);
  g_BitBlt(out.dc(), 0, 0, 2, 1, mem, 0, 0, 0xCC0020);
  EXPECT_EQ(out.at(0, 0), 0xFFu);
  EXPECT_EQ(out.at(1, 0), 0xFF00u);
  const std::array<u32, 1> red{0xAAFF0000};
  EXPECT_EQ(g_SetDIBColorTable(mem, 1, 1, guest_record(red)), 1u);
  EXPECT_EQ(g_SetDIBColorTable(mem, 255, 9, guest_record(red)), 1u);
  EXPECT_EQ(g_SetDIBColorTable(mem, 256, 1, guest_record(red)), 0u);
  EXPECT_EQ(g_SetDIBColorTable(g_CreateCompatibleDC(0), 0, 1, guest_record(red)), 0u);
  g_BitBlt(out.dc(), 0, 0, 2, 1, mem, 0, 0, 0xCC0020);
  EXPECT_EQ(out.at(1, 0), 0xFF0000u);  // top byte cleared
}

}  // namespace
}  // namespace gdi_test
