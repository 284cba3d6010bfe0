// Packets drawn into small world targets, every pixel checked against an evaluator written
// from the drawing rules independently of the rasterizer: per target pixel the pixel-centre
// coverage rule, then texel addressing, colour tables, modulation, transparency and blending.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>

#include "raster_fixture.h"

namespace {

using namespace raster_test;

// Decides every target pixel on its own: it maps the pixel to a screen position, tests the clip,
// finds coverage and texel coordinates by packet kind, and only then works out the colour. The
// helper drawn renders a packet list through the rasterizer and expected renders it through this
// evaluator, from the same state and background, and the tests compare the two pictures. Packets
// are applied in list order to one picture, because blending reads what earlier packets left
// there.
struct reference {
  const world& w;
  int width, height;
  tov_raster_state st;

  // Scales a 5-bit channel by the top five bits of a colour byte, with 16 as one. Byte 128 leaves
  // n unchanged; byte 100 with n = 31 gives 12 * 31 / 16 = 23. Products above 511 would reach 32,
  // so they saturate at 31.
  static int mod(int byte, int n) {
    const int p = (byte >> 3) * n;
    return p > 511 ? 31 : p / 16;
  }
  // Bit 15, the semi-transparency mark, survives only with keep. Colour table entries keep it;
  // direct colour sprites lose it.
  static u16 modulate(u16 c, int r, int g, int b, bool keep) {
    return static_cast<u16>((keep ? c & 0x8000 : 0) | mod(r, c & 31) | mod(g, (c >> 5) & 31) << 5 |
                            mod(b, (c >> 10) & 31) << 10);
  }
  u16 word(u32 offset) const {
    // Wraps the offset at 20 bits and makes it even, so the high byte at offset + 1 stays in range
    // even for a large colour table word.
    offset &= 0xFFFFE;
    return static_cast<u16>(w.vram[offset] | w.vram[offset + 1] << 8);
  }
  // The texel colour after the colour table and its modulation.
  u16 texel(u32 page, i64 u, i64 v, u32 clut, int r, int g, int b) const {
    // A page step is 128 bytes, or 64 pixels of 15 bits; bit 4 moves down 0x80000 bytes, which is
    // 256 lines of 2048.
    const u32 base = (page & 15) * 128 + ((page >> 4) & 1) * 0x80000;
    // Texel coordinates wrap within 256: -1 becomes 255 and 260 becomes 4.
    const u32 uu = static_cast<u32>(u) & 255, vv = static_cast<u32>(v) & 255;
    const u32 row = base + vv * 2048;
    switch ((page >> 7) & 3) {
      case 0: {
        const u8 byte = w.vram[(row + uu / 2) & 0xFFFFF];
        // Even texels use the low nibble: byte 0x21 gives entry 1 at u = 0 and entry 2 at u = 1.
        return modulate(word(clut * 32 + ((uu & 1) ? byte >> 4 : byte & 15) * 2), r, g, b, true);
      }
      case 1:
        return modulate(word(clut * 32 + w.vram[(row + uu) & 0xFFFFF] * 2), r, g, b, true);
      default:
        // Direct texels are returned unmodulated, since whether they are tinted depends on the
        // packet kind, which draw knows.
        return word(row + uu * 2);
    }
  }
  bool in_clip(i64 X, i64 Y) const {
    const i64 L = std::max<i64>(0, st.clip_x0);
    // A right edge of exactly 320 stands for the full target width, whatever that is; other values
    // are only capped by it.
    const i64 R = st.clip_x1 == 320 ? width : std::min<i64>(st.clip_x1, width);
    const i64 T = std::max<i64>(8, st.clip_y0);
    // Both 232 and 240 mean the bottom of the target, which is line height + 8.
    const i64 B =
        (st.clip_y1 == 232 || st.clip_y1 == 240) ? height + 8 : std::min<i64>(st.clip_y1, height + 8);
    bool in = L <= X && X < R && T <= Y && Y < B;
    // The world clip narrows the result further and is taken literally, with no special meaning
    // for 320 or 240.
    if (st.world_clip_on)
      in = in && X >= st.world_clip_x0 && X < st.world_clip_x1 && Y >= st.world_clip_y0 &&
           Y < st.world_clip_y1;
    return in;
  }

