// The GL packet backends on the frame mix of bench_raster.cpp, beside BM_RasterFrame of the
// same size, and the OpenGL 4.3 download beside a bare glGetBufferSubData. The first GL 4.3
// frame is checked against the CPU picture byte for byte. Needs an X display with GL:
// LIBGL_ALWAYS_SOFTWARE=1 xvfb-run -a build/release/bench/tov_bench --benchmark_filter=Gl
#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_opengl_glext.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/packet_gpu_gldc.h"
#include "packet_mix.h"

namespace {

using bench_mix::frame;

bool have_display() { return std::getenv("DISPLAY") != nullptr; }

void gpu_frame(benchmark::State& state, const tov_packet_gpu_ops* ops) {
  if (!have_display()) {
    state.SkipWithError("needs an X display (run under xvfb-run -a)");
    return;
  }
  tov_gl_set_headless(1);
  const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
  frame f(w, h);
  if (tov_raster_enable_gpu(f.target, ops) != 0) {
    state.SkipWithError("the GL backend did not open");
    return;
  }
  if (!ops->native) {  // the compute backend must give the CPU's picture exactly
    frame cpu(w, h);
    cpu.draw();
    f.draw();
    if (std::memcmp(tov_raster_pixels(f.target), cpu.target->pixels, static_cast<size_t>(w) * h * 2) != 0) {
      state.SkipWithError("GL 4.3 picture differs from the CPU picture");
      return;
    }
  }
  std::vector<u16> out(static_cast<size_t>(w) * h);
  char error[512];
  for (auto _ : state) {
    f.draw();
    // The frame is done when its picture is back (compute) or resolved on the device (GLdc).
    if (!ops->native)
      ops->download(f.target->device, out.data(), error, sizeof error);
    else
      ops->native->copy(f.target->device, f.target->device, 255, error, sizeof error);
  }
  state.counters["packets"] = static_cast<double>(f.mix.packets.size());
}

void BM_Gl43Frame(benchmark::State& state) { gpu_frame(state, tov_packet_gpu_platform_get()); }
BENCHMARK(BM_Gl43Frame)->Args({640, 480})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

void BM_GldcFrame(benchmark::State& state) { gpu_frame(state, tov_packet_gpu_gldc()); }
BENCHMARK(BM_GldcFrame)->Args({640, 480})->Unit(benchmark::kMillisecond);

void BM_Gl43Download(benchmark::State& state) {
  if (!have_display()) {
    state.SkipWithError("needs an X display (run under xvfb-run -a)");
    return;
  }
  const tov_packet_gpu_ops* ops = tov_packet_gpu_platform_get();
  char error[512];
  tov_packet_gpu_device d = ops->create(640, 480, error, sizeof error);
  if (!d) {
    state.SkipWithError(error);
    return;
  }
  std::vector<u16> out(640 * 480);
  for (auto _ : state) ops->download(d, out.data(), error, sizeof error);
  ops->destroy(d);
}
BENCHMARK(BM_Gl43Download)->Unit(benchmark::kMicrosecond);

// The bare read: one buffer of 640x480 words read back in an already current core context.
void BM_Gl43DownloadBareGetBufferSubData(benchmark::State& state) {
  if (!have_display() || SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("needs an X display (run under xvfb-run -a)");
    return;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 4);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_Window* win = SDL_CreateWindow("bare", 0, 0, 1, 1, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  SDL_GLContext ctx = win ? SDL_GL_CreateContext(win) : nullptr;
  SDL_GL_ResetAttributes();
  if (!ctx) {
    state.SkipWithError("no OpenGL 4.3 context");
    return;
  }
  auto gen = reinterpret_cast<PFNGLGENBUFFERSPROC>(SDL_GL_GetProcAddress("glGenBuffers"));
  auto bind = reinterpret_cast<PFNGLBINDBUFFERPROC>(SDL_GL_GetProcAddress("glBindBuffer"));
  auto data = reinterpret_cast<PFNGLBUFFERDATAPROC>(SDL_GL_GetProcAddress("glBufferData"));
  auto get = reinterpret_cast<PFNGLGETBUFFERSUBDATAPROC>(SDL_GL_GetProcAddress("glGetBufferSubData"));
  auto del = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(SDL_GL_GetProcAddress("glDeleteBuffers"));
  GLuint b = 0;
  std::vector<u32> words(640 * 480, 0x1234);
  gen(1, &b);
  bind(GL_SHADER_STORAGE_BUFFER, b);
  data(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(words.size() * 4), words.data(), GL_DYNAMIC_DRAW);
  for (auto _ : state) {
    get(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(words.size() * 4), words.data());
    benchmark::DoNotOptimize(words.data());
  }
  del(1, &b);
  SDL_GL_MakeCurrent(win, nullptr);
  SDL_GL_DeleteContext(ctx);
  SDL_DestroyWindow(win);
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
}
BENCHMARK(BM_Gl43DownloadBareGetBufferSubData)->Unit(benchmark::kMicrosecond);

}  // namespace
