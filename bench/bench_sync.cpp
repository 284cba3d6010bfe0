// Critical sections, the Interlocked functions and handle allocation beside the host
// primitives doing the same work plainly.
#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "runtime/handles.h"
#include "runtime/kernel32_sync.h"
#include "runtime/machine.h"
#include "runtime/memory.h"

namespace {

// Each guest-side primitive is followed by a host counterpart with the same loop shape, and set-up
// and clean-up stay outside the timed loops. Every loop runs on a single thread, so the figures
// are uncontended costs. Guest objects are passed as u32 addresses from hle_alloc_guest, and only
// the critical-section case holds the machine while it runs.
void BM_EnterLeaveCriticalSection(benchmark::State& state) {
  mach_enter();
  const u32 cs = hle_alloc_guest(24);
  k_InitializeCriticalSection(cs);
  for (auto _ : state) {
    k_EnterCriticalSection(cs);
    k_LeaveCriticalSection(cs);
  }
  k_DeleteCriticalSection(cs);
  mach_leave();
}
BENCHMARK(BM_EnterLeaveCriticalSection);

void BM_MutexLockUnlock(benchmark::State& state) {
  std::mutex m;
  for (auto _ : state) {
    m.lock();
    m.unlock();
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_MutexLockUnlock);

void BM_InterlockedIncrement(benchmark::State& state) {
  const u32 word = hle_alloc_guest(4);
  for (auto _ : state) benchmark::DoNotOptimize(k_InterlockedIncrement(word));
}
BENCHMARK(BM_InterlockedIncrement);

void BM_AtomicIncrement(benchmark::State& state) {
  std::atomic<i32> word{0};
  // fetch_add returns the old value; adding 1 gives the new one, as InterlockedIncrement does.
  for (auto _ : state) benchmark::DoNotOptimize(word.fetch_add(1) + 1);
}
BENCHMARK(BM_AtomicIncrement);

void BM_InterlockedCompareExchange(benchmark::State& state) {
  const u32 word = hle_alloc_guest(4);
  i32 v = 0;
  for (auto _ : state) {
    // The call returns the old value, so adding 1 gives the next comparand. The word must start at
    // 0 like v: the first pass swaps 0 for 1 and sets v to 1. From another start every compare
    // would fail.
    v = k_InterlockedCompareExchange(word, v + 1, v) + 1;
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_InterlockedCompareExchange);

void BM_AtomicCompareExchange(benchmark::State& state) {
  std::atomic<i32> word{0};
  i32 v = 0;
  for (auto _ : state) {
    i32 expected = v;
    word.compare_exchange_strong(expected, v + 1);
    // A successful exchange leaves expected at the old value, so this is what the word now holds.
    v = expected + 1;
    benchmark::DoNotOptimize(v);
  }
}
BENCHMARK(BM_AtomicCompareExchange);

// One handle made and closed while 4,000 others stay open.
constexpr int kLive = 4000;

void BM_HandleAllocClose(benchmark::State& state) {
  static int object;
  std::vector<u32> live;
  for (int i = 0; i < kLive; ++i) live.push_back(hle_handle_alloc(TOV_HANDLE_EVENT, &object));
  for (auto _ : state) {
    const u32 h = hle_handle_alloc(TOV_HANDLE_EVENT, &object);
    benchmark::DoNotOptimize(h);
    hle_handle_close(h);
  }
  // The benchmark function may be run several times, so handles left open would add to the next
  // run's live count.
  for (u32 h : live) hle_handle_close(h);
}
BENCHMARK(BM_HandleAllocClose);

// The same with a stack of free slots.
void BM_HandleAllocClose_FreeList(benchmark::State& state) {
  struct slot {
    int kind;
    void* obj;
  };
  static int object;
  std::vector<slot> slots(4096, slot{0, nullptr});
  std::vector<u32> free_slots;
  // Slots 4001 to 4095 are free and 1 to 4000 live; slot 0 is in neither group. Pushing downwards
  // leaves 4001 on top, and each pass takes and returns that same slot.
  for (u32 i = 4095; i > kLive; --i) free_slots.push_back(i);
  for (int i = 1; i <= kLive; ++i) slots[i] = {3, &object};
  for (auto _ : state) {
    const u32 i = free_slots.back();
    free_slots.pop_back();
    slots[i] = {3, &object};
    // The handle value is computed from the slot: 4001 gives 256 + 16004 = 16260.
    benchmark::DoNotOptimize(256 + 4 * i);
    slots[i] = {0, nullptr};
    free_slots.push_back(i);
  }
}
BENCHMARK(BM_HandleAllocClose_FreeList);

}  // namespace
