// Multimedia timers on a virtual clock: the test moves time one millisecond at a time and
// waits until every timer thread sleeps again before it looks at what fired.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "hle/winmm/winmm.h"
#include "runtime/kernel32_sync.h"
#include "runtime/recomp.h"
#include "runtime/startup.h"
#include "runtime/win32_records.h"
#include "support/guest.h"

namespace {

// Guards g_now and g_targets, which the test and the timer threads share. It is not recursive, so
// v_now, quiet and start_at must not be called while it is held.
std::mutex g_m;
std::condition_variable g_cv;
u32 g_now = 0;
std::multiset<u32> g_targets;  // wake-up times of the sleeping timer threads

u32 v_now() {
  std::lock_guard<std::mutex> l(g_m);
  return g_now;
}
void v_sleep(u64 us) {
  std::unique_lock<std::mutex> l(g_m);
  // Rounds up to whole milliseconds: 1 to 1000 us give 1, 1500 us give 2, and 0 gives 0.
  const u32 target = g_now + static_cast<u32>((us + 999) / 1000);
  auto it = g_targets.insert(target);
  // The signed difference keeps the order right across the 32-bit wrap: with now at 0xFFFFFFF0 and
  // a target of 1 it is -17, so the thread goes on sleeping.
  g_cv.wait(l, [&] { return static_cast<i32>(g_now - target) >= 0; });
  // Erasing by iterator removes this thread's entry alone, even when others wait for the same
  // time.
  g_targets.erase(it);
}
const hle_mm_clock kVirtual = {v_now, v_sleep};

// Every live timer thread sleeps until some time after now.
bool quiet() {
  std::lock_guard<std::mutex> l(g_m);
  // Fewer sleepers than live timers means that some thread is still running or has not reached its
  // sleep yet.
  if (g_targets.size() != hle_mmt_live()) return false;
  // A target that is already due belongs to a thread that has been released but has not yet
  // removed its entry.
  for (u32 t : g_targets)
    if (static_cast<i32>(t - g_now) <= 0) return false;
  return true;
}
void settle() {
  while (!quiet()) std::this_thread::yield();
}
// Moves the clock in steps and settles after each one, so timers due in one step have finished
// before the next. A step as large as ms makes a single jump, which wakes threads late.
void advance(u32 ms, u32 step = 1) {
  for (u32 done = 0; done < ms; done += step) {
    {
      // The lock ends with this block, because settle takes the same mutex through quiet.
      std::lock_guard<std::mutex> l(g_m);
      g_now += step;
    }
    g_cv.notify_all();
    settle();
  }
}

struct firing {
  u32 id, at, user;
};
// Written by the callbacks without a lock of its own; the tests read it after settle, when the
// timer threads are asleep.
std::vector<firing> g_fired;
u32 g_kill_self = 0;  // the callback kills its own timer when its id is this

u32 tick(u32 id, u32 /*msg*/, u32 user, u32, u32) {
  g_fired.push_back({id, v_now(), user});  // callbacks run one at a time inside the machine
  // Records the answer of the kill: 0 for success, 0xBAD for anything else.
  if (id == g_kill_self) g_kill_self = win32_call<"timeKillEvent">(id) == 0 ? 0 : 0xBAD;
  return 0;
}
// Makes tick callable at guest address 0x432000, which the tests pass as the callback.
RECOMP_STDCALL(0x432000, tick);

class Timers : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    recomp_host_init();
    start_at(0);
    hle_mm_set_clock(&kVirtual);
    g_fired.clear();
    g_kill_self = 0;
  }
  void TearDown() override {
    // Killing does not end a sleeping thread at once. The loop below moves time on until the
    // threads have woken and gone, so none runs into the next test.
    for (u32 id = 1; id < 100; ++id) m_timeKillEvent(id);
    while (hle_mmt_live() != 0) advance(1);
    GuestTest::TearDown();
  }
  static void start_at(u32 t) {
    std::lock_guard<std::mutex> l(g_m);
    g_now = t;
  }
  static std::vector<u32> times_of(u32 id) {
    std::vector<u32> t;
    for (const firing& f : g_fired)
      if (f.id == id) t.push_back(f.at);
    return t;
  }
};

constexpr u32 kPeriodic = 1;

TEST_F(Timers, PeriodicTimerFiresOnItsSchedule) {
  // The second start lies just before the 32-bit wrap of the millisecond count.
  for (const u32 start : {0u, 0xFFFFFFF0u}) {
    g_fired.clear();
    start_at(start);
    const u32 id = m_timeSetEvent(17, 1, 0x432000, 0xABC, kPeriodic);
    ASSERT_NE(id, 0u);
    // The new thread must be asleep before time moves, or its first target would be reckoned from
    // a later time.
    settle();
    advance(60);
    // The sums wrap like the clock: for the second start the firings fall at 1, 18 and 35. The
    // fourth would come after 68 ms, beyond the 60.
    EXPECT_EQ(times_of(id), (std::vector<u32>{start + 17, start + 34, start + 51})) << "start " << start;
    ASSERT_FALSE(g_fired.empty());
    EXPECT_EQ(g_fired[0].user, 0xABCu);
    EXPECT_EQ(m_timeKillEvent(id), 0u);
    EXPECT_EQ(m_timeKillEvent(id), kTIMERR_NOCANDO) << "a second kill";
    while (hle_mmt_live() != 0) advance(1);
  }
}

