// Host runtime primitives: the only place above which nothing calls POSIX threads or clocks.
#pragma once

#include "platform/types.h"

// A mutex cell: a zero-initialised pointer-sized word; the host lock is made on first use.
using tov_mutex_cell = void*;
void tov_mutex_lock(tov_mutex_cell* cell);
void tov_mutex_unlock(tov_mutex_cell* cell);

struct tov_mutex_guard {
  explicit tov_mutex_guard(tov_mutex_cell* c) : cell(c) { tov_mutex_lock(cell); }
  ~tov_mutex_guard() { tov_mutex_unlock(cell); }
  tov_mutex_guard(const tov_mutex_guard&) = delete;
  tov_mutex_guard& operator=(const tov_mutex_guard&) = delete;
  tov_mutex_cell* cell;
};

// A wake-up cell: a zero-initialised pointer-sized word (the host state is made on first use)
// that counts changes. A waiter reads the count, tests its condition and sleeps until the
// count moves past what it read or its time runs out; whoever changes the condition calls
// tov_wake_all after the change. No change between the read and the sleep is missed.
using tov_wake_cell = void*;
u64 tov_wake_count(tov_wake_cell* cell);
void tov_wake_all(tov_wake_cell* cell);
// Returns when the count differs from `seen` or after timeout_us.
void tov_wake_wait(tov_wake_cell* cell, u64 seen, u64 timeout_us);

// The machine lock and the hand-over's spin limit.
void tov_runtime_machine_lock();
// Takes the lock only when it is free at once; true when taken.
bool tov_runtime_machine_try_lock();
void tov_runtime_machine_unlock();
int tov_runtime_spin_limit();

int tov_runtime_start_thread(void (*fn)(void*), void* arg);
[[noreturn]] void tov_runtime_exit_thread();
[[noreturn]] void tov_runtime_exit_process(int status);
int tov_runtime_process_id();
int tov_runtime_executable_path(char* buf, u64 size);

void tov_runtime_realtime(u64* seconds, i32* nanoseconds);
// Calendar fields of a host time: the full year, month 1..12, day 1..31, day of week 0 = Sunday.
struct tov_calendar {
  i32 year, month, day, hour, minute, second, day_of_week;
};
void tov_runtime_calendar(i64 unix_seconds, int local, tov_calendar* out);
int tov_runtime_timezone_bias();

void tov_runtime_yield();
// Runs init exactly once; *state is 0 before, 1 while it runs, 2 after. Every caller
// returns only after init has finished. init must not call tov_call_once on the same word.
void tov_call_once(u32* state, void (*init)());
u64 tov_runtime_time_us();
// The same clock read cheaply, at the host's tick resolution (a few milliseconds).
u64 tov_runtime_coarse_time_ms();
void tov_runtime_sleep_us(u64 us);
