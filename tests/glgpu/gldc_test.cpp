// The fixed-function backend: its targets and native operations, the texture cache and the
// display-area snapshot, and its pictures against the software rasterizer.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "gl_fixture.h"
#include "graphics/packet_gpu_gldc.h"
#include "support/process.h"

// While set, every other query of the GL error answers GL_OUT_OF_MEMORY: each check then fails
// once and its drain of the error queue ends.
bool g_alternate_gl_errors = false;
bool g_last_was_injected = false;
extern "C" GLenum __real_glGetError();
extern "C" GLenum __wrap_glGetError() {
  if (g_alternate_gl_errors) {
    g_last_was_injected = !g_last_was_injected;
    if (g_last_was_injected) return GL_OUT_OF_MEMORY;
  }
  return __real_glGetError();
}

namespace {

using namespace gl_test;

struct Gldc : ::testing::Test {
  const tov_packet_gpu_ops* ops = tov_packet_gpu_gldc();
  const tov_packet_gpu_native_ops* native = ops->native;
  caller_context* caller = nullptr;
  char error[512] = "";
  void SetUp() override {
    ASSERT_TRUE(display()) << "Xvfb did not start";
    tov_gl_set_headless(1);
    caller = new caller_context;
  }
  void TearDown() override {
    EXPECT_TRUE(caller->intact());
    delete caller;
    tov_gl_set_headless(0);
  }
  tov_packet_gpu_device make(int w, int h) {
    tov_packet_gpu_device d = ops->create(w, h, error, sizeof error);
    EXPECT_NE(d, nullptr) << error;
    EXPECT_TRUE(caller->intact());
    return d;
  }
  std::vector<u16> picture(tov_packet_gpu_device d) {
    auto* t = static_cast<tov_gldc_target*>(d);
    std::vector<u16> px(static_cast<size_t>(t->width) * t->height);
    EXPECT_EQ(ops->download(d, px.data(), error, sizeof error), 0) << error;
    EXPECT_TRUE(caller->intact());
    return px;
  }
  // A sprite-shaped polygon: (x, y) to (x + w, y + h), texels (u, v) on.
  int sprite_polygon(tov_packet_gpu_device d, float x, float y, float w, float h, float u, float v,
                     const tov_packet_material& m) {
    const float vx[16] = {x, y, u, v, x + w, y, u + w, v, x, y + h, u, v + h, x + w, y + h, u + w, v + h};
    auto* t = static_cast<tov_gldc_target*>(d);
    const int r = native->polygon(d, vx, 0, 0, static_cast<int>(t->width), static_cast<int>(t->height), &m,
                                  error, sizeof error);
    EXPECT_TRUE(caller->intact());
    return r;
  }
};

u16 channel_scaled(u16 p, int num, int den) {
  u16 out = 0;
  for (int c = 0; c < 3; ++c) out |= static_cast<u16>(((p >> (5 * c)) & 31) * num / den) << (5 * c);
  return out;
}

TEST_F(Gldc, TargetSizesAndTransfers) {
  for (const auto& [w, h] : std::vector<std::pair<int, int>>{{641, 480}, {0, 1}, {640, 481}}) {
    EXPECT_EQ(ops->create(w, h, error, sizeof error), nullptr);
    EXPECT_STREQ(error, "fixed-function GL targets support up to 640x480");
  }
  tov_packet_gpu_device d = make(320, 224);
  auto* t = static_cast<tov_gldc_target*>(d);
  EXPECT_EQ(t->texture_width, 512u);
  EXPECT_EQ(t->texture_height, 256u);
  // An unbound target takes and gives pictures whole, top row first.
  std::vector<u16> in(320 * 224);
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<u16>((i * 2654435761u) >> 7) & 0x7FFF;
  in[5] = 0;
  ASSERT_EQ(ops->upload(d, in.data(), error, sizeof error), 0) << error;
  EXPECT_TRUE(same_pictures(picture(d), in, 320));
  // Bound as a display area it is the device's alone.
  world w;
  native->bind(d, w.vram, 0);
  EXPECT_NE(ops->upload(d, in.data(), error, sizeof error), 0);
  EXPECT_STREQ(error, "GLdc live framebuffer CPU replacement is forbidden");
  EXPECT_NE(ops->download(d, in.data(), error, sizeof error), 0);
  EXPECT_STREQ(error, "GLdc live framebuffer readback is forbidden");
  ops->destroy(d);
}

TEST_F(Gldc, AFailedCreationLogsTheCleanupsOwnError) {
  testing::internal::CaptureStderr();
  g_alternate_gl_errors = true, g_last_was_injected = false;
  const tov_packet_gpu_device d = ops->create(320, 224, error, sizeof error);
  g_alternate_gl_errors = false;
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(d, nullptr);
  EXPECT_NE(err.find("[opengl12] target cleanup failed: fixed-function GL operation failed: 0x505\n"),
            std::string::npos)
      << err;
  EXPECT_TRUE(caller->intact());
  // The backend is whole again afterwards.
  ops->destroy(make(320, 224));
}

TEST_F(Gldc, BlitCopyAndMovie) {
  tov_packet_gpu_device d = make(320, 224);
  std::vector<u16> base(320 * 224, 0x1234);
  ASSERT_EQ(ops->upload(d, base.data(), error, sizeof error), 0) << error;
  // Key 0: zero pixels leave the target, every other one is drawn opaque.
  std::vector<u16> pic(16 * 8);
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = i % 3 ? static_cast<u16>(0x7C00 | i) : 0;
  ASSERT_EQ(native->blit(d, 10, 20, 16, 8, pic.data(), 32, 0, error, sizeof error), 0) << error;
  EXPECT_TRUE(caller->intact());
  std::vector<u16> got = picture(d);
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) {
      const u16 p = pic[y * 16 + x];
      ASSERT_EQ(got[(20 + y) * 320 + 10 + x], p ? p : 0x1234) << x << "," << y;
    }
  EXPECT_EQ(native->blit(d, 310, 0, 16, 8, pic.data(), 32, 0, error, sizeof error), -1);
  EXPECT_STREQ(error, "invalid GLdc asset blit");

