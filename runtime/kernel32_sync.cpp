// Events, mutexes, semaphores, critical sections, interlocked operations and waits.
#include "runtime/kernel32_sync.h"

#include <cstdlib>
#include <cstring>

#include "platform/runtime.h"
#include "runtime/handles.h"
#include "runtime/hle.h"
#include "runtime/kernel32_thread.h"
#include "runtime/machine.h"
#include "runtime/reset.h"
#include "runtime/win32_errors.h"
#include "runtime/win32_records.h"

namespace {

constexpr int kKindEvent = TOV_HANDLE_EVENT;
constexpr int kKindMutex = TOV_HANDLE_MUTEX;
constexpr int kKindThread = TOV_HANDLE_THREAD;
constexpr int kKindSemaphore = TOV_HANDLE_SEMAPHORE;

// Longest gap between two tests of a wait: an object signalled just after a test is noticed one
// pause later, since these waits sleep for a fixed time and do not use g_wake.
constexpr u64 kWaitPollUs = 200;
constexpr u64 kSectionPollUs = 50;

// Critical section fields (guest CRITICAL_SECTION, 24 bytes).

struct named_entry {
  // A slot of the name table. A handle of 0 marks it free; obj is kept beside the handle because
  // close_named is given the record and not the handle.
  char name[128];
  u32 handle;
  const tov_sync_object* obj;
};

named_entry g_named[64];
// Held across the read, the operation and the write in interlocked, so that two of them cannot
// mix.
tov_mutex_cell g_interlocked = nullptr;
bool g_event_closer = false;
bool g_mutex_closer = false;

// Empties the name table. The records that the entries point to are not freed here.
void sync_reset() {
  for (named_entry& e : g_named) e = {};
}
TOV_ON_RESET(sync_reset);

// Closing an event or mutex frees its record and forgets its name, so that a later Create or
// Open of that name cannot hand out the stale handle (which may by then name another object).
void close_named(void* p) {
  // An unnamed object matches no entry, so for it the loop changes nothing and the record is just
  // freed.
  for (named_entry& e : g_named) {
    if (e.handle != 0 && e.obj == p) {
      e.handle = 0;
      e.obj = nullptr;
      e.name[0] = '\0';
    }
  }
  std::free(p);
}

// The comparison is exact, case included: "Ready" and "ready" are two names.
named_entry* find_name(const char* name) {
  for (named_entry& e : g_named)
    if (e.handle != 0 && std::strcmp(e.name, name) == 0) return &e;
  return nullptr;
}

// Takes the first free slot; create_named has already established that the name is not in the
// table.
void record_name(const char* name, u32 handle, const tov_sync_object* obj) {
  for (named_entry& e : g_named) {
    if (e.handle == 0) {
      std::strncpy(e.name, name, sizeof e.name - 1);
      e.name[sizeof e.name - 1] = '\0';
      e.handle = handle;
      e.obj = obj;
      return;
    }
  }
}

// Creates an event or mutex with the naming rules both share.
u32 create_named(int kind, i32 a, i32 b, u32 name_va) {
  const char* name = guest_str(name_va);
  if (name) {
    // The name exists, so its own handle comes back and a and b are not applied: the state of the
    // object stays as it is. The last error is how the guest learns that it did not create the
    // object.
    if (const named_entry* e = find_name(name)) {
      hle_set_last_error(kErrorAlreadyExists);
      return e->handle;
    }
  }
  // The closer is registered once per kind, before the first handle of that kind is allocated, so
  // that closing the handle runs close_named.
  bool& closer = kind == kKindEvent ? g_event_closer : g_mutex_closer;
  if (!closer) {
    hle_handle_set_closer(kind, close_named);
    closer = true;
  }
  auto* obj = static_cast<tov_sync_object*>(std::malloc(sizeof(tov_sync_object)));
  if (!obj) hle_fatal("cannot allocate a synchronisation object");
  obj->a = a;
  obj->b = b;
  const u32 handle = hle_handle_alloc(kind, obj);
  // Without a handle nothing would ever close the record, so it is freed here.
  if (handle == 0) {
    std::free(obj);
  } else if (name) {
    record_name(name, handle, obj);
  }
  // Overwrites any older code: a guest that tests for kErrorAlreadyExists after creating must not
  // see one left by an earlier call.
  hle_set_last_error(kErrorSuccess);
  return handle;
}

// Returns the handle recorded when the object was created; no new handle is allocated.
u32 open_named(u32 name_va) {
  const char* name = guest_str(name_va);
  const named_entry* e = name ? find_name(name) : nullptr;
  if (!e) {
    hle_set_last_error(kErrorFileNotFound);
    return 0;
  }
  return e->handle;
}

tov_sync_object* sync_obj(u32 handle, int kind) {
  return static_cast<tov_sync_object*>(hle_handle_obj(handle, kind));
}

// kNotReady makes a wait pause and test again; kInvalid ends it at once as failed.
enum test_result { kInvalid = -1, kNotReady = 0, kReady = 1 };

// Tests one object and takes it when ready; `s` is the state to test and change.
int take(int kind, tov_sync_object* s, int tid) {
  switch (kind) {
    case kKindEvent:
      // A manual-reset event (a = 1) stays signalled for every waiter. An auto-reset event is
      // cleared by the thread that takes it, so one set lets one wait through.
      if (!s->b) return kNotReady;
      if (!s->a) s->b = 0;
      return kReady;
    case kKindMutex:
      // The owner may take its mutex again. Thread 260 taking a free mutex twice leaves a = 260
      // and b = 2, and must then release it twice.
      if (s->a != 0 && s->a != tid) return kNotReady;
      s->a = tid;
      s->b += 1;
      return kReady;
    case kKindSemaphore:
      if (s->a <= 0) return kNotReady;
      s->a -= 1;
      return kReady;
    // Threads do not reach this switch: test_handle and test_all deal with them first, as a
    // finished thread has no state to take.
    default:
      return kInvalid;
  }
}

bool waitable(int kind) {
  return kind == kKindEvent || kind == kKindMutex || kind == kKindThread || kind == kKindSemaphore;
}

// The built-in test of one handle on the live object.
int test_handle(u32 handle, int tid) {
  // These values stand for the calling process and thread, which are running while they wait, so
  // such a wait can end only by its timeout.
  if (handle == kCurrentProcess || handle == kCurrentThread) return kNotReady;
  const int kind = hle_handle_type(handle);
  if (kind == kKindThread) return hle_thread_done(handle) ? kReady : kNotReady;
  if (!waitable(kind)) return kInvalid;
  return take(kind, sync_obj(handle, kind), tid);
}

// Wait for all: the handles are tested in order up to the first that is not ready; nothing is
// taken unless every handle is ready, then all are taken together. The pass runs on copies of
// the records (a handle may appear more than once).
int test_all(int count, const u32* handles, int tid) {
  struct shadow {
    tov_sync_object* obj;
    tov_sync_object copy;
  } shadows[kWaitMaxObjects];
  // Number of distinct objects copied so far; it stays below count when a handle is repeated.
  int n = 0;
  for (int i = 0; i < count; ++i) {
    const u32 h = handles[i];
    if (h == kCurrentProcess || h == kCurrentThread) return kNotReady;
    const int kind = hle_handle_type(h);
    if (!waitable(kind)) return kInvalid;
    if (kind == kKindThread) {
      if (!hle_thread_done(h)) return kNotReady;
      // A finished thread stays finished, so there is nothing to copy or write back.
      continue;
    }
    tov_sync_object* obj = sync_obj(h, kind);
    int j = 0;
    while (j < n && shadows[j].obj != obj) ++j;
    // A repeated handle works on the same copy. A semaphore with count 1 listed twice goes from 1
    // to 0 on the first take and is not ready on the second, and the live count is still 1.
    if (j == n) shadows[n++] = {obj, *obj};
    if (take(kind, &shadows[j].copy, tid) != kReady) return kNotReady;
  }
  // Reached only when every take succeeded. The machine is not released between the first copy and
  // this write, so no other guest thread has changed the records meanwhile.
  for (int j = 0; j < n; ++j) *shadows[j].obj = shadows[j].copy;
  return kReady;
}

// Compares 32-bit millisecond counts by unsigned subtraction, which stays right across a wrap:
// from 0xFFFFFFF0 to 0x00000010 is 32 ms. A timeout of 0 has elapsed at once.
bool elapsed(u64 start_us, u32 timeout_ms) {
  const u32 now_ms = static_cast<u32>(tov_runtime_time_us() / 1000);
  return now_ms - static_cast<u32>(start_us / 1000) >= timeout_ms;
}

// The machine must be released while sleeping: guest threads run one at a time, so otherwise no
// other thread could signal what this one waits for.
void poll_pause(u64 us) {
  hle_blocking released;
  tov_runtime_sleep_us(us);
}

void enter_cs(u32 cs) {
  if (cs == 0) return;
  const u32 tid = static_cast<u32>(hle_thread_id());
  CRITICAL_SECTION* s = guest_rec<CRITICAL_SECTION>(cs);
  // Other guest threads change the record while the machine is released.
  for (u32 owner = s->OwningThread; owner != 0 && owner != tid; owner = s->OwningThread) {
    // Lives for one pass of the loop, so the machine is held again when the loop reads the owner.
    // The last read and the claim below therefore cannot be split by another guest thread.
    hle_blocking released;
    tov_runtime_yield();
    tov_runtime_sleep_us(kSectionPollUs);
  }
  // Nested entry by the owner lands here without waiting. From the initial LockCount -1 and
  // RecursionCount 0, one entry gives 0 and 1, a second gives 1 and 2.
  s->OwningThread = tid;
  ++s->RecursionCount;
  ++s->LockCount;
}

void leave_cs(u32 cs) {
  if (cs == 0) return;
  const u32 tid = static_cast<u32>(hle_thread_id());
  CRITICAL_SECTION* s = guest_rec<CRITICAL_SECTION>(cs);
  const i32 rec = s->RecursionCount;
  // A leave by a thread that does not own the section, or without a matching enter, changes
  // nothing.
  if (s->OwningThread != tid || rec == 0) return;
  --s->LockCount;
  s->RecursionCount = rec - 1;
  // Only the outermost leave frees the section. Threads waiting in enter_cs see the 0 at their
  // next poll.
  if (rec == 1) s->OwningThread = 0;
}

}  // namespace

