// Host runtime primitives on POSIX: mutex cells, the machine lock, threads, clocks, sleeping.
#include "platform/runtime.h"

#include <pthread.h>
#include <sched.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <new>

#include "platform/diag_lines.h"
#include "platform/fatal.h"

namespace {

// The machine lock: 0 free, 1 held, 2 held and a thread may be asleep on it. Every host-to-guest
// call from outside the machine takes and releases it, so the free path is one compare-exchange
// and one exchange, without a mutex's bookkeeping; a waiter sleeps on the word itself.
std::atomic<u32> g_machine_word{0};

constexpr size_t kThreadStack = 0x800000;
constexpr u64 kMaxSleepPieceMs = 0xFFFFFFFEull;

pthread_mutex_t* cell_lock(tov_mutex_cell* cell) {
  std::atomic_ref<void*> word(*cell);
  void* cur = word.load(std::memory_order_acquire);
  if (cur) return static_cast<pthread_mutex_t*>(cur);
  auto* fresh = static_cast<pthread_mutex_t*>(std::malloc(sizeof(pthread_mutex_t)));
  if (!fresh || pthread_mutex_init(fresh, nullptr) != 0) tov_platform_fatal("cannot allocate host mutex");
  void* expected = nullptr;
  if (word.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    return fresh;
  // Another thread won the race: use its lock.
  pthread_mutex_destroy(fresh);
  std::free(fresh);
  return static_cast<pthread_mutex_t*>(expected);
}

struct wake_state {
  std::atomic<u64> count{0};
  std::atomic<int> waiters{0};
  std::mutex lock;
  std::condition_variable changed;
};

wake_state* wake_of(tov_wake_cell* cell) {
  std::atomic_ref<void*> word(*cell);
  void* cur = word.load(std::memory_order_acquire);
  if (cur) return static_cast<wake_state*>(cur);
  auto* fresh = new (std::nothrow) wake_state;
  if (!fresh) tov_platform_fatal("cannot allocate a host wake-up cell");
  void* expected = nullptr;
  if (word.compare_exchange_strong(expected, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
    return fresh;
  delete fresh;
  return static_cast<wake_state*>(expected);
}

struct start_record {
  void (*fn)(void*);
  void* arg;
};

void* thread_body(void* p) {
  auto* rec = static_cast<start_record*>(p);
  void (*fn)(void*) = rec->fn;
  void* arg = rec->arg;
  std::free(rec);
  fn(arg);
  return nullptr;
}

void sleep_ms(u64 ms) {
  timespec ts{static_cast<time_t>(ms / 1000), static_cast<long>((ms % 1000) * 1000000)};
  while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
  }
}

}  // namespace

void tov_mutex_lock(tov_mutex_cell* cell) { pthread_mutex_lock(cell_lock(cell)); }

u64 tov_wake_count(tov_wake_cell* cell) { return wake_of(cell)->count.load(std::memory_order_seq_cst); }

void tov_wake_all(tov_wake_cell* cell) {
  wake_state* w = wake_of(cell);
  w->count.fetch_add(1, std::memory_order_seq_cst);
  // A waiter counts itself before it reads the count, so one not yet counted here will see the
  // new count; the lock orders this notification after a counted waiter's test.
  if (w->waiters.load(std::memory_order_seq_cst) == 0) return;
  { std::lock_guard<std::mutex> hold(w->lock); }
  w->changed.notify_all();
}

void tov_wake_wait(tov_wake_cell* cell, u64 seen, u64 timeout_us) {
  wake_state* w = wake_of(cell);
  constexpr u64 kLongestWaitUs = 86400ull * 1000000;  // keeps the host clock arithmetic in range
  if (timeout_us > kLongestWaitUs) timeout_us = kLongestWaitUs;
  w->waiters.fetch_add(1, std::memory_order_seq_cst);
  {
    std::unique_lock<std::mutex> hold(w->lock);
    w->changed.wait_for(hold, std::chrono::microseconds(timeout_us),
                        [&] { return w->count.load(std::memory_order_seq_cst) != seen; });
  }
  w->waiters.fetch_sub(1, std::memory_order_seq_cst);
}

void tov_mutex_unlock(tov_mutex_cell* cell) { pthread_mutex_unlock(cell_lock(cell)); }

void tov_runtime_machine_lock() {
  if (tov_runtime_machine_try_lock()) return;
  // Marked as waited on before each sleep, so the holder's release wakes a sleeper.
  while (g_machine_word.exchange(2, std::memory_order_acquire) != 0)
    g_machine_word.wait(2, std::memory_order_relaxed);
}

bool tov_runtime_machine_try_lock() {
  u32 free = 0;
  return g_machine_word.compare_exchange_strong(free, 1, std::memory_order_acquire,
                                                std::memory_order_relaxed);
}

void tov_runtime_machine_unlock() {
  if (g_machine_word.exchange(0, std::memory_order_release) == 2) g_machine_word.notify_one();
}

int tov_runtime_spin_limit() { return 1000; }

int tov_runtime_start_thread(void (*fn)(void*), void* arg) {
  auto* rec = static_cast<start_record*>(std::malloc(sizeof(start_record)));
  if (!rec) {
    std::fputs("[tov] cannot allocate worker\n", stderr);
    return -1;
  }
  rec->fn = fn;
  rec->arg = arg;
  pthread_attr_t attr;
  pthread_attr_init(&attr);
  pthread_attr_setstacksize(&attr, kThreadStack);
  pthread_attr_setdetachstate(&attr, PTHREAD_CREATE_DETACHED);
  pthread_t th;
  const int rc = pthread_create(&th, &attr, thread_body, rec);
  pthread_attr_destroy(&attr);
  if (rc != 0) {
    std::fprintf(stderr, "[tov] cannot start worker: %s\n", std::strerror(rc));
    std::free(rec);
    return -1;
  }
  return 0;
}

void tov_runtime_exit_thread() { pthread_exit(nullptr); }

void tov_runtime_exit_process(int status) {
  // Ends at once like the Windows process exit, but keeps what was already written.
  tov_diag_end_repeats();
  std::fflush(nullptr);
  _exit(status);
}

int tov_runtime_process_id() { return static_cast<int>(getpid()); }

int tov_runtime_executable_path(char* buf, u64 size) {
  if (size == 0 || size > 0x100000000ull) return 0;
  char tmp[4096];
  const ssize_t n = readlink("/proc/self/exe", tmp, sizeof tmp);
  if (n <= 0 || static_cast<size_t>(n) >= sizeof tmp) return 0;
  if (static_cast<u64>(n) + 1 > size) return 0;
  for (ssize_t i = 0; i < n; ++i) buf[i] = tmp[i] == '\\' ? '/' : tmp[i];
  buf[n] = '\0';
  return 1;
}

void tov_runtime_realtime(u64* seconds, i32* nanoseconds) {
  timespec ts;
  if (clock_gettime(CLOCK_REALTIME, &ts) != 0) tov_platform_fatal("cannot read host wall clock");
  // Same resolution as the Windows system time: 100-ns units since 1601.
  const u64 units = (static_cast<u64>(ts.tv_sec) + 11644473600ull) * 10000000ull + ts.tv_nsec / 100;
  *seconds = units / 10000000ull - 11644473600ull;
  *nanoseconds = static_cast<i32>((units % 10000000ull) * 100);
}

void tov_runtime_calendar(i64 unix_seconds, int local, tov_calendar* out) {
  const time_t t = static_cast<time_t>(unix_seconds);
  struct tm tm {};
  const struct tm* r = local ? localtime_r(&t, &tm) : gmtime_r(&t, &tm);
  if (!r) tov_platform_fatal("calendar conversion failed for %lld", static_cast<long long>(unix_seconds));
  *out = {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, tm.tm_wday};
}

int tov_runtime_timezone_bias() {
  const time_t now = time(nullptr);
  struct tm lt;
  if (now == static_cast<time_t>(-1) || !localtime_r(&now, &lt))
    tov_platform_fatal("cannot determine host time zone");
  // tm_gmtoff already includes the daylight-saving offset when it is in effect.
  return static_cast<int>(lt.tm_gmtoff);
}

void tov_runtime_yield() { sched_yield(); }

void tov_call_once(u32* state, void (*init)()) {
  std::atomic_ref<u32> word(*state);
  u32 expected = 0;
  if (word.compare_exchange_strong(expected, 1, std::memory_order_acq_rel)) {
    init();
    word.exchange(2, std::memory_order_acq_rel);
    return;
  }
  while (word.load(std::memory_order_acquire) != 2) tov_runtime_yield();
}

u64 tov_runtime_time_us() {
  timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC, &ts) != 0) tov_platform_fatal("cannot read host monotonic clock");
  return static_cast<u64>(ts.tv_sec) * 1000000ull + static_cast<u64>(ts.tv_nsec) / 1000ull;
}

u64 tov_runtime_coarse_time_ms() {
  timespec ts;
  if (clock_gettime(CLOCK_MONOTONIC_COARSE, &ts) != 0) return tov_runtime_time_us() / 1000;
  return static_cast<u64>(ts.tv_sec) * 1000ull + static_cast<u64>(ts.tv_nsec) / 1000000ull;
}

void tov_runtime_sleep_us(u64 us) {
  u64 ms = us / 1000 + (us % 1000 != 0);
  if (ms == 0) {
    sched_yield();
    return;
  }
  while (ms > 0) {
    const u64 piece = ms > kMaxSleepPieceMs ? kMaxSleepPieceMs : ms;
    sleep_ms(piece);
    ms -= piece;
  }
}
