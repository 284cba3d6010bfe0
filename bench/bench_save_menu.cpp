// Presenting the save menu's 320x240 picture into a 1920x1080 framebuffer (nearest-neighbour
// into the centred 4:3 box, borders cleared, then the commit) beside SDL_SoftStretch of the
// same picture into the same box; and the harness's frame hash beside a copy of its bytes.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "frontend/gameplay.h"
#include "frontend/save_menu.h"
#include "graphics/renderer.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "tests/support/quiet_renderer.h"

namespace {

std::vector<u16> picture() {
  std::vector<u16> p(kMenuWidth * kMenuHeight);
  for (u32 y = 0; y < kMenuHeight; ++y)
    for (u32 x = 0; x < kMenuWidth; ++x)
      p[y * kMenuWidth + x] = static_cast<u16>((x * 31 / 319) << 11 | (y * 63 / 239) << 5);
  return p;
}

void BM_SaveMenuPresent(benchmark::State& state) {
  hle_mem_init();
  tov_reset_all();
  tov_renderer_init(&kQuietRenderer, 1);
  tov_renderer_resize(1920, 1080);
  const std::vector<u16> p = picture();
  for (auto _ : state) tov_save_present_picture(p.data(), 255);
  tov_renderer_shutdown();
}
BENCHMARK(BM_SaveMenuPresent)->Unit(benchmark::kMicrosecond);

void BM_SaveMenuPresentSoftStretch(benchmark::State& state) {
  std::vector<u16> p = picture();
  SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(p.data(), kMenuWidth, kMenuHeight, 16, kMenuWidth * 2,
                                                        SDL_PIXELFORMAT_RGB565);
  SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, 1920, 1080, 16, SDL_PIXELFORMAT_RGB565);
  SDL_Rect box = {240, 0, 1440, 1080};
  for (auto _ : state) {
    SDL_SoftStretch(src, nullptr, dst, &box);
    benchmark::ClobberMemory();
  }
  SDL_FreeSurface(dst);
  SDL_FreeSurface(src);
}
BENCHMARK(BM_SaveMenuPresentSoftStretch)->Unit(benchmark::kMicrosecond);

// The harness's frame hash over an 8,192 x 2,048 RGB565 frame beside copying the same bytes.
void BM_FrameHash(benchmark::State& state) {
  std::vector<u16> frame(8192u * 2048u);
  for (size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<u16>(i * 2654435761u >> 16);
  for (auto _ : state) benchmark::DoNotOptimize(tov_frame_hash(frame.data(), 8192, 2048, 8192 * 2));
}
BENCHMARK(BM_FrameHash)->Unit(benchmark::kMillisecond);

void BM_FrameHashMemcpy(benchmark::State& state) {
  std::vector<u16> frame(8192u * 2048u, 0x1234), copy(frame.size());
  for (auto _ : state) {
    std::memcpy(copy.data(), frame.data(), frame.size() * 2);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_FrameHashMemcpy)->Unit(benchmark::kMillisecond);

}  // namespace