u32 hle_wait(int count, const u32* handles, int wait_all, u32 timeout_ms) {
  if (count < 0) count = 0;
  // test_all has room for kWaitMaxObjects copies, so the count must be cut before it is called.
  if (count > kWaitMaxObjects) count = kWaitMaxObjects;
  if (!wait_all && count == 0 && timeout_ms == kInfinite) {
    // Nothing could ever become ready.
    hle_set_last_error(kErrorInvalidParameter);
    return kWaitFailed;
  }
  const u64 start = tov_runtime_time_us();
  for (;;) {
    const int tid = hle_thread_id();
    if (wait_all) {
      // With a count of 0 this is ready immediately, so waiting for all of nothing succeeds.
      const int r = test_all(count, handles, tid);
      if (r == kInvalid) return kWaitFailed;
      if (r == kReady) return kWaitObject0;
    } else {
      // The lowest ready index wins, and only that object is taken; later handles are not even
      // tested in that pass.
      for (int i = 0; i < count; ++i) {
        const int r = test_handle(handles[i], tid);
        if (r == kInvalid) {
          hle_set_last_error(kErrorInvalidHandle);
          return kWaitFailed;
        }
        if (r == kReady) return kWaitObject0 + static_cast<u32>(i);
      }
    }
    // Checked after the test, so a timeout of 0 still tests the objects once and can succeed.
    if (timeout_ms != kInfinite && elapsed(start, timeout_ms)) return kWaitTimeout;
    poll_pause(kWaitPollUs);
  }
}

