// Events, mutexes, semaphores, critical sections, interlocked operations and the waits.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <vector>

#include "platform/runtime.h"
#include "runtime/handles.h"
#include "runtime/hle.h"
#include "runtime/kernel32_sync.h"
#include "runtime/kernel32_thread.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "support/guest.h"

namespace {

constexpr u32 kTakeMutex = 0x00402000;
constexpr u32 kSetEventLater = 0x00402010;
constexpr u32 kCountInSection = 0x00402020;
constexpr u32 kHoldMutexAndEnd = 0x00402030;
constexpr u32 kTryOtherThread = 0x00402040;

constexpr int kRounds = 50;

u32 g_mutex = 0, g_event = 0, g_section = 0, g_counter = 0;
std::atomic<int> g_stage{0};
u32 g_try_result = 0, g_wait_result = 0, g_release_result = 0, g_release_error = 0;

u32 guest_string(const char* s) {
  const u32 n = static_cast<u32>(std::strlen(s)) + 1;
  const u32 a = hle_alloc_guest(n);
  guest_copy_in(a, s, n);
  return a;
}

// Thread B of the mutex test: cannot take the mutex, cannot release it, then blocks on it.
u32 take_mutex(u32) {
  g_try_result = k_WaitForSingleObject(g_mutex, 0);
  g_release_result = k_ReleaseMutex(g_mutex);
  g_release_error = hle_get_last_error();
  g_stage = 1;
  g_wait_result = k_WaitForSingleObject(g_mutex, kInfinite);
  g_stage = 2;
  return 0;
}

// Signals the event only after the waiter has released the machine for a while.
u32 set_event_later(u32) {
  g_stage = 1;
  k_SetEvent(g_event);
  return 0;
}

// Read, give the machine away, write back: without the critical section updates are lost.
u32 count_in_section(u32) {
  for (int i = 0; i < kRounds; ++i) {
    k_EnterCriticalSection(g_section);
    const u32 v = rd32(g_counter);
    {
      hle_blocking released;
      tov_runtime_sleep_us(200);
    }
    wr32(g_counter, v + 1);
    k_LeaveCriticalSection(g_section);
  }
  return 0;
}

u32 hold_mutex_and_end(u32) { return k_WaitForSingleObject(g_mutex, 0); }

u32 try_other_thread(u32) {
  g_try_result = k_TryEnterCriticalSection(g_section);
  return 0;
}

RECOMP_STDCALL(kTakeMutex, take_mutex);
RECOMP_STDCALL(kSetEventLater, set_event_later);
RECOMP_STDCALL(kCountInSection, count_in_section);
RECOMP_STDCALL(kHoldMutexAndEnd, hold_mutex_and_end);
RECOMP_STDCALL(kTryOtherThread, try_other_thread);

class Sync : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    mach_enter();
    g_stage = 0;
  }
  void TearDown() override {
    mach_leave();
    GuestTest::TearDown();
  }
  u32 start(u32 routine) { return k_CreateThread(0, 0, routine, 0, 0, 0); }
  void join(u32 t) { ASSERT_EQ(k_WaitForSingleObject(t, 10000), kWaitObject0); }
  // Sleeps outside the machine so that guest threads run.
  void pause_ms(u32 ms) {
    hle_blocking released;
    tov_runtime_sleep_us(ms * 1000ull);
  }
  static tov_sync_object* obj(u32 h) { return static_cast<tov_sync_object*>(hle_handle_obj(h, 0)); }
  u32 wait_many(std::vector<u32> hs, bool all, u32 timeout) {
    const u32 a = hle_alloc_guest(static_cast<u32>(hs.size() * 4) + 4);
    if (!hs.empty()) guest_copy_in(a, hs.data(), hs.size() * 4);
    return k_WaitForMultipleObjects(static_cast<u32>(hs.size()), a, all ? 1 : 0, timeout);
  }
};

