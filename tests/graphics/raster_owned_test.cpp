// GPU-owned targets: a recording native device stands in for the fixed-function backend, so
// that what the rasterizer and the target operations hand it can be checked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "raster_fixture.h"

namespace {

using namespace raster_test;

struct call {
  std::string op;
  std::vector<float> v;  // polygon vertices
  int a = 0, b = 0, c = 0, d = 0, e = 0;
  tov_packet_material m = {};
};
std::vector<call> g_calls;
int g_packet_answer = 0;
int g_device = 1;

int rec(call c) {
  g_calls.push_back(c);
  return 0;
}

const tov_packet_gpu_native_ops kNative = {
    [](tov_packet_gpu_device, char*, size_t) { return rec({"clear"}); },
    [](tov_packet_gpu_device, tov_packet_gpu_device, int shade, char*, size_t) {
      return rec({"copy", {}, shade});
    },
    [](tov_packet_gpu_device, int x, int y, int w, int h, const u16*, int pitch, int key, char*, size_t) {
      call c{"blit", {}, x, y, w, h, pitch};
      c.m.colour = static_cast<u32>(key);
      return rec(c);
    },
    [](tov_packet_gpu_device, char*, size_t) { return rec({"present"}); },
    [](tov_packet_gpu_device, const u8*, int plane) {
      rec({"bind", {}, plane});
    },
    [](tov_packet_gpu_device, const float* v, int x0, int y0, int x1, int y1, const tov_packet_material* m,
       char*, size_t) {
      call c{"polygon", std::vector<float>(v, v + 16), x0, y0, x1, y1};
      c.m = *m;
      return rec(c);
    },
    [](tov_packet_gpu_device, const u16*, int, int, int, char*, size_t) { return rec({"movie"}); },
    [](const u8*, u32, u32) {},
    [](tov_packet_gpu_device, const display_packet* p, const tov_raster_state*, int, int, char*, size_t) {
      rec({p ? "packet" : "flush"});
      return p ? g_packet_answer : 0;
    },
    nullptr,
};

const tov_packet_gpu_ops kOwned = {
    [](int, int, char*, size_t) -> tov_packet_gpu_device { return &g_device; },
    [](tov_packet_gpu_device) { return rec({"destroy"}); },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    0,
    &kNative,
};

class RasterOwned : public ::testing::Test {
 protected:
  world w;
  void SetUp() override {
    g_calls.clear();
    g_packet_answer = 0;
  }
  std::vector<call> polygons() const {
    std::vector<call> out;
    for (const call& c : g_calls)
      if (c.op == "polygon") out.push_back(c);
    return out;
  }
};

TEST_F(RasterOwned, PacketsBecomePolygonsPlacedForTheScreen) {
  target_ptr t(640, 480);
  ASSERT_EQ(tov_raster_enable_gpu(t.t, &kOwned), 0);
  EXPECT_EQ(tov_raster_gpu_owned(t.t), 1);
  EXPECT_EQ(t->pixels, nullptr);
  EXPECT_EQ(t->history, nullptr);

  // A fixed screen is drawn at 1:1, centred in the fitted box (640x448 at y 16).
  tov_raster_state fixed = w.state(page_word(3, 0, 1), kScreenFixed);
  tov_raster_packet(t.t, sprite(10, 18, 4, 5, 20, 30, 0x1234, 1, 2, 3).get(), &fixed);
  auto p = polygons();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].v, (std::vector<float>{10, 26, 4, 5, 30, 26, 24, 5, 10, 56, 4, 35, 30, 56, 24, 35}));
  EXPECT_EQ(p[0].a, 0);  // clip: the 320x224 reference box, shifted like the vertices
  EXPECT_EQ(p[0].b, 16);
  EXPECT_EQ(p[0].c, 320);
  EXPECT_EQ(p[0].d, 240);
  EXPECT_EQ(p[0].m.page, page_word(3, 0, 1));
  EXPECT_EQ(p[0].m.clut, 0x1234u);
  EXPECT_EQ(p[0].m.code, kPacketSprite);
  EXPECT_EQ(p[0].m.colour, 0x030201u);
  // The native packet slot is offered every packet, and flushed after it.
  EXPECT_EQ(g_calls.front().op, "packet");
  EXPECT_EQ(g_calls.back().op, "flush");

  // A HUD item: vertices and clip times the scale, shifted by its x offset; clamped.
  g_calls.clear();
  tov_raster_state hud = w.state();
  hud.hud_scale = 3;
  hud.hud_x = -30;
  tov_raster_packet(t.t, rect(2, 9, 4, 2, 255, 0, 0).get(), &hud);
  p = polygons();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(p[0].v[0], -24);
  EXPECT_EQ(p[0].v[1], 3);
  EXPECT_EQ(p[0].v[12], -12);
  EXPECT_EQ(p[0].v[13], 9);
  EXPECT_EQ(p[0].a, 0);  // -30 clamped to the target
  EXPECT_EQ(p[0].c, 640);
  EXPECT_EQ(p[0].d, 480);  // 224 x 3 clamped

  // A device that drew the packet itself gets no polygon.
  g_calls.clear();
  g_packet_answer = 1;
  tov_raster_packet(t.t, rect(2, 9, 4, 2, 255, 0, 0).get(), &hud);
  EXPECT_TRUE(polygons().empty());
  EXPECT_EQ(t->device_newer, 1);
}

