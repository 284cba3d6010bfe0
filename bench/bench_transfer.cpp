// Guest transfers: an indirect call into a recompiled function, a shim call round trip and a
// host-to-guest call, beside a direct call of the same function.
#include <benchmark/benchmark.h>

#include "app/startup.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"

namespace {

u32 b_add(u32 a, u32 b) { return a + b; }
RECOMP_CDECL(0x401000, b_add);

u32 b_shim(u32 a, u32 b) { return a ^ b; }

const tov_hle_export bench_shims[] = {
    HLE_EXPORT("bench.Xor", 8, b_shim),
    HLE_TABLE_END,
};

// A table the size of the game's, so the binary search does its real number of probes.
void b_filler() {}

u32 setup() {
  static const u32 shim = [] {
    hle_mem_init();
    recomp_host_init();
    win32hle_register(bench_shims);
    for (u32 i = 1; i < 1988; ++i) new recomp_registrar(0x401000 + 0x28 * i, &b_filler, "b_filler");
    return hle_resolve("bench.Xor");
  }();
  return shim;
}

// The baseline of every transfer: the game function called directly, not inlined.
__attribute__((noinline)) u32 direct_add(u32 a, u32 b) {
  benchmark::ClobberMemory();
  return a + b;
}

void BM_DirectCall(benchmark::State& state) {
  u32 x = 0;
  for (auto _ : state) {
    x = direct_add(x, 1);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_DirectCall);

void BM_IndirectCallRecompiled(benchmark::State& state) {
  setup();
  mach_enter();
  u32 x = 0;
  for (auto _ : state) {
    x = recomp_icall(0x401000, {x, 1});
    benchmark::DoNotOptimize(x);
  }
  mach_leave();
}
BENCHMARK(BM_IndirectCallRecompiled);

void BM_ShimCallRoundTrip(benchmark::State& state) {
  const u32 shim = setup();
  mach_enter();
  u32 x = 0;
  for (auto _ : state) {
    x = recomp_icall(shim, {x, 5});
    benchmark::DoNotOptimize(x);
  }
  mach_leave();
}
BENCHMARK(BM_ShimCallRoundTrip);

void BM_CallGuestFromOutside(benchmark::State& state) {
  setup();
  u32 x = 0;
  for (auto _ : state) {
    x = hle_call_guest(0x401000, {x, 1});
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_CallGuestFromOutside);

void BM_CallGuestNested(benchmark::State& state) {
  setup();
  mach_enter();
  u32 x = 0;
  for (auto _ : state) {
    x = hle_call_guest(0x401000, {x, 1});
    benchmark::DoNotOptimize(x);
  }
  mach_leave();
}
BENCHMARK(BM_CallGuestNested);

}  // namespace
