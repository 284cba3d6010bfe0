// The packet shading of the coverage device on hand-made spans, and the backend selection.
#include <gtest/gtest.h>

#include "raster_fixture.h"

namespace {

using namespace raster_test;

struct device_picture {
  const tov_packet_gpu_ops* ops = tov_packet_gpu_software();
  tov_packet_gpu_device dev;
  int width;
  std::vector<u16> pixels;
  device_picture(int w, int h, u16 fill) : width(w), pixels(static_cast<size_t>(w) * h, fill) {
    char error[256];
    dev = ops->create(w, h, error, sizeof error);
    ops->upload(dev, pixels.data(), error, sizeof error);
  }
  ~device_picture() { ops->destroy(dev); }
  const std::vector<u16>& draw(const Span& s, const tov_packet_material& m) {
    char error[256];
    EXPECT_EQ(ops->draw(dev, &s, 1, &m, error, sizeof error), 0) << error;
    ops->download(dev, pixels.data(), error, sizeof error);
    return pixels;
  }
};

Span span(int x, int count, int mode, double u, double du, int scale = 1, int phase = 0, double v = 0) {
  Span s = {};
  s.x = x, s.y = 0, s.count = count, s.mode = mode, s.u = u, s.v = v, s.du = du, s.scale = scale,
  s.phase = phase;
  return s;
}

TEST(PacketShading, StepsTexelCoordinatesAndNibbles) {
  world w;
  // 15-bit page 0: texel u of line 0 holds colour 100 + u.
  for (u32 u = 0; u < 256; ++u) w.pixel(u, 0, static_cast<u16>(100 + u));
  const tov_packet_material direct = {page_word(0, 0, 2), 0, kPacketQuad, 0x808080, w.vram, w.table};
  device_picture d(8, 1, 0);
  // Scale 2: phase 1 gives steps 0, 1, 1, 2, 2; phase 0 gives 0, 0, 1, 1, 2.
  EXPECT_EQ(d.draw(span(0, 5, 0, 10, 1, 2, 1), direct), (std::vector<u16>{110, 111, 111, 112, 112, 0, 0, 0}));
  EXPECT_EQ(d.draw(span(0, 5, 0, 20, 1, 2, 0), direct), (std::vector<u16>{120, 120, 121, 121, 122, 0, 0, 0}));
  // 16.16: -1 (one texel to the left of 0) is texel 255; 0x1FFFF is texel 1.
  d.draw(span(5, 1, 1, -65536, 0), direct);
  d.draw(span(6, 1, 1, 0x1FFFF, 0), direct);
  EXPECT_EQ(d.pixels[5], 100 + 255);
  EXPECT_EQ(d.pixels[6], 101);

  // 4-bit: the byte 0x21 holds texel 0 (1) in its low and texel 1 (2) in its high nibble.
  w.vram[0x80000] = 0x21;
  const u16 clut = vram_palette_word(0, 100);
  w.palette(clut, {0, 0x1111, 0x2222});
  const tov_packet_material four = {page_word(0, 1, 0), clut, kPacketSprite, 0x808080, w.vram, w.table};
  EXPECT_EQ(d.draw(span(0, 2, 0, 0, 1), four)[0], 0x1111);
  EXPECT_EQ(d.pixels[1], 0x2222);
}

TEST(PacketShading, TransparencyModulationAndBlend) {
  world w;
  const u16 clut = vram_palette_word(0, 300);
  w.palette(clut, {0, 0x0421, 0x8421});  // index 1: dark; index 2: dark and marked
  w.vram[0] = 1;
  w.vram[1] = 2;
  const tov_packet_material eight = {page_word(0, 0, 1), clut, kPacketQuad, 0x101010, w.vram, w.table};
  device_picture d(4, 1, 0x7FFF);
  // Dark under a dark colour: non-zero before, zero after modulation, so transparent; the
  // marked entry keeps bit 15 and is drawn.
  d.draw(span(0, 2, 0, 0, 1), eight);
  EXPECT_EQ(d.pixels[0], 0x7FFF);
  EXPECT_EQ(d.pixels[1], 0x8000);

  // A flat semi-transparent white over white.
  const tov_packet_material flat = {0, 0, kPacketRect | kPacketSemi, 0xFFFFFF, w.vram, w.table};
  EXPECT_EQ(d.draw(span(2, 1, 0, 0, 0), flat)[2], 0x7BDE);

  // A textured semi packet blends only marked texels.
  w.pixel(10, 0, 0x7C00);
  w.pixel(11, 0, 0x801F);
  const tov_packet_material semi = {page_word(0, 0, 2), 0,      kPacketQuad | kPacketSemi,
                                    0x808080,           w.vram, w.table};
  device_picture e(2, 1, 0x03E0);
  e.draw(span(0, 2, 0, 10, 1), semi);
  EXPECT_EQ(e.pixels[0], 0x7C00);
  EXPECT_EQ(e.pixels[1], vram_blend(0x03E0, 0x801F));
}

TEST(PacketShading, DirectColourSpritesAreModulatedOnlyWithoutANeutralChannel) {
  world w;
  w.pixel(0, 0, 0xFFFF);
  struct colour_case {
    u32 rgb;
    u16 want;
  };
  const colour_case cases[] = {
      {0x808080, 0xFFFF},                                     // neutral: unmodulated, mark kept
      {0xC8807F, 0xFFFF},                                     // one channel 128: unmodulated
      {0x646464, static_cast<u16>(23 | 23 << 5 | 23 << 10)},  // 12 x 31 / 16 = 23, mark dropped
  };
  for (const colour_case& c : cases) {
    const tov_packet_material m = {page_word(0, 0, 2), 0, kPacketSprite, c.rgb, w.vram, w.table};
    device_picture d(1, 1, 0);
    EXPECT_EQ(d.draw(span(0, 1, 0, 0, 0), m)[0], c.want) << std::hex << c.rgb;
  }
}

TEST(PacketGpuSelection, LaterCallWinsAndNothingIsBuiltYet) {
  tov_packet_gpu_reset();
  EXPECT_EQ(tov_packet_gpu_get(), tov_packet_gpu_platform_get());
  EXPECT_EQ(tov_packet_gpu_select_bgfx(), 0);
  EXPECT_EQ(tov_packet_gpu_select_gldc(1), 0);
  EXPECT_EQ(tov_packet_gpu_get(), tov_packet_gpu_gldc());
  EXPECT_EQ(tov_packet_gpu_headless(), 1);
  tov_packet_gpu_reset();
}

}  // namespace