  // Copied onto itself at 128/255: every channel halved (within the 5-bit rounding).
  ASSERT_EQ(native->copy(d, d, 128, error, sizeof error), 0) << error;
  got = picture(d);
  const u16 half = channel_scaled(0x1234, 128, 255);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR((got[0] >> (5 * c)) & 31, (half >> (5 * c)) & 31, 1) << c;
  EXPECT_EQ(native->copy(d, d, 256, error, sizeof error), -1);

  // A 640x480 movie frame fills 298.67x224 in the middle, black bars at both sides.
  std::vector<u16> frame(640 * 480, 0x07E0);  // RGB565 green
  ASSERT_EQ(native->movie(d, frame.data(), 640, 480, 1280, error, sizeof error), 0) << error;
  EXPECT_TRUE(caller->intact());
  got = picture(d);
  for (int y : {0, 100, 223}) {
    EXPECT_EQ(got[y * 320 + 0], 0);
    EXPECT_EQ(got[y * 320 + 10], 0);
    EXPECT_EQ(got[y * 320 + 11], 0x03E0);
    EXPECT_EQ(got[y * 320 + 160], 0x03E0);
    EXPECT_EQ(got[y * 320 + 308], 0x03E0);
    EXPECT_EQ(got[y * 320 + 309], 0);
  }
  ops->destroy(d);
}

TEST_F(Gldc, BindingAThirdPlaneAborts) {
  world w;
  // The child runs afresh: a forked copy would share this process's X connection.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        tov_packet_gpu_device d = ops->create(8, 8, error, sizeof error);
        native->bind(d, w.vram, 2);
      },
      "\\[gldc\\] invalid picture plane");
}

