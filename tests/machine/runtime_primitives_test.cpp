// Host runtime primitives: mutex cells, threads, clocks, calendar and sleeping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "platform/runtime.h"

namespace {

TEST(RuntimePrimitives, RacingThreadsShareOneLockPerCell) {
  constexpr int kThreads = 8, kRounds = 20000;
  for (int round = 0; round < 20; ++round) {
    // A new empty cell for each round, so the race to create its lock is run 20 times and not just
    // once.
    tov_mutex_cell cell = nullptr;
    std::atomic<bool> go{false};
    long counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
      threads.emplace_back([&] {
        // The threads spin until all have been started, which makes their first lock calls
        // collide.
        while (!go) {
        }
        for (int i = 0; i < kRounds / 20; ++i) {
          tov_mutex_lock(&cell);
          // A plain long: only the cell's lock protects it, so two locks made for one cell could
          // lose increments. The expected total is 8 * 1000 = 8000.
          ++counter;
          tov_mutex_unlock(&cell);
        }
      });
    }
    go = true;
    for (auto& th : threads) th.join();
    ASSERT_NE(cell, nullptr);
    ASSERT_EQ(counter, kThreads * (kRounds / 20));
  }
}

// The machine lock is not recursive, and a thread asleep on it wakes when it is released.
TEST(RuntimePrimitives, TheMachineLockWakesAThreadAsleepOnIt) {
  ASSERT_TRUE(tov_runtime_machine_try_lock());
  // The attempt comes from the thread that already holds the lock, and it must fail instead of
  // counting up.
  EXPECT_FALSE(tov_runtime_machine_try_lock());
  std::atomic<bool> taken{false};
  std::thread waiter([&] {
    tov_runtime_machine_lock();
    taken = true;
    tov_runtime_machine_unlock();
  });
  // Gives the waiter time to fall asleep on the lock. If it is slow to start, the check below
  // still passes, so the pause cannot cause a false failure.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(taken);
  tov_runtime_machine_unlock();
  waiter.join();
  EXPECT_TRUE(taken);
  ASSERT_TRUE(tov_runtime_machine_try_lock());
  tov_runtime_machine_unlock();
}

TEST(RuntimePrimitives, UnlockOfAFreshCellCreatesItsLock) {
  tov_mutex_cell cell = nullptr;
  tov_mutex_unlock(&cell);
  EXPECT_NE(cell, nullptr);
  // Taking the lock here would hang if the unlock had left the new one held.
  tov_mutex_guard g(&cell);
}

TEST(RuntimePrimitives, StartedThreadsRunDetachedWithAnEightMegabyteStack) {
  struct shared {
    // The thread is detached and cannot be joined, so done is the only signal that it has finished
    // with this object, which lives on the test's stack.
    std::atomic<int> done{0};
    size_t used = 0;
  } s;
  auto body = [](void* p) {
    auto* s = static_cast<shared*>(p);
    // Touch 7 MB of stack: more than the default of some hosts, less than 8 MB.
    volatile char big[7 << 20];
    // Both ends are written, and volatile keeps the compiler from dropping the stores.
    big[0] = 1;
    big[sizeof big - 1] = 2;
    s->used = sizeof big;
    // Stored last: the atomic makes the plain write to used visible to the thread that sees done
    // set.
    s->done = 1;
  };
  ASSERT_EQ(tov_runtime_start_thread(body, &s), 0);
  while (!s.done) tov_runtime_sleep_us(1000);
  EXPECT_EQ(s.used, size_t{7} << 20);

  std::atomic<int> exited{0};
  ASSERT_EQ(tov_runtime_start_thread(
                [](void* p) {
                  // The flag goes up before the exit call, since nothing placed after that call
                  // can be counted on to run.
                  static_cast<std::atomic<int>*>(p)->store(1);
                  tov_runtime_exit_thread();
                },
                &exited),
            0);
  while (!exited) tov_runtime_sleep_us(1000);
}

TEST(RuntimePrimitives, ExecutablePath) {
  char buf[4096];
  ASSERT_EQ(tov_runtime_executable_path(buf, sizeof buf), 1);
  char real[4096];
  // readlink does not terminate its result, so one byte is held back for the zero added below.
  const ssize_t n = readlink("/proc/self/exe", real, sizeof real - 1);
  ASSERT_GT(n, 0);
  real[n] = 0;
  EXPECT_STREQ(buf, real);
  const u64 len = std::strlen(buf);
  EXPECT_EQ(tov_runtime_executable_path(buf, len), 0);  // no room for the terminator
  EXPECT_EQ(tov_runtime_executable_path(buf, len + 1), 1);
  EXPECT_EQ(tov_runtime_executable_path(buf, 0), 0);
  // The low 32 bits of this size are 1, but it is refused for being larger than 32 bits can hold.
  EXPECT_EQ(tov_runtime_executable_path(buf, 0x100000001ull), 0);
  EXPECT_EQ(tov_runtime_process_id(), static_cast<int>(getpid()));
}