TEST_F(RasterOwned, PictureOperationsAreNative) {
  target_ptr a(320, 224), b(320, 224);
  ASSERT_EQ(tov_raster_enable_gpu(a.t, &kOwned), 0);
  ASSERT_EQ(tov_raster_enable_gpu(b.t, &kOwned), 0);
  tov_raster_bind(a.t, w.vram, 1);
  tov_raster_clear(a.t);
  tov_raster_fill(a.t, 5, 6, 7, 8, 0x00FF00);
  std::vector<u16> banner(138 * 27, 0x1F);
  banner[0] = 0x4321;
  tov_raster_pause(a.t, b.t, banner.data());
  ASSERT_EQ(g_calls.size(), 5u);
  EXPECT_EQ(g_calls[0].op, "bind");
  EXPECT_EQ(g_calls[0].a, 1);
  EXPECT_EQ(g_calls[1].op, "clear");
  EXPECT_EQ(g_calls[2].op, "polygon");
  EXPECT_EQ(g_calls[2].v, (std::vector<float>{5, 6, 0, 0, 12, 6, 0, 0, 5, 14, 0, 0, 12, 14, 0, 0}));
  EXPECT_EQ(g_calls[2].m.code, 0x60u);
  EXPECT_EQ(g_calls[2].m.colour, 0x00FF00u);
  EXPECT_EQ(g_calls[2].c, 320);
  EXPECT_EQ(g_calls[3].op, "copy");
  EXPECT_EQ(g_calls[3].a, 127);
  EXPECT_EQ(g_calls[4].op, "blit");
  EXPECT_EQ(g_calls[4].a, 91);
  EXPECT_EQ(g_calls[4].b, 98);  // row = line - the area's first visible line
  EXPECT_EQ(g_calls[4].c, 138);
  EXPECT_EQ(g_calls[4].d, 27);
  EXPECT_EQ(g_calls[4].e, 276);
  EXPECT_EQ(g_calls[4].m.colour, 0x4321u);  // the banner's first pixel is its key

  // Detaching gives the target a fresh CPU picture.
  EXPECT_EQ(tov_raster_disable_gpu(a.t), 0);
  EXPECT_EQ(g_calls.back().op, "destroy");
  ASSERT_NE(a->pixels, nullptr);
  EXPECT_EQ(a.at(0, 0), 0);
  EXPECT_EQ(tov_raster_gpu_owned(a.t), 0);
}

TEST_F(RasterOwned, CpuAccessIsFatal) {
  target_ptr t(32, 32);
  ASSERT_EQ(tov_raster_enable_gpu(t.t, &kOwned), 0);
  std::vector<u16> area(1024 * 224);
  EXPECT_DEATH(tov_raster_pixels(t.t), "GPU-owned framebuffer readback is forbidden");
  EXPECT_DEATH(tov_raster_sync(t.t, area.data(), 2048), "GPU-owned framebuffer CPU import is forbidden");
  EXPECT_DEATH(tov_raster_export(t.t, area.data(), 2048), "GPU-owned framebuffer CPU export is forbidden");
  EXPECT_DEATH(tov_raster_remember(t.t, area.data(), 2048), "GPU-owned framebuffer history is forbidden");
}

}  // namespace