TEST_F(Gldc, TextureCacheSquaresAndInvalidation) {
  world w;
  fill_world(w, 4);
  tov_packet_gpu_device d = make(128, 96);
  native->atlas_write(w.vram, 0, 0);  // the hooks announce the video memory
  auto valid_entries = [] {
    std::vector<const tov_gldc_cache_entry*> v;
    for (int i = 0; i < kGldcCacheEntries; ++i)
      if (tov_gldc_cache()[i].valid) v.push_back(&tov_gldc_cache()[i]);
    return v;
  };
  const u32 direct = page_word(2, 0, 2);
  tov_packet_material m = {direct, 0, kPacketSprite, 0x808080, w.vram, w.table};
  // A 16x16 sprite from texel (40, 8) needs the square of 16 at (40, 8) ...
  ASSERT_EQ(sprite_polygon(d, 10, 10, 16, 16, 40, 8, m), 0) << error;
  auto e = valid_entries();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0]->origin_u, 40u);
  EXPECT_EQ(e[0]->origin_v, 8u);
  EXPECT_EQ(e[0]->side, 16u);
  // ... which serves it in another colour and place, and a smaller sprite inside it.
  m.colour = 0x405060;
  ASSERT_EQ(sprite_polygon(d, 50, 30, 16, 16, 40, 8, m), 0) << error;
  ASSERT_EQ(sprite_polygon(d, 70, 30, 8, 8, 40, 8, m), 0) << error;
  EXPECT_EQ(valid_entries().size(), 1u);
  // A square that would pass the page's edge moves back: 250 with side 16 starts at 240.
  ASSERT_EQ(sprite_polygon(d, 0, 60, 6, 16, 250, 100, m), 0) << error;
  e = valid_entries();
  ASSERT_EQ(e.size(), 2u);
  EXPECT_EQ(e[1]->side, 16u);
  EXPECT_EQ(e[1]->origin_u, 240u);

  // A 4-bit entry: a write next to its colour table leaves it, one byte inside drops it.
  const tov_packet_material four = {page_word(5, 1, 0), kClut16, kPacketSprite, 0x808080, w.vram, w.table};
  ASSERT_EQ(sprite_polygon(d, 0, 0, 8, 8, 0, 0, four), 0) << error;
  const tov_gldc_cache_entry* entry = valid_entries().back();
  ASSERT_EQ(entry->page, four.page);
  native->atlas_write(w.vram, kClut16 * 32 + 32, 1);
  EXPECT_EQ(entry->valid, 1u);
  native->atlas_write(w.vram, kClut16 * 32 + 31, 1);
  EXPECT_EQ(entry->valid, 0u);
  // Rows: the rectangle form drops the 15-bit square whose line 20 it writes.
  native->atlas_write_rect(w.vram, vram_page_offset(direct) + 20 * 2048 + 2 * 45, 2048, 2, 3);
  EXPECT_EQ(valid_entries().size(), 1u);
  ops->destroy(d);
  EXPECT_EQ(tov_gldc_cache_bytes(), 0u);
}

TEST(GldcOverlap, ClosedFormAgreesWithRowByRow) {
  std::mt19937 rng(8);
  for (int i = 0; i < 20000; ++i) {
    const u32 start = rng() & 0xFFFFF, length = 1 + (rng() % (i % 4 ? 3000 : 200000));
    const u32 ws = rng() & 0xFFFFF, row = 1 + rng() % 2048, rows = 1 + rng() % 512;
    int want = 0;
    for (u32 r = 0; r < rows && !want; ++r)
      want = tov_gldc_overlap(start, length, ws + r * 2048, 4096, row, 1);
    ASSERT_EQ(tov_gldc_overlap(start, length, ws, 2048, row, rows), want)
        << start << " " << length << " " << ws << " " << row << " " << rows;
  }
}