namespace {
tov_wake_cell g_wake = nullptr;
}  // namespace

u64 hle_wake_seen() { return tov_wake_count(&g_wake); }

void hle_wake_all() { tov_wake_all(&g_wake); }

void hle_wake_wait(u64 seen, u64 timeout_us) {
  // The machine is released before the sleep. A wake-up arriving between the caller's test and the
  // sleep is not lost, because the count has then already moved past `seen`.
  hle_blocking released;
  tov_wake_wait(&g_wake, seen, timeout_us);
}

void hle_wake_all_and_wait(u64 seen, u64 timeout_us) {
  hle_blocking released;
  // If `seen` is 7, this call makes the count 8 and the wait below starts from 8. A wake-up by
  // another thread in between makes it 9, and the wait ends at once.
  tov_wake_all(&g_wake);
  // This thread's own wake-up is the one step past `seen` that is no news.
  tov_wake_wait(&g_wake, seen + 1, timeout_us);
}

tov_sync_object* hle_set_event(u32 handle) {
  tov_sync_object* e = sync_obj(handle, kKindEvent);
  if (e) {
    // The flag does not count: setting an event that is already signalled leaves it at 1. It is
    // set before the wake-up so that a woken waiter finds it.
    e->b = 1;
    hle_wake_all();
  }
  return e;
}

