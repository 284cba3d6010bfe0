// One frame of a fixed packet mix (a background fill, a layer of 4-bit and 15-bit tile
// sprites, 8-bit sprites, flat and semi-transparent rectangles, scaled and turned textured
// quads), covering the target about three times, against a memset plus memcpy of the target.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

#include "packet_mix.h"

namespace {

using bench_mix::frame;

void BM_RasterFrame(benchmark::State& state) {
  frame f(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    f.draw();
    benchmark::DoNotOptimize(f.target->pixels);
  }
  state.counters["packets"] = static_cast<double>(f.mix.packets.size());
  state.counters["coverage"] = static_cast<double>(f.mix.covered) / (state.range(0) * state.range(1));
}
BENCHMARK(BM_RasterFrame)->Args({640, 480})->Args({3840, 2160})->Unit(benchmark::kMillisecond);

// The bound: clearing the target and copying it once.
void BM_RasterFrameBaselineMemsetMemcpy(benchmark::State& state) {
  const size_t bytes = static_cast<size_t>(state.range(0)) * state.range(1) * 2;
  std::vector<u8> a(bytes), b(bytes);
  for (auto _ : state) {
    std::memset(a.data(), 0x21, bytes);
    benchmark::ClobberMemory();
    std::memcpy(b.data(), a.data(), bytes);
    benchmark::DoNotOptimize(b.data());
  }
}
BENCHMARK(BM_RasterFrameBaselineMemsetMemcpy)
    ->Args({640, 480})
    ->Args({3840, 2160})
    ->Unit(benchmark::kMillisecond);

}  // namespace