TEST_F(Gldc, SemiWithoutMarksEqualsOpaqueAndMirrorsLikeTheCpu) {
  world w;
  fill_world(w, 5);
  for (u32 i = 0; i < kVramBytes; i += 2) w.vram[i + 1] &= 0x7F;  // no bit-15 marks
  native->atlas_write(w.vram, 0, 0);
  tov_packet_gpu_device a = make(64, 64), b = make(64, 64);
  const tov_packet_material opaque = {page_word(1, 0, 2), 0, kPacketQuad, 0x808080, w.vram, w.table};
  tov_packet_material semi = opaque;
  semi.code |= kPacketSemi;
  ASSERT_EQ(sprite_polygon(a, 4, 4, 40, 30, 10, 10, opaque), 0) << error;
  ASSERT_EQ(sprite_polygon(b, 4, 4, 40, 30, 10, 10, semi), 0) << error;
  EXPECT_TRUE(same_pictures(picture(b), picture(a), 64));
  ops->destroy(a);
  ops->destroy(b);

  // A mirrored rectangle: the column next to x0 shows texel u0 + 1, exactly as on the CPU.
  const corner mirrored[4] = {{40, 20, 5, 3}, {8, 20, 37, 3}, {40, 50, 5, 33}, {8, 50, 37, 33}};
  scene s{"mirrored", 64, 64, 0, {{quad(mirrored, page_word(1, 0, 2)), w.state()}}};
  s.draws[0].state.clip_y0 = 0;
  target_ptr t(64, 64);
  ASSERT_EQ(tov_raster_enable_gpu(t.t, ops), 0);
  tov_raster_packet(t.t, s.draws[0].p.get(), &s.draws[0].state);
  std::vector<u16> gl(64 * 64);
  ASSERT_EQ(ops->download(t->device, gl.data(), error, sizeof error), 0) << error;
  EXPECT_TRUE(same_pictures(gl, render(s, nullptr), 64));
}

TEST_F(Gldc, DisplayAreasAreSampledFromTheirSnapshot) {
  world w;
  tov_packet_gpu_device area = make(320, 224), other = make(128, 128);
  std::vector<u16> pic(320 * 224);
  for (size_t i = 0; i < pic.size(); ++i) pic[i] = static_cast<u16>(0x8000 | ((i * 7919) & 0x7FFF));
  for (u16& p : pic)
    if ((p & 0x7FFF) == 0) p = 1;
  ASSERT_EQ(ops->upload(area, pic.data(), error, sizeof error), 0) << error;
  native->bind(area, w.vram, 0);
  native->atlas_write(w.vram, 0, kVramBytes);
  // 4-bit texels of the display area cannot come from the device.
  const tov_packet_material four = {page_word(0, 0, 0), kClut16, kPacketSprite, 0x808080, w.vram, w.table};
  EXPECT_EQ(sprite_polygon(other, 0, 0, 64, 64, 0, 8, four), -1);
  EXPECT_STREQ(error, "indexed sampling of a GPU-owned framebuffer is unsupported");
  // 15-bit texels do: line L of the area is its row L - 8.
  const tov_packet_material direct = {page_word(0, 0, 2), 0, kPacketSprite, 0x808080, w.vram, w.table};
  ASSERT_EQ(sprite_polygon(other, 0, 0, 64, 64, 10, 8, direct), 0) << error;
  const std::vector<u16> got = picture(other);
  for (int y = 0; y < 64; ++y)
    for (int x = 0; x < 64; ++x) ASSERT_EQ(got[y * 128 + x], pic[y * 320 + 10 + x] & 0x7FFF) << x << "," << y;
  // Beyond the limits of a vertex nothing is drawn.
  EXPECT_EQ(sprite_polygon(other, 0, 0, 4, 4, 1024.5f, 0, direct), -1);
  EXPECT_STREQ(error, "invalid GLdc polygon vertex");
  ops->destroy(other);
  ops->destroy(area);
}

// The picture in a PPM file for ImageMagick.
void write_ppm(const std::string& path, const std::vector<u16>& px, int w, int h) {
  std::ofstream f(path, std::ios::binary);
  f << "P6\n" << w << " " << h << "\n255\n";
  for (u16 p : px) {
    const unsigned char rgb[3] = {static_cast<unsigned char>((p & 31) << 3),
                                  static_cast<unsigned char>(((p >> 5) & 31) << 3),
                                  static_cast<unsigned char>(((p >> 10) & 31) << 3)};
    f.write(reinterpret_cast<const char*>(rgb), 3);
  }
}

