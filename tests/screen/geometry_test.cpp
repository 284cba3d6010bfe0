// The screen's pure geometry: letterbox per scaling mode, pre-scale, scanlines, window fit,
// pointer mapping and the key table.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/screen.h"

namespace {

void expect_rect(tov_screen_rect r, int x, int y, int w, int h, const char* what) {
  EXPECT_EQ(r.x, x) << what;
  EXPECT_EQ(r.y, y) << what;
  EXPECT_EQ(r.w, w) << what;
  EXPECT_EQ(r.h, h) << what;
}

TEST(Letterbox, PictureRectanglePerMode) {
  struct row {
    int mode, out_w, out_h, w, h;
    tov_screen_rect want;
  } rows[] = {
      // 640x480 in 1920x1080: the aspect fit for every mode but "integer", which takes 2x.
      {TOV_SCREEN_SHARP, 1920, 1080, 640, 480, {240, 0, 1440, 1080}},
      {TOV_SCREEN_SMOOTH, 1920, 1080, 640, 480, {240, 0, 1440, 1080}},
      {TOV_SCREEN_CRT, 1920, 1080, 640, 480, {240, 0, 1440, 1080}},
      {TOV_SCREEN_NEAREST, 1920, 1080, 640, 480, {240, 0, 1440, 1080}},
      {TOV_SCREEN_INTEGER, 1920, 1080, 640, 480, {320, 60, 1280, 960}},
      // 320x240 fills a 1280x960 window; on 1920x1080 "integer" gives 4x at (320, 60).
      {TOV_SCREEN_SHARP, 1280, 960, 320, 240, {0, 0, 1280, 960}},
      {TOV_SCREEN_INTEGER, 1920, 1080, 320, 240, {320, 60, 1280, 960}},
      // A tall output limits the width.
      {TOV_SCREEN_SHARP, 1000, 1000, 320, 240, {0, 125, 1000, 750}},
      // "integer" never goes below 1x, even when the frame does not fit.
      {TOV_SCREEN_INTEGER, 200, 100, 320, 240, {-60, -70, 320, 240}},
      // Odd leftovers are halved toward zero.
      {TOV_SCREEN_SHARP, 1001, 480, 640, 480, {180, 0, 640, 480}},
  };
  for (const row& r : rows) {
    expect_rect(tov_screen_letterbox(r.mode, r.out_w, r.out_h, r.w, r.h), r.want.x, r.want.y, r.want.w,
                r.want.h, k_modes[r.mode]);
  }
  expect_rect(tov_screen_letterbox(TOV_SCREEN_SHARP, 1280, 960, 0, 240), 0, 0, 0, 0, "no frame");
}

TEST(Letterbox, PrescaleOnlyForSharpAndCrtWhenNotAnExactMultiple) {
  const tov_screen_rect exact{0, 0, 1280, 960}, one_and_half{0, 0, 480, 360}, stretched{240, 0, 1440, 1080};
  EXPECT_EQ(tov_screen_prescale(TOV_SCREEN_SHARP, exact, 320, 240), 0);  // 4x exactly: drawn directly
  EXPECT_EQ(tov_screen_prescale(TOV_SCREEN_SHARP, one_and_half, 320, 240), 1);
  EXPECT_EQ(tov_screen_prescale(TOV_SCREEN_CRT, stretched, 640, 480), 2);
  EXPECT_EQ(tov_screen_prescale(TOV_SCREEN_SMOOTH, stretched, 640, 480), 0);
  EXPECT_EQ(tov_screen_prescale(TOV_SCREEN_NEAREST, stretched, 640, 480), 0);
  EXPECT_EQ(tov_screen_prescale(TOV_SCREEN_SHARP, {0, 0, 300, 200}, 320, 240), 0);  // below 1x
}

TEST(Letterbox, CrtScanlines) {
  int y0 = 0, y1 = 0;
  EXPECT_FALSE(tov_screen_scanline(0, 479, 240, &y0, &y1));  // less than twice the frame height
  ASSERT_TRUE(tov_screen_scanline(0, 960, 240, &y0, &y1));
  EXPECT_EQ(y0, 2);  // (3 x 0 + 2) x 960 / 720
  EXPECT_EQ(y1, 4);
  ASSERT_TRUE(tov_screen_scanline(239, 960, 240, &y0, &y1));
  EXPECT_EQ(y0, 958);
  EXPECT_EQ(y1, 960);
  ASSERT_TRUE(tov_screen_scanline(0, 480, 240, &y0, &y1));
  EXPECT_EQ(y1 - y0, 1);  // at least one pixel
}

TEST(WindowFit, KeepsTheLimitingSide) {
  int w = 0, h = 0;
  tov_screen_fit_window(1280, 960, 320, 240, &w, &h);
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 960);
  tov_screen_fit_window(1280, 960, 640, 224, &w, &h);  // relatively wider frame: keep the width
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 448);
  tov_screen_fit_window(1280, 960, 224, 640, &w, &h);  // relatively taller: keep the height
  EXPECT_EQ(w, 336);
  EXPECT_EQ(h, 960);
  tov_screen_fit_window(1, 1, 8192, 1, &w, &h);
  EXPECT_EQ(h, 1);  // at least 1 x 1
}