void hle_enter_cs(u32 section) { enter_cs(section); }

void hle_leave_cs(u32 section) { leave_cs(section); }

u32 k_CreateEventA(u32 /*attributes*/, u32 manual_reset, u32 initial_state, u32 name) {
  return create_named(kKindEvent, manual_reset ? 1 : 0, initial_state ? 1 : 0, name);
}

u32 k_OpenEventA(u32 /*access*/, u32 /*inherit*/, u32 name) { return open_named(name); }

u32 k_SetEvent(u32 event) { return hle_set_event(event) ? 1 : 0; }

u32 k_ResetEvent(u32 event) {
  tov_sync_object* e = sync_obj(event, kKindEvent);
  if (!e) return 0;
  e->b = 0;
  return 1;
}

// No waiter is released: every waiter polls, so a pulse is indistinguishable from a reset.
u32 k_PulseEvent(u32 event) { return k_ResetEvent(event); }

u32 k_CreateMutexA(u32 /*attributes*/, u32 initial_owner, u32 name) {
  // An initial owner starts with a recursion count of 1, so one ReleaseMutex frees the mutex.
  const i32 owner = initial_owner ? hle_thread_id() : 0;
  return create_named(kKindMutex, owner, initial_owner ? 1 : 0, name);
}

u32 k_OpenMutexA(u32 /*access*/, u32 /*inherit*/, u32 name) { return open_named(name); }

u32 k_ReleaseMutex(u32 mutex) {
  tov_sync_object* m = sync_obj(mutex, kKindMutex);
  if (!m || m->a != hle_thread_id()) {
    hle_set_last_error(kErrorNotOwner);
    return 0;
  }
  // Only the release that matches the first take frees the mutex. It is handed to no one in
  // particular: the next thread to test it gets it.
  if (--m->b <= 0) {
    m->b = 0;
    m->a = 0;
    hle_wake_all();
  }
  return 1;
}

u32 k_CreateSemaphoreA(u32 /*attributes*/, i32 initial, i32 maximum, u32 /*name*/) {
  auto* s = static_cast<tov_sync_object*>(std::malloc(sizeof(tov_sync_object)));
  if (!s) hle_fatal("cannot allocate a synchronisation object");
  s->a = initial;
  s->b = maximum;
  const u32 handle = hle_handle_alloc(kKindSemaphore, s);
  // The record belongs to the handle only once one was allocated.
  if (handle == 0) std::free(s);
  return handle;
}

u32 k_ReleaseSemaphore(u32 semaphore, i32 release, u32 previous_out) {
  tov_sync_object* s = sync_obj(semaphore, kKindSemaphore);
  if (!s) return 0;
  // The count is reported as it was before the release.
  if (previous_out) wr32(previous_out, static_cast<u32>(s->a));
  // Added in 64 bits, since the sum may not fit an i32. The result stops at the maximum: count 2,
  // release 5 and maximum 4 give 4.
  const i64 sum = static_cast<i64>(s->a) + release;
  s->a = static_cast<i32>(sum < s->b ? sum : s->b);
  hle_wake_all();
  return 1;
}