// A packet other than a quad, or a quad whose corners 0, 1, 3, 2 turn one way.
bool convex(const packet& p) {
  if ((p.bytes[7] & 0xFD) != kPacketQuad) return true;
  const quad_packet* q = reinterpret_cast<const quad_packet*>(p.bytes.data());
  const double x[4] = {double(q->x0), double(q->x1), double(q->x3), double(q->x2)};
  const double y[4] = {double(q->y0), double(q->y1), double(q->y3), double(q->y2)};
  int pos = 0, neg = 0;
  for (int i = 0; i < 4; ++i) {
    const int j = (i + 1) % 4, k = (i + 2) % 4;
    const double c = (x[j] - x[i]) * (y[k] - y[j]) - (y[j] - y[i]) * (x[k] - x[j]);
    pos += c > 0, neg += c < 0;
  }
  return !(pos && neg);
}

// Smooth pictures in video memory, with transparent holes and marked patches: a noise texture
// turns every texel the two paths pick differently at an edge into a full-scale error.
void fill_smooth(world& w) {
  for (u32 y = 0; y < kVramHeight; ++y)
    for (u32 x = 0; x < kVramWidth; ++x) {
      u16 c = static_cast<u16>(((x / 4 + y / 8) & 31) | ((y / 4) & 31) << 5 | (((x + y) / 16) & 31) << 10);
      if ((x / 32 + y / 32) % 3 == 0) c |= 0x8000;
      if (((x / 16) ^ (y / 16)) % 7 == 0) c = 0;
      w.pixel(x, y, c);
    }
}

TEST_F(Gldc, CorpusIsCloseToTheSoftwarePictureAndExactOnNeutralSprites) {
  world w;
  fill_smooth(w);
  char e2[512];
  tov_packet_gpu_device keep = ops->create(1, 1, e2, sizeof e2);
  // Every scene that fits the backend, drawn from black, stacked into one picture each way.
  constexpr int kWidth = 640;
  std::vector<u16> cpu_all, gl_all;
  for (scene s : corpus(w)) {
    if (s.width > kWidth || s.height > 480 || (s.name.rfind("fixed", 0) == 0 && s.width != 320)) continue;
    s.background = 0;
    // Fixed screens are shown at 1:1 in the middle of a GPU-owned target, not scaled; a crossed
    // quad is filled as its two triangles.
    s.draws.erase(std::remove_if(s.draws.begin(), s.draws.end(),
                                 [&](const draw& d) {
                                   return (d.state.screen_kind == kScreenFixed &&
                                           (s.width != 320 || s.height != 224)) ||
                                          !convex(d.p);
                                 }),
                  s.draws.end());
    native->atlas_write(w.vram, 0, kVramBytes);
    const std::vector<u16> cpu = render(s, nullptr);
    target_ptr t(s.width, s.height);
    ASSERT_EQ(tov_raster_enable_gpu(t.t, ops), 0);
    for (const draw& d : s.draws) tov_raster_packet(t.t, d.p.get(), &d.state);
    std::vector<u16> gl(cpu.size());
    ASSERT_EQ(ops->download(t->device, gl.data(), error, sizeof error), 0) << error;
    for (int y = 0; y < s.height; ++y) {
      cpu_all.insert(cpu_all.end(), cpu.begin() + y * s.width, cpu.begin() + (y + 1) * s.width);
      gl_all.insert(gl_all.end(), gl.begin() + y * s.width, gl.begin() + (y + 1) * s.width);
      cpu_all.resize(cpu_all.size() + kWidth - s.width);
      gl_all.resize(gl_all.size() + kWidth - s.width);
    }
  }
  const int height = static_cast<int>(cpu_all.size() / kWidth);
  tov_test::temp_dir dir;
  write_ppm(dir.file("cpu.ppm"), cpu_all, kWidth, height);
  write_ppm(dir.file("gl.ppm"), gl_all, kWidth, height);
  const tov_test::process_result r = tov_test::run_process(
      {"/usr/bin/compare", "-metric", "PSNR", dir.file("cpu.ppm"), dir.file("gl.ppm"), "null:"});
  const double psnr = std::atof(r.err.c_str());
  std::fprintf(stderr, "[glgpu] fixed-function corpus PSNR %s dB\n", r.err.c_str());
  EXPECT_GE(psnr, 30.0) << r.err;

  // Opaque textured sprites in neutral colour, of every depth, are exact.
  scene s{"neutral", 400, 260, 0, {}};
  int i = 0;
  for (u32 depth = 0; depth < 3; ++depth)
    for (int k = 0; k < 6; ++k, ++i)
      s.draws.push_back({sprite((i * 61) % 330, 8 + (i * 37) % 220, i * 13 % 200, i * 29 % 200,
                                16 + i * 5 % 70, 8 + i * 3 % 50, depth == 1 ? kClut256 : kClut16),
                         w.state(page_word(static_cast<u32>(i) % 16, static_cast<u32>(i) & 1, depth))});
  target_ptr t(400, 260);
  ASSERT_EQ(tov_raster_enable_gpu(t.t, ops), 0);
  for (const draw& d : s.draws) tov_raster_packet(t.t, d.p.get(), &d.state);
  std::vector<u16> gl(400 * 260);
  ASSERT_EQ(ops->download(t->device, gl.data(), error, sizeof error), 0) << error;
  std::vector<u16> cpu = render(s, nullptr);
  for (u16& p : cpu) p &= 0x7FFF;  // the device keeps no marks
  EXPECT_TRUE(same_pictures(gl, cpu, 400));
  ops->destroy(keep);
}

