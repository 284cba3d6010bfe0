// Guest transfers: an indirect call into a recompiled function, a shim call round trip and a
// host-to-guest call, beside the plain way to call a function by its guest address (a hash-map
// lookup of the address, then a call through the pointer found) and a direct call.
#include <benchmark/benchmark.h>

#include <set>
#include <unordered_map>

#include "app/startup.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"

namespace {

u32 b_add(u32 a, u32 b) { return a + b; }

// The game's own routines are linked in, so b_add takes the first of these addresses that
// none of them holds.
constexpr u32 kCandidates[] = {0x44F5E1, 0x44F0D3, 0x44A0B5, 0x4400A7};
constexpr tov_host_fn kAdapters[] = {
    &recomp_cdecl<b_add, kCandidates[0]>, &recomp_cdecl<b_add, kCandidates[1]>,
    &recomp_cdecl<b_add, kCandidates[2]>, &recomp_cdecl<b_add, kCandidates[3]>};

u32 b_shim(u32 a, u32 b) { return a ^ b; }

const tov_hle_export bench_shims[] = {
    HLE_EXPORT("bench.Xor", 8, b_shim),
    HLE_TABLE_END,
};

// A table the size of the game's, so the lookup works on its real number of entries.
void b_filler() {}

struct transfer_targets {
  u32 routine;  // b_add
  u32 shim;     // bench.Xor
};

const transfer_targets& setup() {
  static const transfer_targets targets = [] {
    hle_mem_init();
    recomp_host_init();
    win32hle_register(bench_shims);
    std::set<u32> taken;
    for (u32 i = 0; i < recomp_dispatch_count(); ++i) taken.insert(recomp_dispatch_table()[i].va);
    u32 routine = 0;
    for (u32 i = 0; i < 4 && routine == 0; ++i) {
      if (taken.count(kCandidates[i])) continue;
      routine = kCandidates[i];
      new recomp_registrar(routine, kAdapters[i], "b_add");
      taken.insert(routine);
    }
    if (routine == 0) hle_fatal("every benchmark address holds a game routine");
    for (u32 va = 0x401001; taken.size() < 1988; va += 0x28)
      if (taken.insert(va).second) new recomp_registrar(va, &b_filler, "b_filler");
    return transfer_targets{routine, hle_resolve("bench.Xor")};
  }();
  return targets;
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

// The plain call by guest address: the same addresses as the dispatch table in a hash map of
// host functions, looked up on every call.
void BM_AddressMapCall(benchmark::State& state) {
  using host_add = u32 (*)(u32, u32);
  std::unordered_map<u32, host_add> functions;
  for (u32 i = 0; i < recomp_dispatch_count(); ++i) functions.emplace(recomp_dispatch_table()[i].va, nullptr);
  u32 target = setup().routine;
  functions[target] = &direct_add;
  u32 x = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(target);
    x = functions.find(target)->second(x, 1);
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_AddressMapCall);

void BM_IndirectCallRecompiled(benchmark::State& state) {
  const u32 target = setup().routine;
  mach_enter();
  u32 x = 0;
  for (auto _ : state) {
    x = recomp_icall(target, {x, 1});
    benchmark::DoNotOptimize(x);
  }
  mach_leave();
}
BENCHMARK(BM_IndirectCallRecompiled);

void BM_ShimCallRoundTrip(benchmark::State& state) {
  const u32 shim = setup().shim;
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
  const u32 target = setup().routine;
  u32 x = 0;
  for (auto _ : state) {
    x = hle_call_guest(target, {x, 1});
    benchmark::DoNotOptimize(x);
  }
}
BENCHMARK(BM_CallGuestFromOutside);

void BM_CallGuestNested(benchmark::State& state) {
  const u32 target = setup().routine;
  mach_enter();
  u32 x = 0;
  for (auto _ : state) {
    x = hle_call_guest(target, {x, 1});
    benchmark::DoNotOptimize(x);
  }
  mach_leave();
}
BENCHMARK(BM_CallGuestNested);

}  // namespace
