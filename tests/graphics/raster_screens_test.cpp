// Screen kinds at larger render sizes: world screens at one pixel per render pixel, fixed
// screens fitted into a viewport, backdrops repeated in 320x224 cells, HUD items at an integer
// scale. Each case runs on the CPU and on the software coverage device.
#include <gtest/gtest.h>

#include <algorithm>

#include "raster_fixture.h"

namespace {

using namespace raster_test;

// Half-open pixel rectangle: x1 and y1 are one past the last column and row, so the width is x1 -
// x0.
struct box {
  int x0, y0, x1, y1;
};

// One packet drawn alone on a fresh target, with the result expected from the CPU and the device
// alike.
struct screen_case {
  const char* name;
  int width, height;
  // A hud_scale of 0 leaves placement to the screen kind; otherwise the scale decides, even on a
  // fixed screen.
  u32 kind, hud_scale;
  // In target pixels, added after scaling: x 10 at scale 3 with offset 320 lands on 350.
  int hud_x;
  packet p;
  box covered;  // bounding box of the drawn pixels
  // Catches gaps and missing copies that the box can't show: nine backdrop copies span 700x480 but
  // draw only 18,048 pixels.
  long count;   // how many pixels were drawn
};

// Must return void, as ASSERT_EQ leaves the function with a plain return; the caller then goes on
// to its next check.
void check(world& w, const screen_case& c, bool device) {
  target_ptr t(c.width, c.height);
  // Attached before the packet is drawn, or the device run would only repeat the CPU one.
  if (device) {
    ASSERT_EQ(tov_raster_enable_gpu(t.t, tov_packet_gpu_software()), 0);
  }
  // Sprites take their page from the state, so this must name the page the test fills; quads carry
  // their own page word.
  tov_raster_state st = w.state(page_word(0, 1, 2), c.kind);
  st.hud_scale = c.hud_scale;
  st.hud_x = c.hud_x;
  tov_raster_packet(t.t, c.p.get(), &st);
  // With a device attached the newest picture may be on the device; this call brings it back
  // before the pixels are read.
  const u16* px = tov_raster_pixels(t.t);
  // Starts inverted, so the first drawn pixel sets all four edges; if nothing is drawn it stays so
  // and the comparisons fail.
  box b = {c.width, c.height, -1, -1};
  long n = 0;
  // A pixel counts as drawn when it isn't zero, so a case must use colours that stay nonzero in 15
  // bits: 9, 9, 9 still gives 1 per channel.
  for (int y = 0; y < c.height; ++y)
    for (int x = 0; x < c.width; ++x)
      if (px[static_cast<size_t>(y) * c.width + x]) {
        ++n;
        b = {std::min(b.x0, x), std::min(b.y0, y), std::max(b.x1, x + 1), std::max(b.y1, y + 1)};
      }
  const char* how = device ? "device" : "cpu";
  EXPECT_EQ(n, c.count) << c.name << " (" << how << ")";
  EXPECT_EQ(b.x0, c.covered.x0) << c.name << " (" << how << ")";
  EXPECT_EQ(b.y0, c.covered.y0) << c.name << " (" << how << ")";
  EXPECT_EQ(b.x1, c.covered.x1) << c.name << " (" << how << ")";
  EXPECT_EQ(b.y1, c.covered.y1) << c.name << " (" << how << ")";
}

TEST(RasterScreens, ViewportBackdropAndHudCases) {
  world w;
  // Rows are 2,048 bytes apart, so 0x80000 is row 256. With one nonzero colour everywhere, the
  // cases test placement and size, not which texel is read.
  for (u32 i = 0x80000; i < kVramBytes; i += 2) w.put16(i, 0x1234);  // page y 1: one colour
  // Packet y 8 is the top displayed row, so both fills span the full 320x224 picture and must
  // cover the whole target, bars included.
  const packet fill240 = rect(0, 0, 320, 240, 255, 0, 0), fill224 = rect(0, 8, 320, 224, 0, 255, 0);
  // Fixed screens keep 320:224. At 1920x1080 the width is 1080 x 320 / 224 = 1542, centred at
  // (1920 - 1542) / 2 = 189; at 640x480 the height is 448, starting at y 16.
  const screen_case cases[] = {
      {"world 640x480, 240-line fill covers the target",
       640,
       480,
       kScreenWorld,
       0,
       0,
       fill240,
       {0, 0, 640, 480},
       640 * 480},
      {"world 640x480, 224-line fill covers the target",
       640,
       480,
       kScreenWorld,
       0,
       0,
       fill224,
       {0, 0, 640, 480},
       640 * 480},
      {"world 640x480, plain rectangle at one pixel per pixel",
       640,
       480,
       kScreenWorld,
       0,
       0,
       rect(600, 400, 50, 90, 9, 9, 9),
       {600, 392, 640, 480},
       40 * 88},
      {"world 400 wide, sprite at 312 drawn whole",
       400,
       240,
       kScreenWorld,
       0,
       0,
       sprite(312, 20, 0, 0, 16, 4),
       {312, 12, 328, 16},
       64},
      {"fixed 640x480, fill stretched over the target",
       640,
       480,
       kScreenFixed,
       0,
       0,
       fill240,
       {0, 0, 640, 480},
       640 * 480},
      {"fixed 640x480, 224-line fill stretched",
       640,
       480,
       kScreenFixed,
       0,
       0,
       fill224,
       {0, 0, 640, 480},
       640 * 480},
      {"fixed 640x480, a pixel becomes a 2x2 block of the 640x448 viewport",
       640,
       480,
       kScreenFixed,
       0,
       0,
       rect(10, 18, 1, 1, 255, 255, 255),
       {20, 36, 22, 38},
       4},
      {"fixed 640x480, sprite in the viewport",
       640,
       480,
       kScreenFixed,
       0,
       0,
       sprite(0, 8, 0, 0, 320, 224),
       {0, 16, 640, 464},
       640 * 448},
      {"fixed 1920x1080, fitted 1542x1080 at x 189",
       1920,
       1080,
       kScreenFixed,
       0,
       0,
       rect(0, 8, 1, 1, 255, 255, 255),
       {189, 0, 193, 4},
       16},
      {"fixed 1920x1080, the whole viewport",
       1920,
       1080,
       kScreenFixed,
       0,
       0,
       sprite(0, 8, 0, 0, 320, 224),
       {189, 0, 1731, 1080},
       1542 * 1080},
      {"fixed 320x240, fitted at y 8",
       320,
       240,
       kScreenFixed,
       0,
       0,
       rect(0, 8, 320, 1, 1, 1, 255),
       {0, 8, 320, 9},
       320},
      {"backdrop 700x500, nine copies clipped to their cells",
       700,
       500,
       kScreenBackdrop,
       0,
       0,
       sprite(0, 8, 0, 0, 64, 32),
       {0, 0, 700, 480},
       6 * 64 * 32 + 3 * 60 * 32},
      {"backdrop 700x500, copies end at the cell's edge",
       700,
       500,
       kScreenBackdrop,
       0,
       0,
       sprite(300, 220, 0, 0, 30, 20),
       {300, 212, 640, 448},
       4 * 20 * 12},
      {"backdrop 700x500, fill drawn once over the target",
       700,
       500,
       kScreenBackdrop,
       0,
       0,
       fill240,
       {0, 0, 700, 500},
       700 * 500},
      {"HUD scale 3 at 960x720",
       960,
       720,
       kScreenWorld,
       3,
       0,
       sprite(10, 18, 0, 0, 2, 1),
       {30, 30, 36, 33},
       18},
      {"HUD scale 3, x offset 320 at 1280x720",
       1280,
       720,
       kScreenWorld,
       3,
       320,
       sprite(10, 18, 0, 0, 2, 1),
       {350, 30, 356, 33},
       18},
      {"HUD scale 3 clipped on the left",
       960,
       720,
       kScreenWorld,
       3,
       -32,
       sprite(10, 18, 0, 0, 2, 1),
       {0, 30, 4, 33},
       12},
      {"HUD scale 2 rectangle on a fixed screen",
       640,
       480,
       kScreenFixed,
       2,
       0,
       rect(0, 8, 320, 224, 255, 0, 0),
       {0, 0, 640, 448},
       640 * 448},
      {"HUD scale 4 quad",
       1280,
       960,
       kScreenWorld,
       4,
       0,
       quad({{1, 9, 0, 0}, {3, 9, 2, 0}, {1, 10, 0, 1}, {3, 10, 2, 1}}, page_word(0, 1, 2)),
       {4, 4, 12, 8},
       32},
  };
  for (const screen_case& c : cases) {
    check(w, c, false);
    check(w, c, true);
  }
}

}  // namespace
