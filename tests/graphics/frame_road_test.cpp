// The frame's road: chains through the walker and the host hooks in software, exclusive and
// GPU-owned mode, the flip with its shade, and the native operations of GPU-owned output.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "frame_fixture.h"
#include "raster_fixture.h"
#include "runtime/services.h"
#include "support/process.h"

namespace {

using namespace frame_test;

constexpr u16 kPage = 8 | 1 << 7;            // page at pixel 512 of line 0, 8-bit texels
constexpr u16 kPage4 = 9;                    // page at pixel 576, 4-bit texels
constexpr u16 kClut = (480 << 6) | 32;       // palette at pixel 512 of line 480
constexpr u16 kClutInArea0 = (10 << 6) | 2;  // palette at pixel 32 of line 10

class FrameRoad : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // An 8-bit 32x32 texture and a 4-bit one, and a palette of 256 colours, all outside the areas.
    for (u32 v = 0; v < 32; ++v)
      for (u32 u = 0; u < 32; ++u) {
        wr8(vram + v * 2048 + 1024 + u, static_cast<u8>((u * 7 + v * 3) & 255));
        wr8(vram + v * 2048 + 1152 + u / 2, static_cast<u8>(((u + v) & 15) | ((u + v + 1) & 15) << 4));
      }
    for (u32 i = 0; i < 256; ++i)
      wr16(vram + kClut * 32 + 2 * i,
           i == 0 ? 0 : static_cast<u16>((i & 31) | ((i >> 3) & 31) << 5 | 0x4000));
  }
  // Sprites of both depths, rectangles and squares, opaque and semi-transparent, into area 0.
  void sprites_and_rects() {
    u32 tail = kHead;
    add(&tail, draw_mode(kPage));
    add(&tail, sprite(10, 20, 0, 0, 32, 32, kClut));
    add(&tail, sprite(300, 200, 3, 4, 28, 24, kClut));  // cut at the right and bottom
    add(&tail, rect(50, 30, 40, 20, 200, 40, 90));
    add(&tail, rect(60, 35, 40, 20, 10, 240, 90, kPacketRect | kPacketSemi));
    add(&tail, draw_mode(kPage4));
    add(&tail, sprite(120, 100, 1, 2, 24, 20, kClut, kPacketSprite | kPacketSemi));
    add(&tail, square(kPacketSquare1, 5, 9, 255, 255, 255));
    add(&tail, square(kPacketSquare8, 200, 150, 0, 255, 0));
    add(&tail, square(kPacketSquare16, 250, 170, 0, 0, 255));
  }
};

std::vector<u16> rgb565(const std::vector<u16>& bgr) {
  std::vector<u16> out(bgr.size());
  for (size_t i = 0; i < bgr.size(); ++i) out[i] = tov_renderer_bgr555_to_rgb565(bgr[i]);
  return out;
}

TEST_F(FrameRoad, SoftwareFlipShowsTheDisplayAreaAsImageMagickSeesIt) {
  sprites_and_rects();
  u32 tail = next - sizeof(square_packet);
  quad_packet q = {};
  q.head = head_of(kPacketQuad);
  q.x0 = 150, q.y0 = 60, q.u0 = 0, q.v0 = 0;
  q.x1 = 182, q.y1 = 60, q.u1 = 32, q.v1 = 0;
  q.x2 = 150, q.y2 = 92, q.u2 = 0, q.v2 = 32;
  q.x3 = 182, q.y3 = 92, q.u3 = 32, q.v3 = 32;
  q.palette = kClut;
  q.page = kPage;
  add(&tail, q);
  display_chain_draw(kHead);
  tov_graphics_flush();
  ASSERT_EQ(g_presented.count, 1u);
  ASSERT_EQ(g_presented.width, 320u);
  ASSERT_EQ(g_presented.height, 224u);
  const std::vector<u16> area = area_picture(kArea0);
  EXPECT_NE(vpixel(20, 30), 0);  // the game drew
  tov_test::temp_dir dir;
  const std::string shown = dir.file("shown.bmp"), want = dir.file("area.bmp");
  ASSERT_EQ(tov_host_screenshot(shown.c_str(), g_presented.pixels.data(), 320, 224, 640), 0);
  const std::vector<u16> area565 = rgb565(area);
  ASSERT_EQ(tov_host_screenshot(want.c_str(), area565.data(), 320, 224, 640), 0);
  const auto r = tov_test::run_process(
      {tov_test::find_tool("compare"), "-metric", "AE", "-fuzz", "1.6%", shown, want, dir.file("diff.png")});
  EXPECT_EQ(r.err, "0") << r.err;
}