TEST_F(Sync, NamedEventsAndMutexes) {
  const u32 name = guest_string("tov.ready");
  hle_set_last_error(77);
  const u32 e = k_CreateEventA(0, 1, 0, name);
  ASSERT_NE(e, 0u);
  EXPECT_EQ(hle_get_last_error(), 0u);
  EXPECT_EQ(k_CreateEventA(0, 0, 1, name), e);
  EXPECT_EQ(hle_get_last_error(), 183u);
  EXPECT_EQ(k_OpenEventA(0, 0, name), e);
  // The lookup ignores the kind: a mutex of that name is the same object.
  EXPECT_EQ(k_CreateMutexA(0, 0, name), e);
  EXPECT_EQ(hle_get_last_error(), 183u);
  EXPECT_EQ(k_OpenMutexA(0, 0, name), e);
  // Names are case-sensitive.
  EXPECT_EQ(k_OpenEventA(0, 0, guest_string("TOV.READY")), 0u);
  EXPECT_EQ(hle_get_last_error(), 2u);

  // A closed object's name is free again: no stale handle is handed out.
  EXPECT_EQ(hle_handle_close(e), 1);
  const u32 file = hle_handle_alloc(TOV_HANDLE_FILE, nullptr);
  EXPECT_EQ(file, e);
  EXPECT_EQ(k_OpenEventA(0, 0, name), 0u);
  const u32 again = k_CreateEventA(0, 0, 0, name);
  EXPECT_NE(again, e);
  EXPECT_EQ(hle_get_last_error(), 0u);
  EXPECT_EQ(k_OpenEventA(0, 0, name), again);
}

