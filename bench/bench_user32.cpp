// The window manager's message hand-offs beside a plain host queue doing the same work: a post
// and its retrieval on one thread, a send answered by another thread, and posts that wake
// another thread's GetMessageA.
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
#include "runtime/kernel32_thread.h"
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

// A guest thread of its own: a host thread that has entered the machine once, with its id.
u32 enter_and_name() {
  mach_enter();
  return static_cast<u32>(hle_thread_id());
}

// The window's thread answers sends from inside GetMessageA; the benchmark thread sends.
void BM_CrossThreadSend(benchmark::State& state) {
  const u32 h = setup_window();
  std::atomic<bool> ready{false};
  std::thread receiver([&] {
    enter_and_name();
    user_window(h)->thread = static_cast<u32>(hle_thread_id());
    hle_set_pump_hook(&idle_pump);
    const u32 m = hle_alloc_guest(sizeof(MSG));
    ready = true;
    while (u_GetMessageA(m, 0, 0, 0) != 0) {
    }
    mach_leave();
  });
  while (!ready.load()) std::this_thread::yield();
  u32 i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(hle_send(h, 0x400, i++, 0));
  hle_post_message(0, 0x12, 0, 0);  // WM_QUIT ends the receiver's loop
  receiver.join();
}
BENCHMARK(BM_CrossThreadSend)->UseRealTime();

// A token posted back and forth between two threads, each waiting in GetMessageA: the wake-up
// latency of a post, beside the same ping-pong through a condition variable.
void BM_CrossThreadPostWake(benchmark::State& state) {
  setup_window();
  std::atomic<u32> partner_id{0};
  mach_enter();
  hle_set_pump_hook(&idle_pump);
  const u32 self = static_cast<u32>(hle_thread_id());
  mach_leave();
  std::thread partner([&] {
    const u32 id = enter_and_name();
    const u32 m = hle_alloc_guest(sizeof(MSG));
    partner_id = id;
    while (u_GetMessageA(m, 0, 0, 0) != 0) u_PostThreadMessageA(self, 0x400, 0, 0);
    mach_leave();
  });
  while (partner_id.load() == 0) std::this_thread::yield();
  mach_enter();
  const u32 m = hle_alloc_guest(sizeof(MSG));
  for (auto _ : state) {
    u_PostThreadMessageA(partner_id, 0x400, 0, 0);
    u_GetMessageA(m, 0, 0, 0);
  }
  mach_leave();
  hle_post_message(0, 0x12, 0, 0);
  partner.join();
  state.SetItemsProcessed(2 * state.iterations());
}
BENCHMARK(BM_CrossThreadPostWake)->UseRealTime();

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