TEST_F(FrameRoad, TargetsEqualTheGamesOwnDrawingOnSpritesAndRectangles) {
  ASSERT_EQ(tov_graphics_set_render_size(320, 224), 0);
  sprites_and_rects();
  display_chain_draw(kHead);
  EXPECT_NE(vpixel(20, 30), 0);
  EXPECT_TRUE(raster_test::same_pictures(target_picture(0), area_picture(kArea0), 320));
  // A packet whose clip starts at line 248 is drawn into target 1.
  clip(0, 320, 248, 472);
  u32 tail = kHead;
  wr32(kHead, kChainEnd);
  add(&tail, rect(0, 250, 10, 10, 255, 0, 0));
  display_chain_draw(kHead);
  EXPECT_EQ(tov_raster_pixels(tov_graphics_target(1))[2 * 320 + 1], 0x001F);
  EXPECT_TRUE(raster_test::same_pictures(target_picture(1), area_picture(kArea1), 320));
}

TEST_F(FrameRoad, ExclusiveModeDrawsAloneAndExportsItsPictures) {
  ASSERT_EQ(tov_graphics_enable_gpu_with(tov_packet_gpu_software()), 0);
  ASSERT_NE(tov_graphics_target(0), nullptr);
  EXPECT_EQ(tov_graphics_target(0)->width, 320);
  EXPECT_EQ(tov_graphics_target(0)->height, 224);
  EXPECT_EQ(tov_graphics_view_width(), 320);
  EXPECT_EQ(tov_graphics_view_height(), 240);
  // A draw-mode packet sets the page and depth and is never drawn.
  u32 tail = kHead;
  const u32 dm = add(&tail, draw_mode(kPage | 16));
  tov_graphics_begin_frame();
  EXPECT_EQ(tov_graphics_draw_packet(dm), 1u);
  EXPECT_EQ(raster_page_base.get(), vram + 8 * 128 + 0x80000);
  EXPECT_EQ(raster_page_depth.get(), 1);
  // A rectangle stays in the host's picture until a sprite reads its palette from area 0.
  const u32 r = add(&tail, rect(30, 10, 4, 4, 255, 255, 255));
  EXPECT_EQ(tov_graphics_draw_packet(r), 1u);
  EXPECT_EQ(vpixel(31, 11), 0);
  const u32 dm2 = add(&tail, draw_mode(kPage));
  tov_graphics_draw_packet(dm2);
  const u32 s = add(&tail, sprite(100, 100, 0, 0, 8, 8, kClutInArea0));
  EXPECT_EQ(tov_graphics_draw_packet(s), 1u);
  EXPECT_EQ(vpixel(31, 11), 0x7FFF);  // exported before the sprite was drawn
  tov_graphics_end_frame();
  EXPECT_TRUE(raster_test::same_pictures(area_picture(kArea0), target_picture(0), 320));
}

TEST_F(FrameRoad, FlipShadesHoldsBlackAndShowsThePausePicture) {
  for (u32 x = 0; x < 320; ++x) {
    pixel(x, 8, 0x7FFF);    // area 0: white
    pixel(x, 248, 0x001F);  // area 1: red
  }
  struct row {
    u32 shade, hold, pause;
    u16 want;
  } rows[] = {
      {255, 0, 0, 0xFFFF & ~0x0020},  // white in RGB565, green's lowest bit 0
      {128, 0, 0, static_cast<u16>((31 * 128 / 255) << 11 | (62 * 128 / 255) << 5 | (31 * 128 / 255))},
      {200, 1, 0, 0},
      {255, 0, 2, 0xF800},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.shade);
    tov_graphics_frame_shade(r.shade);
    tov_graphics_hold_black(r.hold);
    pause_state = r.pause;
    const u32 flips = fps_frame_count;
    tov_graphics_flush();
    EXPECT_EQ(fps_frame_count.get(), flips + 1);
    EXPECT_EQ(g_presented.pixels[5], r.want);
  }
  // A packet-arena reset ends hold-black.
  tov_graphics_hold_black(1);
  pause_state = 0;
  tov_graphics_frame_shade(255);
  tov_graphics_packet_arena();
  tov_graphics_flush();
  EXPECT_NE(g_presented.pixels[5], 0);
  // While the display mode switches nothing is shown.
  display_switching = 1;
  const u32 count = g_presented.count;
  tov_graphics_flush();
  EXPECT_EQ(g_presented.count, count);
  display_switching = 0;
}

TEST_F(FrameRoad, FlipWithTargetsCopiesThePausePicture) {
  ASSERT_EQ(tov_graphics_set_render_size(320, 224), 0);
  for (u32 x = 0; x < 320; ++x) pixel(x, 300, 0x03E0);
  pause_state = 2;
  tov_graphics_flush();
  EXPECT_EQ(vpixel(7, 60), 0x03E0);  // area 1's rows copied over area 0
  EXPECT_EQ(g_presented.pixels[52 * 320 + 7], 0x07C0);
}

// --- GPU-owned output ------------------------------------------------------------------------

class GpuOwned : public FrameRoad {
 protected:
  u32 rect_at = 0;
  void SetUp() override {
    FrameRoad::SetUp();
    ASSERT_EQ(tov_graphics_enable_gpu_with(&kRecOps), 0);
    ASSERT_EQ(tov_graphics_gpu_owned(), 1);
    rect_at = hle_alloc_guest(8);
    g_native.calls.clear();
  }
  void set_rect(i16 x, i16 y, i16 w, i16 h) {
    wr16(rect_at, static_cast<u16>(x));
    wr16(rect_at + 2, static_cast<u16>(y));
    wr16(rect_at + 4, static_cast<u16>(w));
    wr16(rect_at + 6, static_cast<u16>(h));
  }
};

