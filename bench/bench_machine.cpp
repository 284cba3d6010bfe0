// Machine entry costs and the hand-over of the machine between two host threads.
#include <benchmark/benchmark.h>

#include <condition_variable>
#include <mutex>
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

// The same token passed back and forth with a mutex and a condition variable.
void BM_CondVarPingPong(benchmark::State& state) {
  std::mutex m;
  std::condition_variable cv;
  int token = 0;
  bool done = false;
  std::thread partner([&] {
    std::unique_lock<std::mutex> l(m);
    for (;;) {
      cv.wait(l, [&] { return token == 1 || done; });
      if (done) break;
      token = 0;
      cv.notify_all();
    }
  });
  {
    std::unique_lock<std::mutex> l(m);
    for (auto _ : state) {
      token = 1;
      cv.notify_all();
      cv.wait(l, [&] { return token == 0; });
    }
    done = true;
    cv.notify_all();
  }
  partner.join();
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_CondVarPingPong)->UseRealTime();

}  // namespace
