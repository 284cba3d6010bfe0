// Presenting a 640x480 RGB565 frame through the renderer and the game screen (upload, letterbox,
// draw, present) beside a bare SDL_UpdateTexture + SDL_RenderCopy + SDL_RenderPresent of the
// same frame on the same renderer. Needs an X display: xvfb-run -a build/release/bench/tov_bench
// --benchmark_filter=Present
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>

#include "graphics/renderer.h"
#include "hle/screen/screen.h"

SDL_Renderer* tov_screen_sdl_renderer_handle();

namespace {

u64 g_clock_ms = 0;
u64 bench_clock() { return g_clock_ms; }

// The screen opened once for the whole run, holding a frame of colour ramps.
bool open_screen() {
  static const bool ok = [] {
    if (!std::getenv("DISPLAY")) return false;
    hle_screen_set_clock(bench_clock);
    if (tov_renderer_init(tov_renderer_backend_get(), 0) != 0 || tov_renderer_resize(640, 480) != 0)
      return false;
    tov_renderer_framebuffer fb{};
    tov_renderer_frame(&fb);
    for (u32 y = 0; y < fb.height; ++y) {
      u16* row = reinterpret_cast<u16*>(reinterpret_cast<u8*>(fb.pixels) + y * fb.pitch);
      for (u32 x = 0; x < fb.width; ++x)
        row[x] = static_cast<u16>((x * 31 / 639) << 11 | (y * 63 / 479) << 5 | 7);
    }
    std::atexit(tov_renderer_shutdown);
    return true;
  }();
  return ok;
}

void BM_PresentThroughScreen(benchmark::State& state) {
  if (!open_screen()) {
    state.SkipWithError("needs an X display (run under xvfb-run -a)");
    return;
  }
  for (auto _ : state) {
    g_clock_ms += 20;  // past the presenter's rate limit: every commit is shown
    if (tov_renderer_commit() != 0) state.SkipWithError(tov_renderer_error());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentThroughScreen);

void BM_PresentBareSdl(benchmark::State& state) {
  if (!open_screen()) {
    state.SkipWithError("needs an X display (run under xvfb-run -a)");
    return;
  }
  SDL_Renderer* r = tov_screen_sdl_renderer_handle();
  SDL_Texture* t = SDL_CreateTexture(r, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING, 640, 480);
  tov_renderer_framebuffer fb{};
  tov_renderer_frame(&fb);
  for (auto _ : state) {
    SDL_UpdateTexture(t, nullptr, fb.pixels, static_cast<int>(fb.pitch));
    SDL_RenderCopy(r, t, nullptr, nullptr);
    SDL_RenderPresent(r);
  }
  SDL_DestroyTexture(t);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentBareSdl);

}  // namespace
