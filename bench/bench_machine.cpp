// Machine entry costs and the hand-over of the machine between two host threads.
#include <benchmark/benchmark.h>

#include <thread>

#include "runtime/machine.h"
#include "runtime/memory.h"

namespace {

void BM_MachineEnterLeave(benchmark::State& state) {
  for (auto _ : state) {
    mach_enter();
    mach_leave();
  }
}
BENCHMARK(BM_MachineEnterLeave);

void BM_MachineNestedEnterLeave(benchmark::State& state) {
  mach_enter();
  for (auto _ : state) {
    mach_enter();
    mach_leave();
  }
  mach_leave();
}
BENCHMARK(BM_MachineNestedEnterLeave);

// The path taken at every import call and loop back-edge check when nobody waits.
void BM_MachineYieldWithoutWaiters(benchmark::State& state) {
  mach_enter();
  for (auto _ : state) hle_yield();
  mach_leave();
}
BENCHMARK(BM_MachineYieldWithoutWaiters);

void BM_MachineBlockBeginEnd(benchmark::State& state) {
  mach_enter();
  for (auto _ : state) {
    hle_block_begin();
    hle_block_end();
  }
  mach_leave();
}
BENCHMARK(BM_MachineBlockBeginEnd);

// Two threads inside the machine pass a token word back and forth; each pass needs the other
// thread to take the machine, so one iteration is two hand-overs.
void BM_MachineHandOver(benchmark::State& state) {
  mach_enter();
  const u32 token = hle_alloc_guest(8);
  mach_leave();
  std::thread partner([&] {
    mach_enter();
    for (;;) {
      while (rd32(token) != 1 && rd32(token + 4) == 0) hle_yield();
      if (rd32(token + 4)) break;
      wr32(token, 0);
    }
    mach_leave();
  });
  mach_enter();
  for (auto _ : state) {
    wr32(token, 1);
    while (rd32(token) != 0) hle_yield();
  }
  wr32(token + 4, 1);
  mach_leave();
  partner.join();
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_MachineHandOver)->UseRealTime();

}  // namespace