// The single-handle form of the loop in hle_wait, with the same order: test and take, then check
// the timeout, then pause.
u32 k_WaitForSingleObject(u32 handle, u32 timeout) {
  const u64 start = tov_runtime_time_us();
  for (;;) {
    const int r = test_handle(handle, hle_thread_id());
    if (r == kInvalid) {
      hle_set_last_error(kErrorInvalidHandle);
      return kWaitFailed;
    }
    if (r == kReady) return kWaitObject0;
    if (timeout != kInfinite && elapsed(start, timeout)) return kWaitTimeout;
    poll_pause(kWaitPollUs);
  }
}

u32 k_WaitForSingleObjectEx(u32 handle, u32 timeout, u32 /*alertable*/) {
  return k_WaitForSingleObject(handle, timeout);
}

u32 k_WaitForMultipleObjects(u32 count, u32 handles, u32 wait_all, u32 timeout) {
  if (count > kWaitMaxObjects) count = kWaitMaxObjects;
  u32 list[kWaitMaxObjects];
  if (count != 0) {
    if (handles == 0) {
      hle_set_last_error(kErrorInvalidHandle);
      return kWaitFailed;
    }
    // The handles are copied once, so changes the guest makes to its array during the wait have no
    // effect. For a count of 0 the list stays unset and is not read.
    guest_copy_out(list, handles, count * 4);
  }
  return hle_wait(static_cast<int>(count), list, wait_all ? 1 : 0, timeout);
}

void k_InitializeCriticalSection(u32 section) {
  if (section == 0) return;
  CRITICAL_SECTION s{};
  // -1 means that nobody has entered; the other fields, the owner among them, start at 0.
  s.LockCount = -1;
  guest_write(section, s);
}

// The section lives wholly in guest memory, so there is no host record to free.
void k_DeleteCriticalSection(u32 /*section*/) {}

void k_EnterCriticalSection(u32 section) { enter_cs(section); }

u32 k_TryEnterCriticalSection(u32 section) {
  if (section == 0) return 0;
  const u32 owner = guest_rec<CRITICAL_SECTION>(section)->OwningThread;
  // The machine is held from this test to the claim in enter_cs, so the call below finds the
  // section free or already its own and does not wait.
  if (owner != 0 && owner != static_cast<u32>(hle_thread_id())) return 0;
  enter_cs(section);
  return 1;
}

void k_LeaveCriticalSection(u32 section) { leave_cs(section); }

namespace {
// Replaces the guest word by op of its old value and returns the old value. Callers that must
// report the new value work it out again from the result.
template <class F>
i32 interlocked(u32 target, F op) {
  tov_mutex_guard guard(&g_interlocked);
  const u32 old = rd32(target);
  const u32 now = op(old);
  wr32(target, now);
  return static_cast<i32>(old);
}
}  // namespace

i32 k_InterlockedIncrement(u32 target) {
  // The guest expects the new value: 5 in memory becomes 6 and 6 is returned. The sum is unsigned
  // so that 0x7FFFFFFF wraps without signed overflow.
  return static_cast<i32>(static_cast<u32>(interlocked(target, [](u32 v) { return v + 1; })) + 1);
}

i32 k_InterlockedDecrement(u32 target) {
  return static_cast<i32>(static_cast<u32>(interlocked(target, [](u32 v) { return v - 1; })) - 1);
}

i32 k_InterlockedExchange(u32 target, i32 value) {
  return interlocked(target, [value](u32) { return static_cast<u32>(value); });
}

i32 k_InterlockedExchangeAdd(u32 target, i32 value) {
  return interlocked(target, [value](u32 v) { return v + static_cast<u32>(value); });
}

// Returns the old value, so the guest knows the exchange took place when the result equals
// comparand. Otherwise the old value is written back unchanged.
i32 k_InterlockedCompareExchange(u32 target, i32 exchange, i32 comparand) {
  return interlocked(target, [exchange, comparand](u32 v) {
    return v == static_cast<u32>(comparand) ? static_cast<u32>(exchange) : v;
  });
}