TEST(RuntimePrimitives, WallClockAndCalendar) {
  u64 s = 0;
  // Starts out of range, so a call that left it alone would fail the checks below.
  i32 ns = -1;
  using std::chrono::system_clock;
  const i64 before =
      std::chrono::duration_cast<std::chrono::nanoseconds>(system_clock::now().time_since_epoch()).count();
  tov_runtime_realtime(&s, &ns);
  const i64 after =
      std::chrono::duration_cast<std::chrono::nanoseconds>(system_clock::now().time_since_epoch()).count();
  const i64 got = static_cast<i64>(s) * 1000000000 + ns;
  // The reading is cut to 100 ns and may fall just under the first sample: a time ending in 257
  // can come back ending in 200.
  EXPECT_GE(got, before - before % 100);
  EXPECT_LE(got, after);
  EXPECT_GE(ns, 0);
  EXPECT_LT(ns, 1000000000);
  EXPECT_EQ(ns % 100, 0);  // 100-ns resolution, as the Windows system time

  tov_calendar t;
  tov_runtime_calendar(951782400, 0, &t);  // 2000-02-29 00:00:00 UTC, a Tuesday
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 29);
  // Days count from Sunday as 0.
  EXPECT_EQ(t.day_of_week, 2);
  EXPECT_EQ(t.hour + t.minute + t.second, 0);
  tov_runtime_calendar(-1, 0, &t);  // a real second before 1970, not an error
  EXPECT_EQ(t.year, 1969);
  EXPECT_EQ(t.second, 59);

  // The local fields of a time are the UTC fields of that time moved by the bias.
  const i64 now = static_cast<i64>(time(nullptr));
  tov_calendar local, shifted;
  tov_runtime_calendar(now, 1, &local);
  // The bias is in seconds and is added to UTC; a zone one hour ahead needs 3600. Both conversions
  // use the same now, so the clock cannot tick between them.
  tov_runtime_calendar(now + tov_runtime_timezone_bias(), 0, &shifted);
  EXPECT_EQ(std::tie(local.year, local.month, local.day, local.hour, local.minute, local.second),
            std::tie(shifted.year, shifted.month, shifted.day, shifted.hour, shifted.minute, shifted.second));
}

TEST(RuntimePrimitives, CalendarFailureIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  tov_calendar t;
  // This many seconds is about 292 billion years, more than the int year of struct tm can hold.
  EXPECT_DEATH(tov_runtime_calendar(INT64_MAX, 0, &t),
               "\\[win32hle\\] FATAL: calendar conversion failed for 9223372036854775807");
}

TEST(RuntimePrimitives, SleepRoundsUpToWholeMilliseconds) {
  struct Case {
    u64 us, at_least_us;
  };
  // Only lower bounds are checked, because a sleep may overrun on a busy host. 1001 us must last
  // at least 2000, not 1001.
  for (const Case c : {Case{0, 0}, Case{1, 1000}, Case{1000, 1000}, Case{1001, 2000}}) {
    const u64 t0 = tov_runtime_time_us();
    tov_runtime_sleep_us(c.us);
    const u64 t1 = tov_runtime_time_us();
    EXPECT_GE(t1 - t0, c.at_least_us) << c.us;
  }
  u64 last = tov_runtime_time_us();
  for (int i = 0; i < 1000; ++i) {
    tov_runtime_yield();
    const u64 now = tov_runtime_time_us();
    // Equal readings are allowed, as two calls can fall in the same microsecond.
    ASSERT_GE(now, last);
    last = now;
  }
  EXPECT_EQ(tov_runtime_spin_limit(), 1000);
}

TEST(RuntimePrimitives, ExitProcessEndsWithTheStatusAndKeepsOutput) {
  // The exit happens in a child process, whose status and stderr text are then compared, so the
  // test run itself goes on.
  EXPECT_EXIT(
      {
        std::fputs("last words", stderr);
        tov_runtime_exit_process(42);
      },
      testing::ExitedWithCode(42), "last words");
}

}  // namespace