TEST(PointerMapping, WindowToGamePixels) {
  int gx = 0, gy = 0;
  const tov_screen_rect dst{240, 0, 1440, 1080};
  // High-DPI: the window is half the output size.
  tov_screen_map_point(480, 270, 960, 540, 1920, 1080, dst, 640, 480, &gx, &gy);
  EXPECT_EQ(gx, 320);
  EXPECT_EQ(gy, 240);
  tov_screen_map_point(0, 0, 1920, 1080, 1920, 1080, dst, 640, 480, &gx, &gy);  // in the bar: clamped
  EXPECT_EQ(gx, 0);
  EXPECT_EQ(gy, 0);
  tov_screen_map_point(1919, 1079, 1920, 1080, 1920, 1080, dst, 640, 480, &gx, &gy);
  EXPECT_EQ(gx, 639);
  EXPECT_EQ(gy, 479);
  tov_screen_map_point(17, 23, 1920, 1080, 1920, 1080, {0, 0, 0, 0}, 640, 480, &gx, &gy);  // empty dst
  EXPECT_EQ(gx, 17);
  EXPECT_EQ(gy, 23);
}

TEST(KeyCodes, Table) {
  struct row {
    int scancode;
    u32 vk, scan;
  } rows[] = {
      {4, 0x41, 30},  {29, 0x5A, 44},  {30, 0x31, 2},   {38, 0x39, 10}, {39, 0x30, 11},  {40, 0x0D, 28},
      {44, 0x20, 57}, {45, 0xBD, 12},  {49, 0xDC, 43},  {50, 0, 0},     {56, 0xBF, 53},  {57, 0x14, 58},
      {58, 0x70, 59}, {67, 0x79, 68},  {68, 0x7A, 87},  {69, 0x7B, 88}, {72, 0x13, 0},   {76, 0x2E, 83},
      {79, 0x27, 77}, {82, 0x26, 72},  {88, 0x0D, 0},   {89, 0x61, 0},  {97, 0x69, 0},   {98, 0x60, 0},
      {99, 0x6E, 0},  {224, 0x11, 29}, {226, 0x12, 56}, {227, 0, 0},    {229, 0x10, 54}, {230, 0x12, 0},
      {231, 0, 0},    {511, 0, 0},     {512, 0, 0},     {-1, 0, 0},
  };
  for (const row& r : rows) {
    u32 vk = 1, scan = 1;
    tov_desktop_key_code(r.scancode, &vk, &scan);
    EXPECT_EQ(vk, r.vk) << "scancode " << r.scancode;
    EXPECT_EQ(scan, r.scan) << "scancode " << r.scancode;
  }
}

}  // namespace

namespace {

TEST(CursorBits, WindowsMasksToSdlBits) {
  u8 and_mask[128], xor_mask[128], data[128], mask[128];
  // All-ones AND with zero XOR: fully transparent (data 0, mask 0).
  std::memset(and_mask, 0xFF, 128);
  std::memset(xor_mask, 0, 128);
  tov_screen_cursor_bits(and_mask, xor_mask, data, mask);
  for (int i = 0; i < 128; ++i) ASSERT_EQ(data[i] | mask[i], 0) << i;
  // One byte holding the four combinations twice: AND 0011 0011, XOR 0101 0101.
  and_mask[0] = 0x33;
  xor_mask[0] = 0x55;
  tov_screen_cursor_bits(and_mask, xor_mask, data, mask);
  EXPECT_EQ(data[0], 0x99);  // black (0/0) and inverted (1/1) set data
  EXPECT_EQ(mask[0], 0xCC);  // black and white are opaque
}

}  // namespace
