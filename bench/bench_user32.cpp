// The window manager's message hand-offs beside a plain host queue doing the same work: a post
// and its retrieval on one thread, and a send answered by another thread.
#include <benchmark/benchmark.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "app/startup.h"
#include "hle/user32/user32.h"
#include "hle/user32/user32_api.h"
#include "hle/user32/user32_internal.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

constexpr u32 kBenchProc = 0x00432000;
u32 bench_proc(u32 /*hwnd*/, u32 /*message*/, u32 wParam, u32 /*lParam*/) { return wParam + 1; }
RECOMP_STDCALL(kBenchProc, bench_proc);

// A fresh machine with the tables and one window of the benchmark's class.
u32 setup_window() {
  hle_mem_init();
  tov_reset_all();
  recomp_host_init();
  mach_enter();
  WNDCLASSA wc{};
  wc.lpfnWndProc = kBenchProc;
  const u32 name = hle_alloc_guest(8);
  guest_copy_in(name, "Bench", 6);
  wc.lpszClassName = name;
  const u32 at = hle_alloc_guest(sizeof wc);
  guest_write(at, wc);
  u_RegisterClassA(at);
  const u32 h = u_CreateWindowExA(0, name, 0, 0, 0, 0, 10, 10, 0, 0, 0, 0);
  mach_leave();
  return h;
}

void BM_PostGetMessage(benchmark::State& state) {
  const u32 h = setup_window();
  mach_enter();
  const u32 m = hle_alloc_guest(sizeof(MSG));
  u32 i = 0;
  for (auto _ : state) {
    u_PostMessageA(h, 0x400, i++, 0);
    benchmark::DoNotOptimize(u_GetMessageA(m, 0, 0, 0));
  }
  mach_leave();
}
BENCHMARK(BM_PostGetMessage);

// Baseline: the same hand-off through a mutex-guarded deque.
void BM_PlainQueuePushPop(benchmark::State& state) {
  std::mutex mu;
  std::deque<MSG> q;
  u32 i = 0;
  for (auto _ : state) {
    {
      std::lock_guard<std::mutex> g(mu);
      q.push_back(MSG{1, 0x400, i++, 0, 0, {}});
    }
    std::lock_guard<std::mutex> g(mu);
    benchmark::DoNotOptimize(q.front());
    q.pop_front();
  }
}
BENCHMARK(BM_PlainQueuePushPop);

void idle_pump() {}

// A host thread sends to a window of the benchmark thread, which answers from its retrievals.
void BM_CrossThreadSend(benchmark::State& state) {
  const u32 h = setup_window();
  std::atomic<bool> stop{false};
  mach_enter();
  hle_set_pump_hook(&idle_pump);
  std::atomic<u64> answered{0};
  std::thread sender([&] {
    u32 i = 0;
    while (!stop.load()) {
      if (hle_send(h, 0x400, i++, 0) != 0) ++answered;
    }
    hle_post_message(h, 0x401, 0, 0);  // wakes the last retrieval
  });
  const u32 m = hle_alloc_guest(sizeof(MSG));
  for (auto _ : state) {
    // Retrieve (which delivers pending sends) until the next send has been answered.
    const u64 before = answered.load();
    while (answered.load() == before) {
      u_PeekMessageA(m, 0, 0, 0, 1);
      hle_block_begin();
      hle_block_end();
    }
  }
  stop = true;
  u_GetMessageA(m, 0, 0x401, 0x401);  // keeps delivering until the sender has finished
  mach_leave();
  sender.join();
}
BENCHMARK(BM_CrossThreadSend)->UseRealTime();

// Baseline: the same request and answer between two threads with a mutex and condition variables.
void BM_PlainCrossThreadCall(benchmark::State& state) {
  std::mutex mu;
  std::condition_variable cv;
  bool pending = false, done = false, stop = false;
  u32 arg = 0, result = 0;
  std::thread server([&] {
    std::unique_lock<std::mutex> lk(mu);
    for (;;) {
      cv.wait(lk, [&] { return pending || stop; });
      if (stop) return;
      result = arg + 1;
      pending = false;
      done = true;
      cv.notify_all();
    }
  });
  u32 i = 0;
  for (auto _ : state) {
    std::unique_lock<std::mutex> lk(mu);
    arg = i++;
    pending = true;
    done = false;
    cv.notify_all();
    cv.wait(lk, [&] { return done; });
    benchmark::DoNotOptimize(result);
  }
  {
    std::lock_guard<std::mutex> g(mu);
    stop = true;
  }
  cv.notify_all();
  server.join();
}
BENCHMARK(BM_PlainCrossThreadCall)->UseRealTime();

}  // namespace