TEST_F(GpuOwned, NativeOperationTable) {
  EXPECT_EQ(tov_graphics_native_operation(kAppResumeGameEntry), 1u);
  EXPECT_EQ(g_native.calls, (std::vector<std::string>{"bind 1 0", "bind 1 1", "clear"}));
  banner_on_screen = 1;
  g_native.calls.clear();
  EXPECT_EQ(tov_graphics_native_operation(kDisplayClearFrameEntry), 1u);
  EXPECT_EQ(banner_on_screen.get(), 0u);
  EXPECT_EQ(g_native.calls, (std::vector<std::string>{"clear"}));
  g_native.calls.clear();
  wr16(banner_picture, 0x1234);
  EXPECT_EQ(tov_graphics_native_operation(kDrawBannerEntry), 1u);
  EXPECT_EQ(g_native.calls, (std::vector<std::string>{"clear", "blit 80,101 160x21 key 4660"}));
  g_native.calls.clear();
  EXPECT_EQ(tov_graphics_native_operation(kVramResetEntry), 0u);
  EXPECT_EQ(g_native.calls, (std::vector<std::string>{"atlas 0 +100000", "clear", "clear"}));
  // Unchanged upload outside the zones: done, the device not told; changed: told, then the CPU.
  const u32 src = hle_alloc_guest(64);
  set_rect(512, 300, 4, 2);
  g_native.calls.clear();
  EXPECT_EQ(tov_graphics_native_operation(kVramUploadRectEntry, rect_at, src), 1u);
  EXPECT_TRUE(g_native.calls.empty());
  wr16(src + 2, 0x1111);
  EXPECT_EQ(tov_graphics_native_operation(kVramUploadRectEntry, rect_at, src), 0u);
  EXPECT_EQ(g_native.calls, (std::vector<std::string>{"atlas_rect 96400 2048 8x2"}));
  // An empty rectangle inside video memory is done at once, up to the last line.
  for (const auto [x, y, w, h] : {std::array{0, 0, 0, 5}, std::array{1020, 512, 4, 0}}) {
    set_rect(x, y, w, h);
    EXPECT_EQ(tov_graphics_native_operation(kVramFillRectEntry, rect_at, 1, 2, 3), 1u) << y;
  }
}

TEST_F(GpuOwned, FillAcrossX320InArea1GoesToTarget1AndVideoMemory) {
  set_rect(300, 250, 40, 2);  // lines 250 and 251, pixels 300..339
  g_native.calls.clear();
  EXPECT_EQ(tov_graphics_native_operation(kVramFillRectEntry, rect_at, 255, 0, 0), 1u);
  EXPECT_EQ(g_native.of("polygon"),
            (std::vector<std::string>{"polygon 300,2-320,3 colour ff", "polygon 300,3-320,4 colour ff"}));
  EXPECT_EQ(vpixel(320, 250), 0x001F);
  EXPECT_EQ(vpixel(339, 251), 0x001F);
  EXPECT_EQ(vpixel(319, 250), 0);  // inside the zone: the target's
}

TEST_F(GpuOwned, BrokenRequestsAreFatal) {
  set_rect(-1, 0, 4, 4);
  EXPECT_DEATH(tov_graphics_native_operation(kVramFillRectEntry, rect_at, 0, 0, 0),
               "invalid GPU atlas rectangle at 0x00444D10: -1,0 4x4");
  set_rect(0, 511, 4, 2);
  EXPECT_DEATH(tov_graphics_native_operation(kVramFillRectEntry, rect_at, 0, 0, 0),
               "invalid GPU atlas rectangle");
  // Empty, but below video memory: (600 - 1) x 1024 + 4 passes 0x80000.
  set_rect(0, 600, 4, 0);
  EXPECT_DEATH(tov_graphics_native_operation(kVramFillRectEntry, rect_at, 0, 0, 0),
               "invalid GPU atlas rectangle at 0x00444D10: 0,600 4x0");
  set_rect(10, 10, 4, 4);
  EXPECT_DEATH(tov_graphics_native_operation(0x401234, rect_at),
               "unknown GPU framebuffer operation 0x00401234");
  EXPECT_DEATH(tov_graphics_native_operation(kVramUploadRectEntry, rect_at, vram + 20 * 2048),
               "CPU source references GPU-owned picture");
}

TEST_F(GpuOwned, FlipPresentsShadedAndPausedPictures) {
  tov_graphics_flush();
  EXPECT_EQ(g_native.of("present"), (std::vector<std::string>{"present"}));
  g_native.calls.clear();
  tov_graphics_frame_shade(100);
  pause_state = 2;
  tov_graphics_flush();
  EXPECT_EQ(g_native.calls, (std::vector<std::string>{"copy 255", "copy 100", "present"}));
}

}  // namespace
