// GL devices under the test's own Xvfb (software GL): the display, a GL context of the test
// that every backend slot must leave current with its error state untouched, and a corpus of
// packets that covers every kind, depth and screen kind.
#pragma once

#include <SDL.h>
#include <SDL_opengl.h>
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "graphics/raster_fixture.h"
#include "support/xvfb.h"

namespace gl_test {

using namespace raster_test;

// The display, with the server's GL described once in the log.
inline bool display() {
  static const bool ok = [] {
    if (tov_test::xvfb_display().empty()) return false;
    std::fprintf(stderr, "%s", tov_test::x_tool({"/usr/bin/glxinfo", "-B"}).c_str());
    return true;
  }();
  return ok;
}

// The test's own window and context, current while the test runs, holding one recorded GL
// error (an invalid enum) that no backend slot may read or add to.
struct caller_context {
  SDL_Window* window = nullptr;
  SDL_GLContext context = nullptr;
  caller_context() {
    SDL_InitSubSystem(SDL_INIT_VIDEO);
    window = SDL_CreateWindow("caller", 0, 0, 8, 8, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (window) context = SDL_GL_CreateContext(window);
    arm();
  }
  ~caller_context() {
    if (context) SDL_GL_DeleteContext(context);
    if (window) SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }
  void arm() {
    if (!context) return;
    SDL_GL_MakeCurrent(window, context);
    while (glGetError() != GL_NO_ERROR) {
    }
    glEnable(0x7FFF);  // GL_INVALID_ENUM, kept for intact()
  }
  // The context is current again and still holds exactly its own error; re-armed afterwards.
  ::testing::AssertionResult intact() {
    if (SDL_GL_GetCurrentContext() != context) return ::testing::AssertionFailure() << "caller context lost";
    const GLenum first = glGetError();
    const GLenum second = glGetError();
    arm();
    if (first != GL_INVALID_ENUM || second != GL_NO_ERROR)
      return ::testing::AssertionFailure() << "caller GL errors 0x" << std::hex << first << ", 0x" << second;
    return ::testing::AssertionSuccess();
  }
};

struct draw {
  packet p;
  tov_raster_state state;
};

struct scene {
  std::string name;
  int width, height;
  u16 background;
  std::vector<draw> draws;
};

// Video memory for the corpus: random texels with many zeros, and palettes at line 300.
inline void fill_world(world& w, u32 seed) {
  std::mt19937 rng(seed);
  for (u32 i = 0; i < kVramBytes; ++i) w.vram[i] = (rng() & 7) ? static_cast<u8>(rng()) : 0;
}

inline constexpr u16 kClut16 = vram_palette_word(0, 300);
inline constexpr u16 kClut256 = vram_palette_word(256, 301);

// The corpus: structured cases of every kind, then seeded random packets.
inline std::vector<scene> corpus(const world& w) {
  std::vector<scene> out;
  struct colour {
    u8 r, g, b;
  };
  const colour colours[] = {
      {128, 128, 128}, {127, 127, 127}, {127, 128, 200}, {90, 200, 128}, {100, 60, 255}};
  // Every kind, depth, colour and semi bit on a world target wider than the guest's screen.
  {
    scene s{"kinds", 400, 260, 0x1234, {}};
    int i = 0;
    for (u32 depth = 0; depth < 4; ++depth)
      for (const colour& c : colours)
        for (int semi = 0; semi < 2; ++semi, ++i) {
          const int x = (i * 37) % 380 - 10, y = 8 + (i * 53) % 240;
          const u16 clut = depth == 1 ? kClut256 : kClut16;
          const u32 page = page_word(static_cast<u32>(i) % 16, static_cast<u32>(i / 3) & 1, depth);
          tov_raster_state st = w.state(page);
          s.draws.push_back({sprite(x, y, i * 11 % 200, i * 13 % 200, i * 7 % 90 + 1, i * 5 % 70 + 1, clut,
                                    c.r, c.g, c.b, semi),
                             st});
          const corner straight[4] = {
              {x, y, 0, 0}, {x + 40, y, 40, 0}, {x, y + 30, 0, 30}, {x + 40, y + 30, 40, 30}};
          const corner mirrored[4] = {
              {x + 50, y, 0, 0}, {x, y, 60, 0}, {x + 50, y + 20, 0, 40}, {x, y + 20, 60, 40}};
          const corner turned[4] = {
              {x, y + 20, 0, 0}, {x + 30, y, 63, 0}, {x + 25, y + 50, 0, 63}, {x + 55, y + 30, 63, 63}};
          for (const auto* q : {&straight, &mirrored, &turned})
            s.draws.push_back({quad(*q, static_cast<u16>(page), clut, c.r, c.g, c.b, semi), st});
          s.draws.push_back({rect(x, y + 10, 30, 12, c.r, c.g, c.b, semi), st});
          for (u8 kind : {kPacketSquare1, kPacketSquare8, kPacketSquare16})
            s.draws.push_back({square(kind, x + kind % 7, y, c.r, c.g, c.b, semi), st});
        }
    // A semi-transparent packet over itself, and a page whose lines run past the end of video
    // memory (x units 15, line 256 on, 15-bit).
    const tov_raster_state direct = w.state(page_word(0, 0, 2));
    for (int k = 0; k < 2; ++k)
      s.draws.push_back({sprite(20, 20, 0, 0, 60, 40, 0, 128, 128, 128, true), direct});
    const tov_raster_state wrap = w.state(page_word(15, 1, 2));
    s.draws.push_back({sprite(100, 100, 0, 230, 256, 40, 0, 90, 128, 128), wrap});
    const corner tall[4] = {{200, 30, 0, 200}, {260, 30, 255, 200}, {200, 230, 0, 255}, {260, 230, 255, 255}};
    s.draws.push_back({quad(tall, page_word(15, 1, 2)), wrap});
    out.push_back(std::move(s));
  }
  // HUD packets at scales 1 to 3, offset and clipped at the left.
  {
    scene s{"hud", 960, 700, 0, {}};
    for (u32 scale = 1; scale <= 3; ++scale) {
      tov_raster_state st = w.state(page_word(2, 0, 0));
      st.hud_scale = scale;
      st.hud_x = scale == 2 ? -5 : static_cast<int>(scale) * 100;
      s.draws.push_back({sprite(0, 8 + 40 * static_cast<int>(scale), 10, 20, 90, 24, kClut16), st});
      s.draws.push_back({rect(30, 60, 40, 10, 200, 30, 30, scale == 3), st});
    }
    out.push_back(std::move(s));
  }
  // Fixed screens: a fill stretched over the target, other packets in the fitted viewport.
  for (const auto& [wd, ht] : std::vector<std::pair<int, int>>{{640, 480}, {320, 224}, {500, 300}}) {
    scene s{"fixed " + std::to_string(wd) + "x" + std::to_string(ht), wd, ht, 0x7FFF, {}};
    tov_raster_state st = w.state(page_word(1, 0, 1), kScreenFixed);
    s.draws.push_back({rect(0, 8, 320, 224, 10, 20, 30), st});
    s.draws.push_back({sprite(10, 20, 5, 5, 200, 100, kClut256, 127, 127, 127), st});
    const corner c[4] = {{100, 100, 0, 0}, {160, 90, 64, 0}, {110, 180, 0, 64}, {170, 170, 64, 64}};
    s.draws.push_back({quad(c, page_word(1, 0, 1), kClut256, 128, 128, 128, true), st});
    out.push_back(std::move(s));
  }
  // A backdrop repeated over a target larger than the screen.
  {
    scene s{"backdrop", 700, 500, 0, {}};
    tov_raster_state st = w.state(page_word(4, 1, 2), kScreenBackdrop);
    s.draws.push_back({rect(0, 0, 320, 240, 0, 0, 80), st});
    s.draws.push_back({sprite(0, 8, 0, 0, 256, 200, 0), st});
    s.draws.push_back({rect(100, 50, 150, 100, 255, 255, 0, true), st});
    out.push_back(std::move(s));
  }
  // Seeded random packets, as hostile as the software rasterizer's own random test.
  std::mt19937 rng(77);
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  static constexpr u8 kCodes[] = {0x2C, 0x2E, 0x64, 0x66, 0x60, 0x62, 0x68, 0x6A, 0x70, 0x72, 0x78, 0x7A};
  for (int round = 0; round < 60; ++round) {
    scene s{"random " + std::to_string(round), pick(40, 400), pick(30, 300), static_cast<u16>(rng()), {}};
    for (int n = pick(1, 8); n > 0; --n) {
      tov_raster_state st = w.state(static_cast<u32>(rng()) & 0x19F, static_cast<u32>(pick(0, 2)));
      st.area_y = pick(0, 1) ? 240 : 0;
      st.clip_y0 = static_cast<i32>(st.area_y), st.clip_y1 = static_cast<i32>(st.area_y) + 240;
      if (pick(0, 3) == 0) st.hud_scale = static_cast<u32>(pick(1, 3)), st.hud_x = pick(-100, 100);
      packet p;
      p.bytes.resize(40);
      for (u8& b : p.bytes) b = static_cast<u8>(rng());
      p.bytes[7] = kCodes[pick(0, sizeof kCodes - 1)];
      for (int off : {8, 10, 16, 18, 24, 26, 32, 34}) {
        const bool is_y = off % 4 == 2;
        const i16 v = static_cast<i16>(pick(-40, (is_y ? s.height : s.width) + 20) +
                                       (is_y ? static_cast<int>(st.area_y) + 8 : 0));
        std::memcpy(&p.bytes[off], &v, 2);
      }
      if (p.bytes[7] == 0x64 || p.bytes[7] == 0x66 || p.bytes[7] == 0x60 || p.bytes[7] == 0x62) {
        const i16 wh[2] = {static_cast<i16>(pick(-3, 150)), static_cast<i16>(pick(-3, 150))};
        std::memcpy(&p.bytes[p.bytes[7] < 0x64 ? 12 : 16], wh, 4);
      }
      s.draws.push_back({p, st});
    }
    out.push_back(std::move(s));
  }
  return out;
}

// The scene drawn into a fresh target, on the CPU (ops null) or on a device.
inline std::vector<u16> render(const scene& s, const tov_packet_gpu_ops* ops) {
  target_ptr t(s.width, s.height);
  std::fill_n(t->pixels, static_cast<size_t>(s.width) * s.height, s.background);
  if (ops) {
    EXPECT_EQ(tov_raster_enable_gpu(t.t, ops), 0);
  }
  for (const draw& d : s.draws) tov_raster_packet(t.t, d.p.get(), &d.state);
  const u16* px = tov_raster_pixels(t.t);
  return {px, px + static_cast<size_t>(s.width) * s.height};
}

}  // namespace gl_test
