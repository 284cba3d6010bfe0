// Events, mutexes and semaphores as kernel handles, critical sections in guest memory, the
// interlocked operations and the waits. Guest threads run one at a time under the machine lock,
// so the objects need no locks of their own; a wait polls with the machine released.
#pragma once

#include "runtime/types.h"

inline constexpr u32 kWaitObject0 = 0;
inline constexpr u32 kWaitTimeout = 258;
inline constexpr u32 kWaitFailed = 0xFFFFFFFFu;
inline constexpr u32 kInfinite = 0xFFFFFFFFu;
inline constexpr int kWaitMaxObjects = 64;

// Host record behind event (kind 3), mutex (4) and semaphore (6) handles.
//   event:     a = manual-reset flag, b = signalled flag
//   mutex:     a = owner's guest thread id (0 = free), b = recursion count
//   semaphore: a = current count, b = maximum count
struct tov_sync_object {
  i32 a;
  i32 b;
};

// Waits on `count` handles (inside the machine); index (any), 0 (all), 258 or 0xFFFFFFFF.
u32 hle_wait(int count, const u32* handles, int wait_all, u32 timeout_ms);
// Signals an event handle; null when it is not an event. Inside the machine.
tov_sync_object* hle_set_event(u32 handle);
// The process's wake-up of waits: changes that a message or object wait looks for (a post, a
// send or its reply, a signalled object, a thread's end) call hle_wake_all after the change; a
// waiter reads hle_wake_seen before it tests, and hle_wake_wait releases the machine and sleeps
// until a wake-up after that reading or timeout_us.
u64 hle_wake_seen();
void hle_wake_all();
void hle_wake_wait(u64 seen, u64 timeout_us);
// For a change this thread made under the machine and has not woken anyone for yet: releases
// the machine first, then wakes the others (who so find the machine free) and waits as
// hle_wake_wait does for any other wake-up after `seen`.
void hle_wake_all_and_wait(u64 seen, u64 timeout_us);
void hle_enter_cs(u32 section);
void hle_leave_cs(u32 section);

u32 k_CreateEventA(u32 attributes, u32 manual_reset, u32 initial_state, u32 name);
u32 k_OpenEventA(u32 access, u32 inherit, u32 name);
u32 k_SetEvent(u32 event);
u32 k_ResetEvent(u32 event);
u32 k_PulseEvent(u32 event);
u32 k_CreateMutexA(u32 attributes, u32 initial_owner, u32 name);
u32 k_OpenMutexA(u32 access, u32 inherit, u32 name);
u32 k_ReleaseMutex(u32 mutex);
u32 k_CreateSemaphoreA(u32 attributes, i32 initial, i32 maximum, u32 name);
u32 k_ReleaseSemaphore(u32 semaphore, i32 release, u32 previous_out);
u32 k_WaitForSingleObject(u32 handle, u32 timeout);
u32 k_WaitForSingleObjectEx(u32 handle, u32 timeout, u32 alertable);
u32 k_WaitForMultipleObjects(u32 count, u32 handles, u32 wait_all, u32 timeout);
void k_InitializeCriticalSection(u32 section);
void k_DeleteCriticalSection(u32 section);
void k_EnterCriticalSection(u32 section);
u32 k_TryEnterCriticalSection(u32 section);
void k_LeaveCriticalSection(u32 section);
i32 k_InterlockedIncrement(u32 target);
i32 k_InterlockedDecrement(u32 target);
i32 k_InterlockedExchange(u32 target, i32 value);
i32 k_InterlockedExchangeAdd(u32 target, i32 value);
i32 k_InterlockedCompareExchange(u32 target, i32 exchange, i32 comparand);