TEST_F(Timers, AfterAStallOfMoreThanASecondTheScheduleRestarts) {
  const u32 id = m_timeSetEvent(17, 1, 0x432000, 0, kPeriodic);
  settle();
  advance(17);
  advance(1500, 1500);  // one jump: the thread wakes 1,483 ms late
  advance(40);
  // The firing due at 34 comes at 1517, and the periods missed in between are dropped. Counting
  // restarts from there: 1534, then 1551.
  EXPECT_EQ(times_of(id), (std::vector<u32>{17, 1517, 1534, 1551}));
}

TEST_F(Timers, DelayZeroFiresEveryMillisecond) {
  const u32 id = m_timeSetEvent(0, 0, 0x432000, 0, kPeriodic);
  settle();
  advance(4);
  // Five firings in 4 ms, as the first comes at time 0, before the clock moves.
  EXPECT_EQ(times_of(id), (std::vector<u32>{0, 1, 2, 3, 4}));
}

TEST_F(Timers, OneShotFiresOnceAndFreesItsSlot) {
  const u32 id = m_timeSetEvent(5, 0, 0x432000, 0, 0);
  settle();
  advance(30);
  EXPECT_EQ(times_of(id), (std::vector<u32>{5}));
  // The slot is free without a kill, so a later kill finds no such timer.
  EXPECT_EQ(hle_mmt_live(), 0u);
  EXPECT_EQ(m_timeKillEvent(id), kTIMERR_NOCANDO);
}

TEST_F(Timers, TheTableHoldsThirtyTwoTimers) {
  std::vector<u32> ids;
  for (u32 i = 0; i < kMmTimerSlots; ++i) ids.push_back(m_timeSetEvent(1000, 0, 0x432000, 0, kPeriodic));
  for (u32 i = 0; i < ids.size(); ++i) EXPECT_EQ(ids[i], i + 1) << "ids grow from 1";
  EXPECT_EQ(m_timeSetEvent(1000, 0, 0x432000, 0, kPeriodic), 0u) << "the 33rd timer";
  EXPECT_EQ(m_timeKillEvent(5), 0u);
  settle();
  advance(1000, 1000);  // the killed thread wakes, sees the kill and frees its slot
  EXPECT_EQ(m_timeSetEvent(1000, 0, 0x432000, 0, kPeriodic), 33u) << "ids are never reused";
}

TEST_F(Timers, KillFromInsideItsOwnCallback) {
  const u32 id = m_timeSetEvent(10, 0, 0x432000, 0, kPeriodic);
  // Setting this after the start is early enough: the timer is due at 10, and time stands still
  // until advance.
  g_kill_self = id;
  settle();
  advance(50);
  EXPECT_EQ(times_of(id), (std::vector<u32>{10}));
  EXPECT_EQ(g_kill_self, 0u) << "timeKillEvent answered 0 without waiting for itself";
  EXPECT_EQ(hle_mmt_live(), 0u);
}

TEST_F(Timers, EventTimersSignalTheirEvent) {
  mach_enter();
  const u32 event = k_CreateEventA(0, 0, 0, 0);
  mach_leave();
  // With flag 0x10 the third argument is an event handle instead of a callback address.
  const u32 id = m_timeSetEvent(3, 0, event, 0, 0x10);
  settle();
  advance(3);
  mach_enter();
  // A timeout of 0 does not wait, so this succeeds only if the timer has already signalled the
  // event.
  EXPECT_EQ(k_WaitForSingleObject(event, 0), kWaitObject0);
  mach_leave();
  EXPECT_TRUE(times_of(id).empty()) << "no callback for an event timer";
}

TEST_F(Timers, TimeFunctions) {
  const u32 caps = hle_alloc_guest(8);
  wr32(caps, 0x77);
  // The size is below the eight bytes of the record. The call still answers 0, so the caller
  // cannot tell from the result that nothing was written.
  EXPECT_EQ(m_timeGetDevCaps(caps, 4), 0u);
  EXPECT_EQ(rd32(caps), 0x77u) << "too small: untouched";
  EXPECT_EQ(m_timeGetDevCaps(caps, 8), 0u);
  EXPECT_EQ(guest_rec<TIMECAPS>(caps)->wPeriodMin, 1u);
  EXPECT_EQ(guest_rec<TIMECAPS>(caps)->wPeriodMax, 1000000u);
  const u32 a = m_timeGetTime();
  EXPECT_LE(static_cast<i32>(m_timeGetTime() - a), 1000);
}

}  // namespace
