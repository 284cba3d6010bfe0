// Guest threads, guest thread ids, thread-local storage and process exit.
#include "runtime/kernel32_thread.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/runtime.h"
#include "runtime/handles.h"
#include "runtime/hle.h"
#include "runtime/kernel32_sync.h"
#include "runtime/machine.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/win32_errors.h"

void (*hle_on_exit)(u32 code) = nullptr;

namespace {

constexpr int kKindThread = TOV_HANDLE_THREAD;
constexpr u32 kCreateSuspended = 4;

// Last id given out; hle_thread_id_new adds 4 before it returns one.
i32 g_next_tid = 256;
int g_exit_once = 0;
// Which slots are allocated is shared by all threads, while the values in g_tls belong to each
// thread.
u8 g_tls_used[kTlsSlots];

// Finished guest threads by id ((id - 256) / 4); ids beyond the table count as running.
constexpr int kEndedIds = 4096;
// Id 260 uses entry 1, and the last entry, 4095, belongs to id 16636.
u8 g_ended[kEndedIds];

// Thread ids keep counting up, so an id is never reused.
void threads_reset() {
  std::memset(g_tls_used, 0, sizeof g_tls_used);
  std::memset(g_ended, 0, sizeof g_ended);
}
TOV_ON_RESET(threads_reset);

// 0 means that this host thread has no guest id yet.
thread_local int g_tid = 0;
thread_local u32 g_tls[kTlsSlots];
// Set only on threads started by k_CreateThread; null elsewhere, which k_ExitThread checks.
thread_local tov_thread_object* g_self = nullptr;

tov_thread_object* thread_obj(u32 handle) {
  return static_cast<tov_thread_object*>(hle_handle_obj(handle, kKindThread));
}

// The order matters. The exit code is stored before the done flag, since readers look at it once
// they see the flag, and the wake-up comes last so that a woken waiter finds the thread finished.
void mark_done(tov_thread_object* t, u32 code) {
  t->exit_code = code;
  const int slot = (t->tid - 256) / 4;
  if (slot >= 0 && slot < kEndedIds) std::atomic_ref(g_ended[slot]).store(1, std::memory_order_release);
  std::atomic_ref(t->done).exchange(1, std::memory_order_seq_cst);
  hle_wake_all();
}

// Host side of every guest thread.
void thread_routine(void* arg) {
  auto* t = static_cast<tov_thread_object*>(arg);
  // Done first, so that the thread sees the same id that k_CreateThread reports to its creator.
  hle_thread_id_adopt(t->tid);
  while (std::atomic_ref(t->suspend).load(std::memory_order_acquire) > 0) tov_runtime_sleep_us(1000);
  g_self = t;
  // Returns when the guest start routine returns. A guest that calls k_ExitThread does not come
  // back here; that function marks the thread done itself.
  const u32 code = hle_call_guest(t->start, {t->param});
  mark_done(t, code);
}

}  // namespace

// The atomic add keeps ids distinct when threads ask at once. It yields the old value, hence the
// second + 4: the first id is 256 + 4 = 260.
int hle_thread_id_new() { return std::atomic_ref(g_next_tid).fetch_add(4) + 4; }

void hle_thread_id_adopt(int id) { g_tid = id; }

int hle_thread_id() {
  // A thread that adopted no id, such as one not started by k_CreateThread, gets its id on first
  // use.
  if (g_tid == 0) g_tid = hle_thread_id_new();
  return g_tid;
}

int hle_thread_done(u32 handle) {
  const tov_thread_object* t = thread_obj(handle);
  return t && std::atomic_ref(t->done).load(std::memory_order_acquire) ? 1 : 0;
}

int hle_thread_id_ended(int tid) {
  const int slot = (tid - 256) / 4;
  return slot >= 0 && slot < kEndedIds && std::atomic_ref(g_ended[slot]).load(std::memory_order_acquire) ? 1
                                                                                                         : 0;
}

void hle_exit(u32 code) {
  // The exchange lets one caller through. A hook that itself calls hle_exit, or a second thread,
  // skips to ending the process, so the hook cannot recurse.
  if (std::atomic_ref(g_exit_once).exchange(1, std::memory_order_seq_cst) == 0) {
    if (hle_on_exit) hle_on_exit(code);
    std::fflush(stdout);
    std::fflush(stderr);
  }
  tov_runtime_exit_process(static_cast<int>(code));
}

u32 k_CreateThread(u32 /*attributes*/, u32 /*stack_size*/, u32 start, u32 param, u32 flags, u32 id_out) {
  // Zeroed memory leaves done at 0, so the thread counts as running from the start.
  auto* t = static_cast<tov_thread_object*>(std::calloc(1, sizeof(tov_thread_object)));
  if (!t) {
    hle_set_last_error(kErrorNotEnoughMemory);
    return 0;
  }
  t->start = start;
  t->param = param;
  t->suspend = (flags & kCreateSuspended) ? 1 : 0;
  // The id is chosen here, before the host thread starts, because thread_routine adopts it from
  // the record.
  t->tid = hle_thread_id_new();
  const u32 handle = hle_handle_alloc(kKindThread, t);
  if (handle == 0 || tov_runtime_start_thread(thread_routine, t) != 0) {
    if (handle) hle_handle_close(handle);
    std::free(t);
    hle_set_last_error(kErrorNotEnoughMemory);
    return 0;
  }
  if (id_out) wr32(id_out, static_cast<u32>(t->tid));
  return handle;
}

