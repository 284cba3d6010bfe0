// The CPU rasterizer's row kernels: the vector forms, the portable forms and the software
// coverage device (which shades from spans with its own per-pixel code) must draw the same
// pictures, over frames that reach every kernel, its run ends and its fallbacks.
#include "graphics/raster_rows.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "raster_fixture.h"

namespace {

using namespace raster_test;

struct portable_rows {
  explicit portable_rows(int on) { raster_rows_force_portable(on); }
  ~portable_rows() { raster_rows_force_portable(0); }
};

// A frame like a busy level: tiles of every depth, sprites starting at odd and wrapping texel
// columns, scaled and mirrored axis-aligned quads, turned quads, flat and blended rectangles,
// and a few packets with coordinates far outside the target.
std::vector<packet> busy_frame(std::mt19937& rng, int width, int height) {
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  std::vector<packet> ps;
  ps.push_back(rect(0, 0, 320, 240, 20, 40, 90));
  for (int y = 8; y < height + 8; y += 32)
    for (int x = -5; x < width; x += 32) {
      const u32 depth = static_cast<u32>(pick(0, 2));
      corner c[4] = {{x, y, 0, 0}, {x + 32, y, 0, 0}, {x, y + 32, 0, 0}, {x + 32, y + 32, 0, 0}};
      const int u = pick(0, 255), v = pick(0, 255);
      for (corner& k : c) k.u = u + (k.x - x), k.v = v + (k.y - y);
      c[1].u = c[3].u = (u + 32) & 255, c[2].v = c[3].v = (v + 32) & 255;
      if (pick(0, 1)) {
        ps.push_back(quad(c, page_word(static_cast<u32>(pick(0, 15)), static_cast<u32>(pick(0, 1)), depth),
                          static_cast<u16>(pick(0, 0xFFFF)), 128, 128, 128, pick(0, 3) == 0));
      } else {
        // Sprites take the page of the state: drawn below with each depth in turn.
        ps.push_back(sprite(x, y, u, v, 32, 32, static_cast<u16>(pick(0, 0xFFFF)),
                            static_cast<u8>(pick(0, 1) ? 128 : pick(0, 255)), 128, 128, pick(0, 3) == 0));
      }
    }
  for (int n = 0; n < 60; ++n) {
    const int x = pick(-64, width), y = pick(-64, height) + 8;
    const u16 page =
        page_word(static_cast<u32>(pick(0, 15)), static_cast<u32>(pick(0, 1)), static_cast<u32>(pick(0, 2)));
    const u16 clut = static_cast<u16>(pick(0, 0xFFFF));
    const bool semi = pick(0, 2) == 0;
    switch (pick(0, 4)) {
      case 0:
        ps.push_back(sprite(x, y, pick(0, 255), pick(0, 255), pick(1, 300), pick(1, 90), clut,
                            static_cast<u8>(pick(0, 255)), static_cast<u8>(pick(0, 255)),
                            static_cast<u8>(pick(0, 255)), semi));
        break;
      case 1:
        ps.push_back(rect(x, y, pick(1, 200), pick(1, 60), static_cast<u8>(pick(0, 255)), 100, 200, semi));
        break;
      case 2: {  // scaled, either way round
        const int w = pick(-200, 200), h = pick(-150, 150), u0 = pick(0, 255), v0 = pick(0, 255);
        const int u1 = pick(0, 255), v1 = pick(0, 255);
        ps.push_back(quad({{x, y, u0, v0}, {x + w, y, u1, v0}, {x, y + h, u0, v1}, {x + w, y + h, u1, v1}},
                          page, clut, 128, 128, 128, semi));
        break;
      }
      case 3: {  // turned and sheared
        const double a = pick(0, 628) / 100.0, s = pick(20, 160), sx = pick(50, 200) / 100.0;
        corner c[4];
        const int cx[4] = {-1, 1, -1, 1}, cy[4] = {-1, -1, 1, 1};
        const int u0 = pick(0, 200), v0 = pick(0, 200), span = pick(1, 255);
        for (int k = 0; k < 4; ++k)
          c[k] = {x + static_cast<int>(std::lround((cx[k] * std::cos(a) * sx - cy[k] * std::sin(a)) * s)),
                  y + static_cast<int>(std::lround((cx[k] * std::sin(a) * sx + cy[k] * std::cos(a)) * s)),
                  (u0 + (cx[k] > 0 ? span : 0)) & 255, (v0 + (cy[k] > 0 ? span : 0)) & 255};
        ps.push_back(quad(c, page, clut, 128, 128, 128, semi));
        break;
      }
      default: {  // far outside, or nearly flat
        corner c[4];
        for (corner& k : c) k = {pick(-32768, 32767), pick(-32768, 32767), pick(0, 255), pick(0, 255)};
        if (pick(0, 1)) c[2].y = c[0].y + 1, c[3].y = c[1].y + 1;
        ps.push_back(quad(c, page, clut, 128, 128, 128, semi));
      }
    }
  }
  return ps;
}

TEST(RasterRows, VectorPortableAndCoverageDeviceDrawTheSameFrames) {
  world w;
  std::mt19937 rng(99);
  for (u32 i = 0; i < kVramBytes; ++i) w.vram[i] = (rng() & 15) ? static_cast<u8>(rng()) : 0;
  for (int round = 0; round < 6; ++round) {
    const int width = round % 2 ? 700 : 333, height = round % 2 ? 300 : 251;
    const std::vector<packet> ps = busy_frame(rng, width, height);
    const u16 background = static_cast<u16>(rng());
    std::vector<std::vector<u16>> pictures;
    for (int form = 0; form < 3; ++form) {
      portable_rows portable(form == 1);
      target_ptr t(width, height);
      std::fill_n(t->pixels, static_cast<size_t>(width) * height, background);
      if (form == 2) {
        ASSERT_EQ(tov_raster_enable_gpu(t.t, tov_packet_gpu_software()), 0);
      }
      tov_raster_state st = w.state();
      for (size_t i = 0; i < ps.size(); ++i) {
        st.page = page_word(static_cast<u32>(i % 16), static_cast<u32>(i / 16 % 2), static_cast<u32>(i % 3));
        tov_raster_packet(t.t, ps[i].get(), &st);
      }
      const u16* p = tov_raster_pixels(t.t);
      pictures.emplace_back(p, p + static_cast<size_t>(width) * height);
    }
    for (int form = 1; form < 3; ++form)
      ASSERT_TRUE(same_pictures(pictures[form], pictures[0], width))
          << "round " << round << ", form " << form;
    EXPECT_GT(std::count_if(pictures[0].begin(), pictures[0].end(), [&](u16 c) { return c != background; }),
              width * height / 2);
  }
}

// Rows that wrap at the page's 256 texels, texel rows that wrap at 256 and pages at the very
// end of video memory, where the texel words wrap to its start.
TEST(RasterRows, RowsAtTheEndsOfPagesAndOfVideoMemory) {
  world w;
  std::mt19937 rng(3);
  for (u32 i = 0; i < kVramBytes; ++i) w.vram[i] = (rng() & 15) ? static_cast<u8>(rng()) : 0;
  for (u32 depth : {kDepth4, kDepth8, kDepth15}) {
    SCOPED_TRACE(depth);
    const u16 page = page_word(15, 1, depth);
    const std::vector<packet> ps = {
        sprite(3, 10, 200, 250, 120, 12, vram_palette_word(0, 511)),
        sprite(150, 30, 1, 255, 257, 3, vram_palette_word(1008, 511), 128, 128, 128, true),
        quad({{0, 40, 250, 250}, {64, 40, 10, 250}, {0, 60, 250, 4}, {64, 60, 10, 4}}, page,
             vram_palette_word(16, 100)),
        quad({{300, 40, 0, 0}, {180, 50, 255, 0}, {310, 70, 0, 255}, {190, 78, 255, 255}}, page,
             vram_palette_word(16, 100), 128, 128, 128, true),
    };
    std::vector<std::vector<u16>> pictures;
    for (int form = 0; form < 3; ++form) {
      portable_rows portable(form == 1);
      target_ptr t(320, 96);
      std::fill_n(t->pixels, 320 * 96, 0x1234);
      if (form == 2) {
        ASSERT_EQ(tov_raster_enable_gpu(t.t, tov_packet_gpu_software()), 0);
      }
      const tov_raster_state st = w.state(page);
      for (const packet& p : ps) tov_raster_packet(t.t, p.get(), &st);
      const u16* px = tov_raster_pixels(t.t);
      pictures.emplace_back(px, px + 320 * 96);
    }
    EXPECT_TRUE(same_pictures(pictures[1], pictures[0], 320));
    EXPECT_TRUE(same_pictures(pictures[2], pictures[0], 320));
  }
}

// The prepared colour table is kept between packets: a change to its words in video memory
// or to the modulation table it was made from must show in the next packet.
TEST(RasterRows, ColourTableChangesShowInTheNextPacket) {
  world w;
  const u16 clut = vram_palette_word(0, 300);
  for (u32 depth : {kDepth4, kDepth8}) {
    SCOPED_TRACE(depth);
    w.vram[0] = 1;  // texel (0, 0) of page 0: index 1 (both depths)
    w.palette(clut, {0, 0x1234});
    const tov_raster_state st = w.state(page_word(0, 0, depth));
    target_ptr t(8, 8);
    const packet p = sprite(0, 8, 0, 0, 1, 1, clut, 100, 128, 128);
    auto draw = [&] {
      tov_raster_packet(t.t, p.get(), &st);
      return t.at(0, 0);
    };
    const u16 first = draw();
    EXPECT_EQ(first, vram_modulate(w.table, 100 | 128 << 8 | 128 << 16, 0x1234, true));
    w.palette(clut, {0, 0x0421});
    EXPECT_EQ(draw(), vram_modulate(w.table, 100 | 128 << 8 | 128 << 16, 0x0421, true));
    w.table[(100 >> 3) * 32 + 1] = 7;  // the red row the table was made from
    EXPECT_EQ(draw() & 31, 7);
    colour_modulation_table_build(w.table);
  }
}

}  // namespace
