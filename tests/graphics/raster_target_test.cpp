// Raster-target operations: span emission, the device's picture and the CPU picture kept in
// step, display-area history and import, export, copies, fills, the pause picture, and
// attaching devices.
#include <gtest/gtest.h>

#include <cstdio>

#include "graphics/raster_internal.h"
#include "raster_fixture.h"

namespace {

using namespace raster_test;

TEST(RasterSpans, HudScaleClippedOnTheLeftCarriesThePhase) {
  world w;
  target_ptr t(100, 100);
  tov_raster_state st = w.state();
  st.hud_scale = 3;
  st.hud_x = -2;
  raster_gpu_span_emit(t.t, &st, 0, 5, 2, 1, 65536 * 7, 0, 65536);
  ASSERT_EQ(t->span_count, 3u);  // one per target row of the scaled pixel
  for (u64 i = 0; i < 3; ++i) {
    const Span& s = t->spans[i];
    EXPECT_EQ(s.x, 0);
    EXPECT_EQ(s.y, 15 + static_cast<int>(i));
    EXPECT_EQ(s.count, 4);  // columns -2..4 clipped to 0..4
    EXPECT_EQ(s.scale, 3);
    EXPECT_EQ(s.phase, 2);
  }
}

TEST(RasterSpans, ScaledViewportTurnsFixedPointRunsIntoTexelBlocks) {
  world w;
  target_ptr t(640, 448);
  t->viewport = {0, 0, 640, 448};
  const tov_raster_state st = w.state();
  raster_gpu_span(t.t, &st, 3, 2, 2, 1, 65536 * 10 + 5, 65536 * 4, 65536);
  ASSERT_EQ(t->span_count, 4u);  // two reference pixels, each 2x2
  const Span* s = t->spans;
  EXPECT_EQ(s[0].x, 6);
  EXPECT_EQ(s[0].y, 4);
  EXPECT_EQ(s[0].count, 2);
  EXPECT_EQ(s[0].mode, 0);
  EXPECT_EQ(s[0].u, 10);
  EXPECT_EQ(s[0].v, 4);
  EXPECT_EQ(s[0].du, 0);
  EXPECT_EQ(s[1].y, 5);
  EXPECT_EQ(s[2].x, 8);
  EXPECT_EQ(s[2].u, 11);
  // A flat run is handled whole.
  t->span_count = 0;
  raster_gpu_span(t.t, &st, 0, 0, 5, 0, 0, 0, 0);
  ASSERT_EQ(t->span_count, 2u);
  EXPECT_EQ(t->spans[0].count, 10);
}

TEST(RasterSpans, RectangleFastPathOnlyForDevicesThatAskForIt) {
  world w;
  target_ptr t(64, 64);
  const tov_raster_state st = w.state();
  EXPECT_EQ(raster_gpu_rectangle(t.t, &st, 2, 3, 10, 5, 1, 0, 0, 65536, 65536), 0);  // no device
  tov_packet_gpu_ops ops = *tov_packet_gpu_software();
  ops.rectangle_fast_path = 1;
  ASSERT_EQ(tov_raster_enable_gpu(t.t, &ops), 0);
  EXPECT_EQ(raster_gpu_rectangle(t.t, &st, 2, 3, 10, 5, 1, 7 * 65536, 9 * 65536, 65536, 65536), 1);
  ASSERT_EQ(t->span_count, 1u);  // one span standing for five rows
  EXPECT_EQ(t->spans[0].x, 2);
  EXPECT_EQ(t->spans[0].y, 3);
  EXPECT_EQ(t->spans[0].count, 10);
  EXPECT_EQ(t->spans[0].reserved0, 5);
  EXPECT_EQ(t->spans[0].reserved1, 65536);
  EXPECT_EQ(raster_gpu_rectangle(t.t, &st, 2, 3, 0, 5, 1, 0, 0, 65536, 65536), 1);  // empty: handled, nothing
  EXPECT_EQ(t->span_count, 1u);
  t->viewport = {0, 16, 640, 448};  // a scaled viewport goes row by row
  EXPECT_EQ(raster_gpu_rectangle(t.t, &st, 2, 3, 10, 5, 1, 0, 0, 65536, 65536), 0);
  tov_raster_state hud = st;
  hud.hud_scale = 2;
  t->viewport = {};
  EXPECT_EQ(raster_gpu_rectangle(t.t, &hud, 2, 3, 10, 5, 1, 0, 0, 65536, 65536), 0);
  t->span_count = 0;
}

TEST(RasterTarget, CreateRefusesInvalidSizes) {
  EXPECT_EQ(tov_raster_create(0, 10), nullptr);
  EXPECT_EQ(tov_raster_create(8193, 1), nullptr);
  EXPECT_EQ(tov_raster_create(8192, 2049), nullptr);
  tov_raster_target* t = tov_raster_create(8192, 2048);
  ASSERT_NE(t, nullptr);
  tov_raster_destroy(t);
  tov_raster_destroy(nullptr);
}

// The display area: 224 rows of 320 pixels, 2,048 bytes apart as in video memory.
struct display_area {
  std::vector<u16> words = std::vector<u16>(1024 * 224, 0);
  u16& at(int x, int y) { return words[static_cast<size_t>(y) * 1024 + x]; }
  const u16* data() const { return words.data(); }
  u16* data() { return words.data(); }
};

TEST(RasterTarget, SyncImportsOnlyWhatChanged) {
  target_ptr t(320, 224);
  display_area area;
  for (int i = 0; i < 1024 * 224; ++i) area.words[static_cast<size_t>(i)] = static_cast<u16>(i * 7);
  tov_raster_sync(t.t, area.data(), 2048);  // no history yet: everything comes in
  EXPECT_EQ(t->history_valid, 1);
  EXPECT_EQ(t.at(319, 223), area.at(319, 223));
  // The host draws over a pixel; an unchanged area leaves it alone.
  t->pixels[5] = 0x1234;
  tov_raster_sync(t.t, area.data(), 2048);
  EXPECT_EQ(t.at(5, 0), 0x1234);
  // The guest changes one pixel: only that pixel is copied, into picture and history.
  area.at(9, 100) = 0x4444;
  tov_raster_sync(t.t, area.data(), 2048);
  EXPECT_EQ(t.at(9, 100), 0x4444);
  EXPECT_EQ(t->history[100 * 320 + 9], 0x4444);
  EXPECT_EQ(t.at(5, 0), 0x1234);
}

TEST(RasterTarget, ExportWritesBackOnlyWhenDirty) {
  target_ptr t(320, 240);
  display_area area;
  EXPECT_EQ(tov_raster_export(t.t, area.data(), 2048), 0);  // clean: nothing copied
  tov_raster_fill(t.t, 10, 10, 5, 5, 0xFF0000);             // blue
  area.at(0, 0) = 0x1111;
  EXPECT_EQ(tov_raster_export(t.t, area.data(), 2048), 1);  // 320 wide, 224 high or more
  EXPECT_EQ(area.at(12, 12), 0x7C00);
  EXPECT_EQ(area.at(0, 0), 0);
  EXPECT_EQ(t->history[12 * 320 + 12], 0x7C00);
  EXPECT_EQ(t->mirrors_display, 1);
  // While the picture mirrors the area, an unchanged area is not imported.
  tov_raster_sync(t.t, area.data(), 2048);
  EXPECT_EQ(t.at(12, 12), 0x7C00);
  target_ptr wide(400, 300);
  tov_raster_clear(wide.t);
  EXPECT_EQ(tov_raster_export(wide.t, area.data(), 2048), 0);  // copied, but not a mirror
  EXPECT_EQ(area.at(12, 12), 0);
}

TEST(RasterTarget, FillClipsAndCopiesShade) {
  target_ptr a(16, 8), b(16, 8);
  tov_raster_fill(a.t, -4, -4, 8, 6, 0x00FF00);  // green, clipped to 4x2
  EXPECT_EQ(a.at(3, 1), 0x03E0);
  EXPECT_EQ(a.at(4, 1), 0);
  EXPECT_EQ(a.at(3, 2), 0);
  tov_raster_fill(a.t, 15, 7, 100, 100, 0xFFFFFF);
  EXPECT_EQ(a.at(15, 7), 0x7FFF);
  a->pixels[20] = 0xFFFF;
  tov_raster_copy_shaded(b.t, a.t, 0);
  EXPECT_EQ(b.at(4, 1), 0x8000);  // only the mark is left
  EXPECT_EQ(b.at(3, 1), 0);
  tov_raster_copy_shaded(b.t, a.t, 128);
  EXPECT_EQ(b.at(3, 1), 15 << 5);  // 31 x 128 / 255
  tov_raster_copy(b.t, a.t);
  EXPECT_EQ(b.at(15, 7), 0x7FFF);
}

TEST(RasterTarget, PausePictureIsHalfBrightWithTheBannerInTheFittedBox) {
  target_ptr src(640, 480), dst(640, 480);
  std::fill_n(src->pixels, 640 * 480, 0x7FFF);
  std::vector<u16> banner(138 * 27, 0x001F);
  banner[0] = 0x1234;  // the key colour, not drawn
  banner[1] = 0x1234;
  tov_raster_pause(dst.t, src.t, banner.data());
  EXPECT_EQ(dst.at(0, 0), 0x3DEF);
  // The fitted box is 640x448 at y 16: banner rows 16 + 448 x 98 / 224 = 212 .. 265, columns
  // 182 .. 457, each banner pixel about 2x2.
  EXPECT_EQ(dst.at(182, 212), 0x3DEF);  // key pixels keep the dimmed picture
  EXPECT_EQ(dst.at(186, 212), 0x001F);
  EXPECT_EQ(dst.at(457, 265), 0x001F);
  EXPECT_EQ(dst.at(458, 265), 0x3DEF);
  EXPECT_EQ(dst.at(457, 266), 0x3DEF);
  EXPECT_EQ(dst.at(300, 211), 0x3DEF);
}

// A coverage device that counts its calls around the software device.
int g_uploads = 0, g_downloads = 0;
tov_packet_gpu_ops counting() {
  tov_packet_gpu_ops ops = *tov_packet_gpu_software();
  static auto* up = ops.upload;
  static auto* down = ops.download;
  ops.upload = [](tov_packet_gpu_device d, const u16* p, char* e, size_t n) {
    ++g_uploads;
    return up(d, p, e, n);
  };
  ops.download = [](tov_packet_gpu_device d, u16* p, char* e, size_t n) {
    ++g_downloads;
    return down(d, p, e, n);
  };
  return ops;
}

TEST(RasterTarget, DevicePictureAndCpuPictureStayInStep) {
  world w;
  static const tov_packet_gpu_ops ops = counting();
  g_uploads = g_downloads = 0;
  target_ptr t(32, 16);
  t->pixels[0] = 0x1111;
  ASSERT_EQ(tov_raster_enable_gpu(t.t, &ops), 0);
  EXPECT_EQ(tov_raster_enable_gpu(t.t, &ops), -1);  // already attached
  const tov_raster_state st = w.state();
  const packet p = rect(4, 8, 4, 4, 255, 255, 255);
  tov_raster_packet(t.t, p.get(), &st);
  EXPECT_EQ(g_uploads, 1);  // the CPU picture went first
  EXPECT_EQ(t->device_newer, 1);
  tov_raster_packet(t.t, p.get(), &st);
  EXPECT_EQ(g_uploads, 1);
  EXPECT_EQ(t.at(5, 1), 0x7FFF);  // downloaded on demand
  EXPECT_EQ(t.at(0, 0), 0x1111);
  EXPECT_EQ(g_downloads, 1);
  tov_raster_clear(t.t);
  tov_raster_packet(t.t, rect(0, 8, 1, 1, 0, 0, 255).get(), &st);
  EXPECT_EQ(g_uploads, 2);  // the cleared picture went to the device before drawing
  EXPECT_EQ(tov_raster_disable_gpu(t.t), 0);
  EXPECT_EQ(t.at(0, 0), 0x7C00);
  EXPECT_EQ(t.at(5, 1), 0);
  EXPECT_EQ(t->ops, nullptr);
}

TEST(RasterTarget, IncompleteOrFailingDevicesAreRefused) {
  target_ptr t(8, 8);
  static const tov_packet_gpu_native_ops partial = {};
  tov_packet_gpu_ops owned = *tov_packet_gpu_software();
  owned.native = &partial;
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_raster_enable_gpu(t.t, &owned), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[packet-gpu] incomplete GPU-owned target operations\n");
  tov_packet_gpu_ops failing = *tov_packet_gpu_software();
  failing.create = [](int, int, char* e, size_t n) -> tov_packet_gpu_device {
    std::snprintf(e, n, "no device here");
    return nullptr;
  };
  testing::internal::CaptureStderr();
  EXPECT_EQ(tov_raster_enable_gpu(t.t, &failing), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[packet-gpu] no device here\n");
  EXPECT_EQ(tov_raster_enable_gpu(t.t, nullptr), -1);
  EXPECT_EQ(tov_raster_gpu_owned(t.t), 0);
  EXPECT_NE(t->pixels, nullptr);
}

TEST(RasterTargetDeathTest, MisuseEndsTheProgram) {
  target_ptr t(8, 8), u(8, 8);
  EXPECT_DEATH(tov_raster_copy_shaded(t.t, u.t, 256), "invalid picture copy shade");
  EXPECT_DEATH(tov_raster_present(t.t), "device presentation requires a GPU-owned target");
  EXPECT_DEATH(tov_raster_blit(t.t, 0, 0, 1, 1, nullptr, 2, -1), "asset blit requires a GPU-owned target");
}

TEST(RasterPacket, PacketsThatDrawNothing) {
  world w;
  for (u32 i = 0; i < 0x80000; i += 2) w.put16(i, 0x2222);
  const tov_raster_state st = w.state(page_word(0, 0, 2));
  display_packet head_cell = {kChainEnd, 0, 0, 0, 0};  // a chain's head cell, visited as a packet
  const packet cases[] = {
      make(&head_cell, sizeof head_cell),
      sprite(0, 8, 0, 0, 0, 5),
      sprite(0, 8, 0, 0, 5, -1),
      rect(0, 8, -3, 5, 255, 255, 255),
      quad({{0, 8, 0, 0}, {10, 8, 10, 0}, {0, 18, 0, 10}, {10, 18, 10, 10}}, page_word(0, 0, 3)),
      quad({{0, 8, 0, 0}, {0, 8, 10, 0}, {0, 18, 0, 10}, {0, 18, 10, 10}}, page_word(0, 0, 2)),  // no width
  };
  for (const packet& p : cases) {
    target_ptr t(16, 16);
    tov_raster_packet(t.t, p.get(), &st);
    EXPECT_EQ(std::count(t->pixels, t->pixels + 256, 0), 256) << "code " << int(p.get()->code);
    EXPECT_EQ(t->dirty, 0);
  }
  // A depth-3 page makes sprites draw nothing too.
  const tov_raster_state none = w.state(page_word(0, 0, 3));
  target_ptr t(16, 16);
  tov_raster_packet(t.t, sprite(0, 8, 0, 0, 4, 4).get(), &none);
  EXPECT_EQ(t.at(0, 0), 0);
}

}  // namespace