// Presented into a 1920x1080 window, a 320x224 target is 1542.86x1080 in the middle.
TEST_F(Gldc, PresentLetterboxesIntoTheWindow) {
  tov_gl_set_headless(0);
  tov_packet_gpu_device d = make(320, 224);
  std::vector<u16> pic(320 * 224, 0x001F);  // red
  ASSERT_EQ(ops->upload(d, pic.data(), error, sizeof error), 0) << error;
  SDL_Window* win = nullptr;
  for (u32 id = 1; id < 64 && !win; ++id)
    if (SDL_Window* c = SDL_GetWindowFromID(id);
        c && std::string(SDL_GetWindowTitle(c)) == "Tov - OpenGL 1.2")
      win = c;
  ASSERT_NE(win, nullptr);
  SDL_SetWindowSize(win, 1920, 1080);
  SDL_SetWindowPosition(win, 0, 0);
  for (int i = 0; i < 20; ++i) SDL_PumpEvents(), SDL_Delay(10);
  ASSERT_EQ(native->present(d, error, sizeof error), 0) << error;
  ASSERT_EQ(native->present(d, error, sizeof error), 0) << error;
  EXPECT_TRUE(caller->intact());
  const std::vector<unsigned char> shot = tov_test::x_screenshot();
  ASSERT_FALSE(shot.empty());
  auto red = [&](int x, int y) { return shot[(static_cast<size_t>(y) * 1920 + x) * 3] > 200; };
  for (int y : {0, 540, 1079}) {
    EXPECT_FALSE(red(187, y));
    EXPECT_TRUE(red(190, y));
    EXPECT_TRUE(red(960, y));
    EXPECT_TRUE(red(1729, y));
    EXPECT_FALSE(red(1732, y));
  }
  {  // kept for a look
    std::ofstream f(TOV_TEST_BINARY_DIR "/gldc_present.ppm", std::ios::binary);
    f << "P6\n1920 1080\n255\n";
    f.write(reinterpret_cast<const char*>(shot.data()), static_cast<std::streamsize>(shot.size()));
  }
  ops->destroy(d);
}

}  // namespace