u32 k_ResumeThread(u32 thread) {
  tov_thread_object* t = thread_obj(thread);
  if (!t) return 0xFFFFFFFFu;
  // The guest gets the count from before the call. A thread created suspended has 1: the first
  // resume returns 1 and lets thread_routine go on, a second returns 0 and changes nothing.
  const i32 prev = t->suspend;
  if (prev > 0) std::atomic_ref(t->suspend).exchange(prev - 1, std::memory_order_release);
  return static_cast<u32>(prev);
}

void k_ExitThread(u32 code) {
  // Must come before the host thread ends, because nothing after that call runs; waiters would
  // otherwise never see the thread as finished.
  if (g_self) mark_done(g_self, code);
  hle_block_begin();
  tov_runtime_exit_thread();
}

u32 k_GetExitCodeThread(u32 thread, u32 code_out) {
  // An exit code is reported only for a finished thread. A running thread, or a handle that is no
  // thread, gives kStillActive; the return value tells these two apart.
  const tov_thread_object* t = thread_obj(thread);
  if (code_out)
    wr32(code_out,
         t && std::atomic_ref(t->done).load(std::memory_order_acquire) ? t->exit_code : kStillActive);
  return t ? 1 : 0;
}

u32 k_GetCurrentThread() { return kCurrentThread; }

u32 k_GetCurrentThreadId() { return static_cast<u32>(hle_thread_id()); }

u32 k_SetThreadPriority(u32 /*thread*/, i32 /*priority*/) { return 1; }

i32 k_GetThreadPriority(u32 /*thread*/) { return 0; }

u32 k_TlsAlloc() {
  // Hands out the lowest free slot, or 0xFFFFFFFF when all kTlsSlots are in use.
  for (int i = 0; i < kTlsSlots; ++i) {
    if (!g_tls_used[i]) {
      g_tls_used[i] = 1;
      return static_cast<u32>(i);
    }
  }
  return 0xFFFFFFFFu;
}

u32 k_TlsFree(u32 slot) {
  if (slot < kTlsSlots) g_tls_used[slot] = 0;
  return 1;
}

u32 k_TlsGetValue(u32 slot) {
  // A stored value of 0 looks like a failure, so Windows clears the last error on a successful
  // read, and guests check it.
  hle_set_last_error(kErrorSuccess);
  return slot < kTlsSlots ? g_tls[slot] : 0;
}

u32 k_TlsSetValue(u32 slot, u32 value) {
  if (slot >= kTlsSlots) return 0;
  g_tls[slot] = value;
  return 1;
}

u32 k_GetLastError() { return hle_get_last_error(); }

u32 k_SetLastError(u32 code) {
  hle_set_last_error(code);
  return 0;
}

u32 k_GetCurrentProcess() { return kCurrentProcess; }

u32 k_GetCurrentProcessId() { return static_cast<u32>(tov_runtime_process_id()); }

// Reports exit code 0 whichever process is asked about.
u32 k_GetExitCodeProcess(u32 /*process*/, u32 code_out) {
  if (code_out) wr32(code_out, 0);
  return 1;
}

void k_ExitProcess(u32 code) {
  std::fprintf(stderr, "[win32hle] ExitProcess(%u)\n", code);
  hle_exit(code);
}

u32 k_TerminateProcess(u32 process, u32 code) {
  // Only the pseudo handle of the own process is accepted.
  if (process != kCurrentProcess) {
    hle_set_last_error(kErrorInvalidHandle);
    return 0;
  }
  std::fprintf(stderr, "[win32hle] TerminateProcess(self, %u)\n", code);
  hle_exit(code);
}

void k_FatalAppExitA(u32 /*action*/, u32 message) {
  const char* text = guest_str(message);
  std::fprintf(stderr, "[win32hle] FatalAppExitA: %s\n", text ? text : "");
  hle_exit(1);
}

void k_RaiseException(u32 code, u32 /*flags*/, u32 /*count*/, u32 /*arguments*/) {
  std::fprintf(stderr,
               "[win32hle] RaiseException(0x%08X) from guest 0x%08X: guest exceptions are not handled\n",
               code, g_cur_func);
  hle_exit(3);
}

// The filter is not kept; 0 says that there was no earlier one.
u32 k_SetUnhandledExceptionFilter(u32 /*filter*/) { return 0; }

i32 k_UnhandledExceptionFilter(u32 /*pointers*/) { return 0; }

u32 k_RtlUnwind(u32 /*frame*/, u32 /*target*/, u32 /*record*/, u32 /*value*/) { return 0; }

// LoadModule reports failure by a value below 32, so the error code itself is the result.
u32 k_LoadModule(u32 /*name*/, u32 /*parameters*/) { return kErrorFileNotFound; }
