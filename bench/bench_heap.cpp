// Guest heap allocation and freeing, and the scratch arena's mark / bump / release pattern.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "runtime/memory.h"

namespace {

void BM_HeapAllocFree(benchmark::State& state) {
  const u32 len = static_cast<u32>(state.range(0));
  for (auto _ : state) {
    void* p = hle_heap_alloc(len, 0);
    benchmark::DoNotOptimize(p);
    hle_heap_free(p);
  }
}
// Small, middle and largest class sizes, and the own-region path above 32 KB.
BENCHMARK(BM_HeapAllocFree)->Arg(16)->Arg(256)->Arg(4096)->Arg(32752)->Arg(40000);

void BM_HeapZeroedAlloc(benchmark::State& state) {
  const u32 len = static_cast<u32>(state.range(0));
  for (auto _ : state) {
    void* p = hle_heap_alloc(len, 1);
    benchmark::DoNotOptimize(p);
    hle_heap_free(p);
  }
  state.SetBytesProcessed(state.iterations() * len);
}
BENCHMARK(BM_HeapZeroedAlloc)->Arg(64)->Arg(4096);

// Many live blocks of mixed sizes, freed in a different order than allocated.
void BM_HeapMixedBatch(benchmark::State& state) {
  std::vector<void*> live(1024);
  for (auto _ : state) {
    for (size_t i = 0; i < live.size(); ++i)
      live[i] = hle_heap_alloc(static_cast<u32>(16 + (i * 37) % 2000), 0);
    for (size_t i = 0; i < live.size(); i += 2) hle_heap_free(live[i]);
    for (size_t i = 1; i < live.size(); i += 2) hle_heap_free(live[i]);
  }
  state.SetItemsProcessed(state.iterations() * live.size());
}
BENCHMARK(BM_HeapMixedBatch);

void BM_HeapContended(benchmark::State& state) {
  for (auto _ : state) {
    void* p = hle_heap_alloc(96, 0);
    benchmark::DoNotOptimize(p);
    hle_heap_free(p);
  }
}
BENCHMARK(BM_HeapContended)->Threads(4)->UseRealTime();

void BM_ScratchMarkRelease(benchmark::State& state) {
  const char name[] = "AVI\\TOV000.AVI";
  for (auto _ : state) {
    const u32 mark = hle_scratch_mark();
    benchmark::DoNotOptimize(hle_scratch(48));
    benchmark::DoNotOptimize(hle_scratch_copy(name, sizeof name));
    hle_scratch_release(mark);
  }
}
BENCHMARK(BM_ScratchMarkRelease);

}  // namespace
