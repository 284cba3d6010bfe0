// A test frame of every packet kind, saved through the screenshot writer and judged by
// ImageMagick: its size, and pixels read back where the frame's colours are known. The BMP
// and a PNG copy stay in the test directory for a look.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "fixtures/pe_build.h"
#include "graphics/renderer.h"
#include "raster_fixture.h"
#include "runtime/services.h"
#include "support/process.h"

namespace {

using namespace raster_test;
using tov_test::find_tool;
using tov_test::run_process;

std::vector<u16> rgb565(const u16* p, size_t n) {
  std::vector<u16> out(n);
  for (size_t i = 0; i < n; ++i) out[i] = tov_renderer_bgr555_to_rgb565(p[i]);
  return out;
}

// A pixel as ImageMagick reads it, in five, six and five bits.
std::string pixel_at(const std::string& file, int x, int y) {
  const std::string at = "p{" + std::to_string(x) + "," + std::to_string(y) + "}";
  const auto r = run_process(
      {find_tool("convert"), file, "-format",
       "%[fx:int(31*" + at + ".r+0.5)],%[fx:int(63*" + at + ".g+0.5)],%[fx:int(31*" + at + ".b+0.5)]",
       "info:"});
  return r.out;
}

// The same pixel of the frame as drawn.
std::string pixel_of(const target_ptr& t, int x, int y) {
  const u16 p = t.at(x, y);
  return std::to_string(p & 31) + "," + std::to_string(((p >> 5) & 31) * 2) + "," +
         std::to_string((p >> 10) & 31);
}

TEST(Screenshot, TestFrameIsABmpThatImageMagickReads) {
  world w;
  // Textures: a 4-bit ring, an 8-bit gradient, a 15-bit tile with marked texels.
  const u16 ring = vram_palette_word(0, 400), ramp = vram_palette_word(256, 401);
  w.palette(ring, {0, 0x001F, 0x03E0, 0x7C00, 0x7FFF});
  std::vector<u16> ramp_colours(256);
  for (int i = 0; i < 256; ++i) ramp_colours[i] = static_cast<u16>((i >> 3) | (31 - (i >> 3)) << 10);
  w.palette(ramp, ramp_colours);
  for (int v = 0; v < 64; ++v)
    for (int u = 0; u < 64; ++u) {
      const double d = std::hypot(u - 31.5, v - 31.5);
      const u8 nib = d < 12 ? 4 : d < 20 ? 1 + ((u / 8 + v / 8) % 3) : d < 30 ? 3 : 0;
      u8& b = w.vram[v * 2048 + u / 2];  // page 0, 4-bit
      b = static_cast<u8>((u & 1) ? (b & 15) | nib << 4 : (b & 0xF0) | nib);
      w.vram[v * 2048 + 128 + u * 4] = static_cast<u8>(u * 4);  // page 1, 8-bit
      w.vram[v * 2048 + 128 + u * 4 + 1] = static_cast<u8>(u * 4 + 1);
      w.vram[v * 2048 + 128 + u * 4 + 2] = static_cast<u8>(u * 4 + 2);
      w.vram[v * 2048 + 128 + u * 4 + 3] = static_cast<u8>(u * 4 + 3);
      w.pixel(256 + u, v,
              static_cast<u16>(((u / 8 + v / 8) & 1) ? 0x8000 | 0x7C1F : 0x03FF));  // page 4, 15-bit
    }
  target_ptr t(320, 224);
  const tov_raster_state backdrop = w.state();
  for (int band = 0; band < 14; ++band)  // a sky of flat bands
    tov_raster_packet(t.t, rect(0, 8 + band * 16, 320, 16, 40, static_cast<u8>(60 + band * 10), 200).get(),
                      &backdrop);
  tov_raster_state four = w.state(page_word(0, 0, 0)), eight = w.state(page_word(1, 0, 1)),
                   direct = w.state(page_word(4, 0, 2));
  tov_raster_packet(t.t, sprite(16, 24, 0, 0, 64, 64, ring).get(), &four);
  tov_raster_packet(t.t, sprite(96, 24, 0, 0, 64, 64, ring, 255, 128, 60).get(), &four);  // tinted
  tov_raster_packet(t.t, sprite(176, 24, 0, 0, 128, 32, ramp).get(), &eight);
  tov_raster_packet(t.t, sprite(176, 64, 0, 0, 64, 64, 0, 128, 128, 128, true).get(), &direct);  // semi
  tov_raster_packet(t.t,
                    quad({{60, 110, 0, 0}, {120, 140, 64, 0}, {30, 170, 0, 64}, {90, 200, 64, 64}},
                         page_word(0, 0, 0), ring)
                        .get(),
                    &backdrop);  // turned
  tov_raster_packet(
      t.t,
      quad({{300, 120, 0, 0}, {240, 120, 64, 0}, {300, 220, 0, 64}, {240, 220, 64, 64}}, page_word(4, 0, 2))
          .get(),
      &backdrop);  // mirrored and stretched
  tov_raster_packet(t.t, rect(130, 150, 90, 60, 255, 255, 0, true).get(), &backdrop);  // semi flat
  for (int i = 0; i < 8; ++i)
    tov_raster_packet(
        t.t, square(static_cast<u8>(0x68 + 8 * (i % 3)), 140 + i * 12, 120, 255, 255, 255).get(), &backdrop);

  const std::string bmp = std::string(TOV_TEST_BINARY_DIR) + "/graphics_test_frame.bmp";
  const std::string png = std::string(TOV_TEST_BINARY_DIR) + "/graphics_test_frame.png";
  const std::vector<u16> shot = rgb565(t->pixels, 320 * 224);
  ASSERT_EQ(tov_host_screenshot(bmp.c_str(), shot.data(), 320, 224, 640), 0);

  const auto id = run_process({find_tool("identify"), "-format", "%m %w %h", bmp});
  ASSERT_EQ(id.status, 0) << id.err;
  EXPECT_EQ(id.out, "BMP3 320 224");
  // The ring's white centre, the tinted ring, the ramp, the semi tile, the turned quad, the
  // sky and a square.
  EXPECT_EQ(pixel_at(bmp, 48, 48), "31,62,31");
  for (const auto& [x, y] : std::vector<std::pair<int, int>>{
           {48, 48}, {128, 30}, {180, 20}, {200, 70}, {75, 140}, {270, 150}, {2, 0}, {150, 120}, {160, 170}})
    EXPECT_EQ(pixel_at(bmp, x, y), pixel_of(t, x, y)) << x << "," << y;
  const auto conv = run_process({find_tool("convert"), bmp, png});
  EXPECT_EQ(conv.status, 0) << conv.err;
}

}  // namespace