  // Paints one packet into pic (target pixels of a world screen of area 0).
  void draw(std::vector<u16>& pic, const display_packet* p) const {
    // Bit 1 only selects semi-transparency, so 0x66 is treated as kind 0x64.
    const u8 kind = p->code & 0xFD;
    const bool semi = p->code & 2;
    const int r = p->red, g = p->green, b = p->blue;
    for (int py = 0; py < height; ++py)
      for (int px = 0; px < width; ++px) {
        const i64 X = px, Y = py + 8;
        if (!in_clip(X, Y)) continue;
        bool textured = false, covered = false;
        u32 page = 0, clut = 0;
        i64 tu = 0, tv = 0;
        if (kind == 0x64 || kind == 0x60 || kind == 0x68 || kind == 0x70 || kind == 0x78) {
          i16 x, y, wd, ht;
          u8 u = 0, v = 0;
          // Position sits at bytes 8 and 10 in all the non-quad kinds, so it can be read before
          // the kind is told apart.
          std::memcpy(&x, reinterpret_cast<const u8*>(p) + 8, 2);
          std::memcpy(&y, reinterpret_cast<const u8*>(p) + 10, 2);
          if (kind == 0x64) {
            const auto* s = reinterpret_cast<const sprite_packet*>(p);
            wd = s->width, ht = s->height, u = s->u, v = s->v, clut = s->palette, page = st.page;
            textured = true;
          } else if (kind == 0x60) {
            const auto* s = reinterpret_cast<const rect_packet*>(p);
            wd = s->width, ht = s->height;
          } else {
            wd = ht = kind == 0x68 ? 1 : kind == 0x70 ? 8 : 16;
          }
          if (x == 0 && wd == 320 && ((y == 0 && ht == 240) || (y == 8 && ht == 224)) && kind == 0x60) {
            wd = static_cast<i16>(width);  // a background fill covers the target
            ht = static_cast<i16>(y == 0 ? height + 16 : height);
          }
          // Half-open on both axes, so a zero or negative size covers nothing.
          covered = X >= x && X < x + wd && Y >= y && Y < y + ht;
          tu = u + (X - x), tv = v + (Y - y);
        } else if (kind == 0x2C) {
          const auto* q = reinterpret_cast<const quad_packet*>(p);
          textured = true;
          page = q->page, clut = q->palette;
          const double xs[4] = {double(q->x0), double(q->x1), double(q->x2), double(q->x3)};
          const double ys[4] = {double(q->y0), double(q->y1), double(q->y2), double(q->y3)};
          // Only corners 0 and 3 supply texel coordinates here. An end coordinate of 0 is read as
          // 256: from 192 to 0 across 32 pixels is a step of two texels.
          const i64 u0 = q->u0, u3 = q->u3 ? q->u3 : 256, v0 = q->v0, v3 = q->v3 ? q->v3 : 256;
          if (q->x0 == q->x2 && q->x1 == q->x3 && q->y0 == q->y1 && q->y2 == q->y3) {
            // Axis-aligned: a box, texels stepped in 16.16 from the first corner.
            if (q->x0 == q->x1 || q->y0 == q->y2) continue;
            covered = X >= std::min(q->x0, q->x1) && X < std::max(q->x0, q->x1) &&
                      Y >= std::min(q->y0, q->y3) && Y < std::max(q->y0, q->y3);
            // Texels per pixel in 16.16: 10 texels over 40 pixels give 16384, so four neighbouring
            // pixels share a texel.
            const i64 du = ((u3 - u0) * 65536) / std::abs(q->x0 - q->x1);
            const i64 dv = ((v3 - v0) * 65536) / std::abs(q->y3 - q->y0);
            // A mirrored box counts from its rightmost pixel and starts one texel later. With x0 =
            // 35, x1 = 5 and u from 0 to 30, pixel 34 reads texel 1 and pixel 5 reads texel 30.
            const i64 uf =
                q->x1 < q->x0 ? (u0 + 1) * 65536 + (q->x0 - X - 1) * du : u0 * 65536 + (X - q->x0) * du;
            tu = uf >> 16;
            // The vertical rule is the same, including the extra texel when mirrored. The floor
            // matters for a negative dv, where truncation would round towards the first corner.
            tv = q->y3 < q->y0 ? v0 + 1 + static_cast<i64>(std::floor(double(dv * (q->y0 - 1 - Y)) / 65536))
                               : v0 + static_cast<i64>(std::floor(double(dv * (Y - q->y0)) / 65536));
          } else {
            // The pixel centre lies between the two crossings of its scan line (edges 0-1,
            // 1-3, 3-2, 2-0; a row with any other number of crossings is empty).
            static constexpr int e[4][2] = {{0, 1}, {1, 3}, {3, 2}, {2, 0}};
            const double yc = double(Y) + 0.5, xc = double(X) + 0.5;
            int n = 0, left = 0;
            for (const auto& ed : e) {
              const double ya = ys[ed[0]], yb = ys[ed[1]];
              // The strict upper bound leaves out horizontal edges, so the division below never
              // sees equal ends.
              if (std::min(ya, yb) <= yc && yc < std::max(ya, yb)) {
                ++n;
                // A crossing exactly on the centre counts as left of it, which makes the left side
                // inclusive and the right side exclusive.
                left += xs[ed[0]] + (yc - ya) / (yb - ya) * (xs[ed[1]] - xs[ed[0]]) <= xc;
              }
            }
            // The bow-tie case crosses all four edges on each of its lines, so it must draw
            // nothing.
            covered = n == 2 && left == 1;
            tu = tv = 0;  // these tests give general quads a page of one colour
          }
        }
        if (!covered) continue;
        u16& dst = pic[static_cast<size_t>(py) * width + px];
        if (!textured) {
          const u16 c = static_cast<u16>((r >> 3) | (g >> 3) << 5 | (b >> 3) << 10);
          // The mask drops the bits that halving moves into the neighbouring channel, and bit 15
          // with them. White over white is 0x3DEF + 0x3DEF = 0x7BDE.
          dst = semi ? static_cast<u16>(((dst >> 1) & 0x3DEF) + ((c >> 1) & 0x3DEF)) : c;
          continue;
        }
        // Depth 3 draws nothing. The test must precede texel, which would read it as direct
        // colour.
        if (((page >> 7) & 3) == 3) continue;
        u16 c = texel(page, tu, tv, clut, r, g, b);
        // Zero is transparent. Table colours arrive already modulated, so a dark entry tinted down
        // to zero vanishes, while a direct sprite texel is tested before its tint and may still be
        // written as zero.
        if (c == 0) continue;
        const bool direct_sprite = kind == 0x64 && ((page >> 7) & 3) == 2;
        if (direct_sprite && !semi) {
          // A single channel of 128 switches the tint off for all three: (127, 128, 200) leaves
          // the texel alone, (100, 200, 40) changes it.
          if (r != 128 && g != 128 && b != 128) c = modulate(c, r, g, b, false);
          dst = c;
        } else if (semi && (c & 0x8000)) {
          // Within a semi packet only marked texels blend; unmarked ones are written opaque by the
          // branch below.
          dst = static_cast<u16>(((dst >> 1) & 0x3DEF) + ((c >> 1) & 0x3DEF));
        } else {
          dst = c;
        }
      }
  }
};

// One draw serves both decisions: the low three bits zero one byte in eight on average, and the
// value comes from separate bits. The end of the range is exclusive.
void fill_random(world& w, std::mt19937& rng, u32 from, u32 to) {
  for (u32 i = from; i < to; ++i) {
    const u32 x = rng();
    w.vram[i] = (x & 7) == 0 ? 0 : static_cast<u8>(x >> 8);  // some transparent texels
  }
}

// Fills the CPU pixels directly, and copies the picture out before target_ptr destroys the target.
std::vector<u16> drawn(world& /*w*/, int width, int height, const tov_raster_state& st,
                       const std::vector<packet>& packets, u16 background) {
  target_ptr t(width, height);
  std::fill_n(t->pixels, static_cast<size_t>(width) * height, background);
  for (const packet& p : packets) tov_raster_packet(t.t, p.get(), &st);
  return std::vector<u16>(t->pixels, t->pixels + static_cast<size_t>(width) * height);
}

std::vector<u16> expected(world& w, int width, int height, const tov_raster_state& st,
                          const std::vector<packet>& packets, u16 background) {
  std::vector<u16> pic(static_cast<size_t>(width) * height, background);
  const reference ref{w, width, height, st};
  for (const packet& p : packets) ref.draw(pic, p.get());
  return pic;
}

// Splits video memory in two because the evaluator does not compute texel coordinates for general
// quads: those must use the one-colour half, while sprites and axis-aligned quads can sample the
// random half.
class RasterReference : public ::testing::Test {
 protected:
  world w;
  void SetUp() override {
    std::mt19937 rng(7);
    fill_random(w, rng, 0, 0x80000);  // lines 0-255: random texels and tables
    for (u32 i = 0x80000; i < kVramBytes; i += 2) w.put16(i, 0x4321);  // lines 256-511: one colour
  }
};

// Every kind at the target's edges and crossing each side of a narrowed clip, over two
// backgrounds (blending shows on the second), with every texture depth.
TEST_F(RasterReference, EveryKindAtEdgesAndClips) {
  struct clip_case {
    const char* name;
    i32 x0, x1, y0, y1;
  };
  // On the 40x32 target the narrow clip leaves columns 5 to 32 and rows 6 to 27.
  const clip_case clips[] = {
      {"full", 0, 320, 0, 240}, {"narrow", 5, 33, 14, 36}, {"below zero", -9, 320, -4, 232}};
  const u16 palette4 = vram_palette_word(16, 200), palette8 = vram_palette_word(512, 210);
  struct packet_case {
    const char* name;
    u16 page;
    packet p;
  };
  // The page column feeds the state and matters to sprites only; quads carry their own page word,
  // and flat kinds have no texels.
  const packet_case cases[] = {
      {"4-bit sprite", page_word(1, 0, 0), sprite(-3, 6, 250, 20, 20, 12, palette4)},
      {"4-bit sprite tinted", page_word(2, 0, 0), sprite(24, 30, 1, 3, 30, 20, palette4, 200, 60, 128)},
      {"8-bit sprite", page_word(3, 0, 1), sprite(30, 5, 9, 250, 15, 12, palette8)},
      {"8-bit sprite semi", page_word(3, 0, 1), sprite(2, 20, 0, 0, 40, 9, palette8, 128, 128, 128, true)},
      {"15-bit sprite", page_word(4, 0, 2), sprite(10, 10, 5, 5, 30, 30)},
      {"15-bit sprite modulated", page_word(4, 0, 2), sprite(10, 10, 5, 5, 30, 30, 0, 100, 200, 40)},
      {"15-bit sprite one channel neutral", page_word(4, 0, 2),
       sprite(10, 10, 5, 5, 30, 30, 0, 127, 128, 200)},
      {"15-bit sprite semi", page_word(5, 0, 2), sprite(-5, 3, 0, 0, 50, 40, 0, 90, 90, 90, true)},
      {"depth 3 sprite", page_word(5, 0, 3), sprite(0, 8, 0, 0, 40, 30)},
      {"flat rect", 0, rect(-10, 4, 30, 50, 255, 0, 31)},
      {"flat rect semi", 0, rect(20, 20, 30, 30, 255, 255, 255, true)},
      {"1x1 square", 0, square(kPacketSquare1, 39, 37, 10, 20, 30)},
      {"8x8 square semi", 0, square(kPacketSquare8, 35, 8, 250, 10, 30, true)},
      {"16x16 square", 0, square(kPacketSquare16, -8, 30, 0, 250, 0)},
      {"quad axis-aligned", 0,
       quad({{3, 9, 10, 10}, {23, 9, 30, 10}, {3, 29, 10, 30}, {23, 29, 30, 30}}, page_word(6, 0, 1),
            palette8)},
      {"quad magnified 4-bit", 0,
       quad({{0, 8, 0, 0}, {40, 8, 10, 0}, {0, 38, 0, 7}, {40, 38, 10, 7}}, page_word(7, 0, 0), palette4, 160,
            90, 50)},
      {"quad mirrored x", 0,
       quad({{35, 10, 0, 0}, {5, 10, 30, 0}, {35, 30, 0, 20}, {5, 30, 30, 20}}, page_word(6, 0, 2))},
      {"quad mirrored both", 0,
       quad({{30, 40, 2, 2}, {6, 40, 26, 2}, {30, 12, 2, 30}, {6, 12, 26, 30}}, page_word(8, 0, 2), 0, 128,
            128, 128, true)},
      {"quad wide texels read 0 as 256", 0,
       quad({{0, 10, 192, 250}, {32, 10, 0, 250}, {0, 16, 192, 0}, {32, 16, 0, 0}}, page_word(1, 0, 2))},
      {"quad rotated", 0,
       quad({{20, 2, 0, 0}, {44, 20, 0, 0}, {2, 26, 0, 0}, {26, 44, 0, 0}}, page_word(0, 1, 2))},
      {"quad rotated semi", 0,
       quad({{20, 2, 0, 0}, {44, 20, 0, 0}, {2, 26, 0, 0}, {26, 44, 0, 0}}, page_word(3, 1, 2), 0, 128, 128,
            128, true)},
      {"quad bow-tie", 0,
       quad({{2, 10, 0, 0}, {38, 40, 0, 0}, {2, 40, 0, 0}, {38, 10, 0, 0}}, page_word(0, 1, 2))},
      {"quad sliver", 0,
       quad({{0, 8, 0, 0}, {40, 9, 0, 0}, {0, 10, 0, 0}, {40, 11, 0, 0}}, page_word(0, 1, 2))},
  };
  // Bit 15 on the right half of the uniform lines shows the blend of semi quads.
  for (u32 y = 256; y < 512; ++y)
    for (u32 x = 512; x < 1024; ++x) w.pixel(x, y, 0xC321);
  for (const clip_case& c : clips)
    for (const packet_case& pc : cases)
      for (u16 background : {u16{0}, u16{0x7FFF}}) {
        tov_raster_state st = w.state(pc.page);
        st.clip_x0 = c.x0, st.clip_x1 = c.x1, st.clip_y0 = c.y0, st.clip_y1 = c.y1;
        const std::vector<packet> ps = {pc.p};
        // Every combination gets a fresh target and a single packet, so a failure names exactly
        // one case and the others still run.
        EXPECT_TRUE(
            same_pictures(drawn(w, 40, 32, st, ps, background), expected(w, 40, 32, st, ps, background), 40))
            << pc.name << ", clip " << c.name << ", background " << background;
      }
}

// Random packets, mostly near the target, some far outside, with random pages, colour tables
// and clips.
TEST_F(RasterReference, RandomPacketsMatch) {
  std::mt19937 rng(12345);
  size_t changed = 0;
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  for (int round = 0; round < 300; ++round) {
    const int width = pick(1, 70), height = pick(1, 50);
    tov_raster_state st = w.state(static_cast<u32>(pick(0, 0xFFFF)) & ~16u);
    if (pick(0, 1)) {
      st.clip_x0 = pick(-20, 60), st.clip_x1 = pick(0, 1) ? 320 : pick(-5, 90);
      st.clip_y0 = pick(-20, 60), st.clip_y1 = pick(0, 2) ? 240 : pick(0, 90);
    }
    if (pick(0, 3) == 0) {
      st.world_clip_on = 1;
      // The ranges may come out reversed, such as 40 to 0; both sides must then draw nothing.
      st.world_clip_x0 = pick(-10, 40), st.world_clip_x1 = pick(0, 80);
      st.world_clip_y0 = pick(0, 40), st.world_clip_y1 = pick(8, 80);
    }
    // One coordinate in ten spans the full 16-bit range; the others stay near the target, from -20
    // to 90 for a span of 20.
    auto coord = [&](int span) { return pick(0, 9) == 0 ? pick(-32768, 32767) : pick(-span, span + 70); };
    std::vector<packet> ps;
    for (int n = pick(1, 6); n > 0; --n) {
      // Red is mostly 128, so most direct colour sprites here go untinted.
      const u8 r = static_cast<u8>(pick(0, 3) ? 128 : pick(0, 255)), g = static_cast<u8>(pick(0, 255)),
               b = static_cast<u8>(pick(0, 255));
      const bool semi = pick(0, 2) == 0;
      switch (pick(0, 4)) {
        case 0:
          ps.push_back(sprite(coord(20), coord(20), pick(0, 255), pick(0, 255), pick(-2, 60), pick(-2, 60),
                              static_cast<u16>(pick(0, 0xFFFF)), r, g, b, semi));
          break;
        case 1:
          ps.push_back(rect(coord(20), coord(20), pick(-2, 80), pick(-2, 80), r, g, b, semi));
          break;
        case 2:
          ps.push_back(square(static_cast<u8>(0x68 + 8 * pick(0, 2)), coord(10), coord(10), r, g, b, semi));
          break;
        case 3: {  // axis-aligned, any orientation, random page and table
          // Opposite corners may fall in either order, which yields mirrored boxes, or coincide,
          // which yields empty ones.
          const int x0 = coord(10), x1 = coord(10), y0 = coord(10), y1 = coord(10);
          const int u0 = pick(0, 255), u1 = pick(0, 255), v0 = pick(0, 255), v1 = pick(0, 255);
          ps.push_back(quad({{x0, y0, u0, v0}, {x1, y0, u1, v0}, {x0, y1, u0, v1}, {x1, y1, u1, v1}},
                            static_cast<u16>(pick(0, 0xFFFF) & ~16), static_cast<u16>(pick(0, 0xFFFF)), r, g,
                            b, semi));
          break;
        }
        default: {  // any shape over the page of one colour
          corner c[4];
          for (corner& k : c) k = {coord(10), coord(10), pick(0, 255), pick(0, 255)};
          // The page must stay in the one-colour half. Step 11 starts at pixel 704, so its 256
          // texels end at 959, within the 1024-pixel line.
          ps.push_back(quad(c, static_cast<u16>(page_word(pick(0, 11), 1, 2)), 0, r, g, b, semi));
        }
      }
    }
    const u16 background = static_cast<u16>(rng());
    const std::vector<u16> got = drawn(w, width, height, st, ps, background);
    ASSERT_TRUE(same_pictures(got, expected(w, width, height, st, ps, background), width))
        << "round " << round << " (" << width << "x" << height << ")";
    changed +=
        static_cast<size_t>(std::count_if(got.begin(), got.end(), [&](u16 p) { return p != background; }));
  }
  EXPECT_GT(changed, 20000u);  // the rounds do draw
}

}  // namespace
