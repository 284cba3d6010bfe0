// The OpenGL 4.3 compute backend against the software rasterizer: the same pictures bit for
// bit, mirrored video memory that only sends what changed, and the caller's GL context kept.
#include <algorithm>

#include "gl_fixture.h"
#include "graphics/packet_gpu_gl43.h"
#include "support/process.h"

// After the project's headers: Xlib's macros (None, Bool, ...) would clash with their names.
#include <GL/glx.h>

namespace {

using namespace gl_test;

struct Gl43 : ::testing::Test {
  const tov_packet_gpu_ops* ops = tov_packet_gpu_platform_get();
  void SetUp() override { ASSERT_TRUE(display()) << "Xvfb did not start"; }
};

TEST_F(Gl43, CorpusMatchesTheSoftwareRasterizerExactly) {
  world w;
  fill_world(w, 9);
  caller_context caller;
  // One target kept for the whole corpus, so the device stays open between scenes.
  char error[512];
  tov_packet_gpu_device keep = ops->create(1, 1, error, sizeof error);
  ASSERT_NE(keep, nullptr) << error;
  int drawn = 0, scenes = 0;
  for (const scene& s : corpus(w)) {
    const std::vector<u16> cpu = render(s, nullptr);
    const std::vector<u16> gpu = render(s, ops);
    ASSERT_TRUE(same_pictures(gpu, cpu, s.width)) << s.name;
    ASSERT_TRUE(caller.intact()) << s.name;
    drawn += std::count(cpu.begin(), cpu.end(), s.background) < static_cast<long>(cpu.size()) * 9 / 10;
    ++scenes;
  }
  EXPECT_GT(drawn, scenes / 3);  // the corpus draws, it does not just pass
  ops->destroy(keep);
  EXPECT_TRUE(caller.intact());
}

// Hand-made spans: two overlapping spans of one row blend twice where they overlap, as on the
// CPU device; a span past the picture is refused.
TEST_F(Gl43, OverlappingSpansOfOneRowAreCompositedInOrder) {
  world w;
  const tov_packet_material semi = {0, 0, kPacketRect | kPacketSemi, 0xF8F8F8, w.vram, w.table};
  Span a = {}, b = {};
  a.y = b.y = 1, a.x = 2, a.count = 10, b.x = 6, b.count = 10, a.scale = b.scale = 1;
  const Span spans[] = {a, b, a};
  std::vector<u16> start(20 * 3, 0x0421), want(start.size()), got(start.size());
  char error[512];
  for (const tov_packet_gpu_ops* o : {tov_packet_gpu_software(), ops}) {
    tov_packet_gpu_device d = o->create(20, 3, error, sizeof error);
    ASSERT_NE(d, nullptr) << error;
    ASSERT_EQ(o->upload(d, start.data(), error, sizeof error), 0) << error;
    ASSERT_EQ(o->draw(d, spans, 3, &semi, error, sizeof error), 0) << error;
    ASSERT_EQ(o->download(d, (o == ops ? got : want).data(), error, sizeof error), 0) << error;
    Span outside = a;
    outside.count = 19;
    EXPECT_NE(o->draw(d, &outside, 1, &semi, error, sizeof error), 0);
    o->destroy(d);
  }
  EXPECT_TRUE(same_pictures(got, want, 20));
  EXPECT_NE(want[20 + 7], want[20 + 3]);  // three layers against two
}

TEST_F(Gl43, MirrorsOnlyWhatChangedAndWhatThePacketReads) {
  world w;
  fill_world(w, 3);
  char error[512];
  tov_packet_gpu_device d = ops->create(64, 32, error, sizeof error);
  ASSERT_NE(d, nullptr) << error;
  // A 4-bit sprite reading page line 10 only (dv 0 on every span).
  const tov_packet_material m = {page_word(3, 0, 0), kClut16, kPacketSprite, 0x808080, w.vram, w.table};
  std::vector<Span> rows;
  for (int y = 0; y < 16; ++y) {
    Span s = {};
    s.y = y, s.count = 32, s.mode = 1, s.u = 0, s.v = 10 * 65536.0, s.du = 65536, s.scale = 1;
    rows.push_back(s);
  }
  ASSERT_EQ(ops->draw(d, rows.data(), rows.size(), &m, error, sizeof error), 0) << error;
  const tov_gl43_traffic first = tov_gl43_traffic_get();
  EXPECT_EQ(first.uploaded, kVramBytes + kModulationTableBytes);  // the first textured draw sends it all
  // The same frame again sends nothing; it compares line 10 (128 bytes), the 32-byte colour
  // table and the modulation table.
  ASSERT_EQ(ops->draw(d, rows.data(), rows.size(), &m, error, sizeof error), 0) << error;
  const tov_gl43_traffic second = tov_gl43_traffic_get();
  EXPECT_EQ(second.uploaded, first.uploaded);
  EXPECT_EQ(second.compared - first.compared, 128u + 32u + kModulationTableBytes);
  // A change elsewhere is not looked at; one in line 10 is sent, and drawn.
  w.vram[vram_page_offset(m.page) + 11 * kVramLineBytes] ^= 0xFF;
  w.vram[vram_page_offset(m.page) + 10 * kVramLineBytes + 5] ^= 0x33;
  ASSERT_EQ(ops->draw(d, rows.data(), rows.size(), &m, error, sizeof error), 0) << error;
  EXPECT_EQ(tov_gl43_traffic_get().uploaded - second.uploaded, 128u);
  std::vector<u16> got(64 * 32), want(64 * 32);
  ASSERT_EQ(ops->download(d, got.data(), error, sizeof error), 0) << error;
  const tov_packet_gpu_ops* soft = tov_packet_gpu_software();
  tov_packet_gpu_device s = soft->create(64, 32, error, sizeof error);
  soft->draw(s, rows.data(), rows.size(), &m, error, sizeof error);
  soft->download(s, want.data(), error, sizeof error);
  soft->destroy(s);
  EXPECT_TRUE(same_pictures(got, want, 64));
  ops->destroy(d);
}

TEST_F(Gl43, ABrokenShaderFailsCreateWithTheCompilerLog) {
  caller_context caller;
  tov_gl43_shader_source("#version 430\nlayout(local_size_x = 64) in;\nvoid main() { undeclared = 1; }\n");
  char error[512] = "";
  EXPECT_EQ(ops->create(4, 4, error, sizeof error), nullptr);
  tov_gl43_shader_source(nullptr);
  EXPECT_NE(std::string(error).find("undeclared"), std::string::npos) << error;
  EXPECT_TRUE(caller.intact());
  // The device opens again with the built-in shader.
  tov_packet_gpu_device d = ops->create(4, 4, error, sizeof error);
  EXPECT_NE(d, nullptr) << error;
  ops->destroy(d);
  EXPECT_TRUE(caller.intact());
}

TEST_F(Gl43, EverySlotLeavesTheCallersContextAndErrors) {
  world w;
  caller_context caller;
  char error[512];
  tov_packet_gpu_device d = ops->create(8, 8, error, sizeof error);
  ASSERT_NE(d, nullptr) << error;
  EXPECT_TRUE(caller.intact());
  std::vector<u16> px(64, 0x1111);
  EXPECT_EQ(ops->upload(d, px.data(), error, sizeof error), 0);
  EXPECT_TRUE(caller.intact());
  Span s = {};
  s.count = 8, s.scale = 1;
  const tov_packet_material m = {page_word(0, 0, 2), 0, kPacketSprite, 0x808080, w.vram, w.table};
  EXPECT_EQ(ops->draw(d, &s, 1, &m, error, sizeof error), 0);
  EXPECT_TRUE(caller.intact());
  EXPECT_EQ(ops->download(d, px.data(), error, sizeof error), 0);
  EXPECT_TRUE(caller.intact());
  ops->destroy(d);  // the last target: the device closes
  EXPECT_TRUE(caller.intact());
}

// Every slot finds the caller's context anew (one, none, one again) and leaves GLX holding
// exactly what SDL believes current.
TEST_F(Gl43, EverySlotFindsTheCallersContextAnew) {
  caller_context caller;
  char error[512];
  tov_packet_gpu_device d = ops->create(8, 8, error, sizeof error);
  ASSERT_NE(d, nullptr) << error;
  std::vector<u16> px(64);
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(ops->download(d, px.data(), error, sizeof error), 0);
    EXPECT_EQ(glXGetCurrentContext(), static_cast<GLXContext>(caller.context));
    EXPECT_TRUE(caller.intact());
    SDL_GL_MakeCurrent(caller.window, nullptr);
    EXPECT_EQ(ops->download(d, px.data(), error, sizeof error), 0);
    EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
    EXPECT_EQ(glXGetCurrentContext(), nullptr);
    caller.arm();
  }
  // A context made current behind SDL's back is not switched through GLX: SDL does it.
  Display* display = glXGetCurrentDisplay();
  const GLXDrawable drawable = glXGetCurrentDrawable();
  SDL_GL_MakeCurrent(caller.window, nullptr);
  ASSERT_TRUE(glXMakeCurrent(display, drawable, static_cast<GLXContext>(caller.context)));
  EXPECT_EQ(ops->download(d, px.data(), error, sizeof error), 0) << error;
  EXPECT_EQ(SDL_GL_GetCurrentContext(), nullptr);
  EXPECT_EQ(glXGetCurrentContext(), nullptr);
  caller.arm();
  ops->destroy(d);
  EXPECT_TRUE(caller.intact());
}

// The embedded shader is valid GLSL by an independent compiler.
TEST(Gl43Shader, GlslangAcceptsIt) {
  tov_test::process_options o;
  o.timeout_seconds = 60;
  const tov_test::process_result r = tov_test::run_process(
      {"/usr/bin/glslangValidator", "-S", "comp", TOV_SOURCE_DIR "/graphics/shaders/packet_gl43.comp"}, o);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
}

}  // namespace