TEST_F(Sync, ManualAndAutoResetEvents) {
  const u32 manual = k_CreateEventA(0, 1, 0, 0);
  const u32 autoe = k_CreateEventA(0, 0, 1, 0);
  EXPECT_EQ(k_WaitForSingleObject(manual, 0), kWaitTimeout);
  EXPECT_EQ(k_SetEvent(manual), 1u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(k_WaitForSingleObject(manual, 0), kWaitObject0);
  EXPECT_EQ(k_ResetEvent(manual), 1u);
  EXPECT_EQ(k_WaitForSingleObject(manual, 0), kWaitTimeout);

  // Created signalled; one wait takes it.
  EXPECT_EQ(k_WaitForSingleObjectEx(autoe, 0, 1), kWaitObject0);
  EXPECT_EQ(k_WaitForSingleObject(autoe, 0), kWaitTimeout);
  // A pulse releases nobody and leaves the event reset.
  EXPECT_EQ(k_SetEvent(autoe), 1u);
  EXPECT_EQ(k_PulseEvent(autoe), 1u);
  EXPECT_EQ(k_WaitForSingleObject(autoe, 0), kWaitTimeout);
  EXPECT_EQ(hle_set_event(autoe), obj(autoe));
  EXPECT_EQ(k_WaitForSingleObject(autoe, 0), kWaitObject0);

  // Wrong kinds fail without a last error.
  const u32 sem = k_CreateSemaphoreA(0, 1, 1, 0);
  hle_set_last_error(0);
  EXPECT_EQ(k_SetEvent(sem), 0u);
  EXPECT_EQ(k_ResetEvent(sem), 0u);
  EXPECT_EQ(k_PulseEvent(sem), 0u);
  EXPECT_EQ(hle_set_event(sem), nullptr);
  EXPECT_EQ(hle_get_last_error(), 0u);
}

TEST_F(Sync, SingleWaitTimeoutsAndInvalidHandles) {
  const u32 e = k_CreateEventA(0, 0, 0, 0);
  EXPECT_EQ(k_WaitForSingleObject(e, 0), kWaitTimeout);
  const u64 t0 = tov_runtime_time_us();
  EXPECT_EQ(k_WaitForSingleObject(e, 30), kWaitTimeout);
  // Whole milliseconds are counted, so the wait may end up to 1 ms early.
  EXPECT_GE(tov_runtime_time_us() - t0, 29000u);

  // The pseudo handles are valid and never ready.
  EXPECT_EQ(k_WaitForSingleObject(0xFFFFFFFF, 0), kWaitTimeout);
  EXPECT_EQ(k_WaitForSingleObject(0xFFFFFFFE, 0), kWaitTimeout);

  ASSERT_EQ(hle_handle_close(e), 1);
  for (u32 bad : {e, 0u, 0x1235u, hle_handle_alloc(TOV_HANDLE_FILE, nullptr)}) {
    hle_set_last_error(0);
    EXPECT_EQ(k_WaitForSingleObject(bad, kInfinite), kWaitFailed) << bad;
    EXPECT_EQ(hle_get_last_error(), 6u);
  }
}

TEST_F(Sync, WaitingReleasesTheMachine) {
  g_event = k_CreateEventA(0, 0, 0, 0);
  const u32 t = start(kSetEventLater);
  // The thread can only run while this wait has released the machine.
  EXPECT_EQ(k_WaitForSingleObject(g_event, 10000), kWaitObject0);
  EXPECT_EQ(g_stage.load(), 1);
  join(t);
}

TEST_F(Sync, MutexRecursionOwnershipAndAbandonment) {
  g_mutex = k_CreateMutexA(0, 1, 0);
  ASSERT_NE(g_mutex, 0u);
  const int me = hle_thread_id();
  EXPECT_EQ(obj(g_mutex)->a, me);
  EXPECT_EQ(k_WaitForSingleObject(g_mutex, 0), kWaitObject0);
  EXPECT_EQ(obj(g_mutex)->b, 2);

  const u32 t = start(kTakeMutex);
  while (g_stage.load() < 1) pause_ms(1);
  EXPECT_EQ(g_try_result, kWaitTimeout);
  EXPECT_EQ(g_release_result, 0u);
  EXPECT_EQ(g_release_error, 288u);

  EXPECT_EQ(k_ReleaseMutex(g_mutex), 1u);
  pause_ms(20);
  EXPECT_EQ(g_stage.load(), 1) << "taken while still owned once";
  EXPECT_EQ(k_ReleaseMutex(g_mutex), 1u);
  join(t);
  EXPECT_EQ(g_stage.load(), 2);
  EXPECT_EQ(g_wait_result, kWaitObject0);

  // The thread ended owning it: ownership is not released with the thread.
  EXPECT_EQ(k_WaitForSingleObject(g_mutex, 0), kWaitTimeout);
  hle_set_last_error(0);
  EXPECT_EQ(k_ReleaseMutex(g_mutex), 0u);
  EXPECT_EQ(hle_get_last_error(), 288u);

  const u32 m2 = k_CreateMutexA(0, 0, 0);
  g_mutex = m2;
  join(start(kHoldMutexAndEnd));
  EXPECT_EQ(k_WaitForSingleObject(m2, 0), kWaitTimeout);
  EXPECT_EQ(k_ReleaseMutex(k_CreateEventA(0, 0, 0, 0)), 0u);
  EXPECT_EQ(hle_get_last_error(), 288u);
}

TEST_F(Sync, SemaphoresCountUpToTheirMaximum) {
  const u32 s = k_CreateSemaphoreA(0, 1, 2, 0);
  const u32 prev = hle_alloc_guest(4);
  EXPECT_EQ(k_ReleaseSemaphore(s, 5, prev), 1u);
  EXPECT_EQ(rd32(prev), 1u);
  EXPECT_EQ(obj(s)->a, 2);
  EXPECT_EQ(k_WaitForSingleObject(s, 0), kWaitObject0);
  EXPECT_EQ(k_WaitForSingleObject(s, 0), kWaitObject0);
  EXPECT_EQ(k_WaitForSingleObject(s, 0), kWaitTimeout);
  EXPECT_EQ(k_ReleaseSemaphore(s, 1, 0), 1u);
  EXPECT_EQ(obj(s)->a, 1);
  // A huge release does not overflow past the maximum.
  EXPECT_EQ(k_ReleaseSemaphore(s, 0x7FFFFFFF, 0), 1u);
  EXPECT_EQ(obj(s)->a, 2);
  EXPECT_EQ(k_ReleaseSemaphore(k_CreateEventA(0, 0, 0, 0), 1, 0), 0u);
}

TEST_F(Sync, WaitForAnyAnswersTheFirstReadyIndex) {
  const u32 a = k_CreateEventA(0, 0, 0, 0);
  const u32 b = k_CreateEventA(0, 0, 1, 0);
  const u32 c = k_CreateSemaphoreA(0, 1, 1, 0);
  EXPECT_EQ(wait_many({a, b, c}, false, 0), 1u);
  // Only the answered object was taken.
  EXPECT_EQ(obj(c)->a, 1);
  EXPECT_EQ(wait_many({a, b, c}, false, 0), 2u);
  EXPECT_EQ(wait_many({a, b, c}, false, 0), kWaitTimeout);
  EXPECT_EQ(wait_many({}, false, 0), kWaitTimeout);

  hle_set_last_error(0);
  EXPECT_EQ(wait_many({a, 0x999, c}, false, 0), kWaitFailed);
  EXPECT_EQ(hle_get_last_error(), 6u);
  // An infinite wait for none of zero handles would never end.
  EXPECT_EQ(wait_many({}, false, kInfinite), kWaitFailed);
  EXPECT_EQ(hle_get_last_error(), 87u);
}

TEST_F(Sync, WaitForAllTakesNothingUntilEverythingIsReady) {
  const u32 e = k_CreateEventA(0, 0, 1, 0);
  const u32 s = k_CreateSemaphoreA(0, 0, 1, 0);
  const u32 m = k_CreateMutexA(0, 0, 0);
  EXPECT_EQ(wait_many({e, m, s}, true, 0), kWaitTimeout);
  // The failed pass consumed nothing.
  EXPECT_EQ(obj(e)->b, 1);
  EXPECT_EQ(obj(m)->a, 0);

  ASSERT_EQ(k_ReleaseSemaphore(s, 1, 0), 1u);
  EXPECT_EQ(wait_many({e, m, s}, true, 0), kWaitObject0);
  EXPECT_EQ(obj(e)->b, 0);
  EXPECT_EQ(obj(s)->a, 0);
  EXPECT_EQ(obj(m)->a, hle_thread_id());
  EXPECT_EQ(obj(m)->b, 1);

  // A handle listed twice needs to be ready twice.
  ASSERT_EQ(k_ReleaseSemaphore(s, 1, 0), 1u);
  const u32 s2 = k_CreateSemaphoreA(0, 1, 5, 0);
  EXPECT_EQ(wait_many({s, s}, true, 0), kWaitTimeout);
  EXPECT_EQ(obj(s)->a, 1);
  ASSERT_EQ(k_ReleaseSemaphore(s2, 1, 0), 1u);
  EXPECT_EQ(wait_many({s2, s2}, true, 0), kWaitObject0);
  EXPECT_EQ(obj(s2)->a, 0);

  // An invalid handle reached by the pass fails the wait and takes nothing; one behind a handle
  // that is not ready is never reached.
  hle_set_last_error(0);
  EXPECT_EQ(wait_many({s, 0x999, e}, true, 5000), kWaitFailed);
  EXPECT_EQ(obj(s)->a, 1);
  EXPECT_EQ(hle_get_last_error(), 0u);
  EXPECT_EQ(wait_many({s, e, 0x999}, true, 0), kWaitTimeout);
  EXPECT_EQ(wait_many({kCurrentProcess, 0x999}, true, 0), kWaitTimeout);
  EXPECT_EQ(obj(s)->a, 1);
  EXPECT_EQ(wait_many({}, true, kInfinite), kWaitObject0);
}

TEST_F(Sync, WaitForAllOnFinishedThreadsAndCountCut) {
  g_mutex = k_CreateMutexA(0, 0, 0);
  const u32 t = start(kHoldMutexAndEnd);
  const u32 e = k_CreateEventA(0, 1, 1, 0);
  EXPECT_EQ(wait_many({t, e}, true, 10000), kWaitObject0);
  // 65 handles are cut to 64: the invalid 65th is never looked at.
  std::vector<u32> many(64, e);
  many.push_back(0x999);
  EXPECT_EQ(wait_many(many, true, 0), kWaitObject0);
  EXPECT_EQ(wait_many(many, false, 0), 0u);
}

TEST_F(Sync, CriticalSectionRecursion) {
  const u32 cs = hle_alloc_guest(24);
  guest_fill(cs, 0xAA, 24);
  k_InitializeCriticalSection(cs);
  EXPECT_EQ(rd32(cs + 4), 0xFFFFFFFFu);
  for (u32 off : {0u, 8u, 12u, 16u, 20u}) EXPECT_EQ(rd32(cs + off), 0u) << off;

  const u32 me = static_cast<u32>(hle_thread_id());
  k_EnterCriticalSection(cs);
  k_EnterCriticalSection(cs);
  k_LeaveCriticalSection(cs);
  EXPECT_EQ(rd32(cs + 8), 1u);
  EXPECT_EQ(rd32(cs + 4), 0u);
  EXPECT_EQ(rd32(cs + 12), me);
  k_LeaveCriticalSection(cs);
  EXPECT_EQ(rd32(cs + 12), 0u);
  EXPECT_EQ(rd32(cs + 4), 0xFFFFFFFFu);
  // An unmatched leave changes nothing.
  k_LeaveCriticalSection(cs);
  EXPECT_EQ(rd32(cs + 4), 0xFFFFFFFFu);
  EXPECT_EQ(rd32(cs + 8), 0u);

  // Another thread cannot try-enter a section held here.
  EXPECT_EQ(k_TryEnterCriticalSection(cs), 1u);
  g_section = cs;
  join(start(kTryOtherThread));
  EXPECT_EQ(g_try_result, 0u);
  hle_leave_cs(cs);
  join(start(kTryOtherThread));
  EXPECT_EQ(g_try_result, 1u);
  EXPECT_NE(rd32(cs + 12), 0u);
  EXPECT_NE(rd32(cs + 12), me);
  k_DeleteCriticalSection(cs);
  k_InitializeCriticalSection(0);
}

TEST_F(Sync, TwoThreadsHandTheSectionBackAndForthWithoutLosingUpdates) {
  g_section = hle_alloc_guest(24);
  g_counter = hle_alloc_guest(4);
  k_InitializeCriticalSection(g_section);
  const u32 a = start(kCountInSection);
  const u32 b = start(kCountInSection);
  join(a);
  join(b);
  EXPECT_EQ(rd32(g_counter), 2u * kRounds);
  EXPECT_EQ(rd32(g_section + 12), 0u);
  EXPECT_EQ(rd32(g_section + 4), 0xFFFFFFFFu);
}

TEST_F(Sync, InterlockedOperations) {
  const u32 t = hle_alloc_guest(4);
  struct {
    u32 before;
    i32 (*op)(u32);
    i32 result;
    u32 after;
  } cases[] = {
      {5, [](u32 a) { return k_InterlockedIncrement(a); }, 6, 6},
      {0x7FFFFFFF, [](u32 a) { return k_InterlockedIncrement(a); }, static_cast<i32>(0x80000000u),
       0x80000000u},
      {0, [](u32 a) { return k_InterlockedDecrement(a); }, -1, 0xFFFFFFFFu},
      {5, [](u32 a) { return k_InterlockedExchange(a, 9); }, 5, 9},
      {5, [](u32 a) { return k_InterlockedExchangeAdd(a, -7); }, 5, 0xFFFFFFFEu},
      {5, [](u32 a) { return k_InterlockedCompareExchange(a, 9, 5); }, 5, 9},
      {5, [](u32 a) { return k_InterlockedCompareExchange(a, 9, 4); }, 5, 5},
  };
  for (const auto& c : cases) {
    wr32(t, c.before);
    EXPECT_EQ(c.op(t), c.result);
    EXPECT_EQ(rd32(t), c.after);
  }
}

}  // namespace
