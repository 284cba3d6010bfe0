// Guest threads: ids and handles, exit codes, suspended start, thread-local storage, the
// per-thread last error and the ways the process ends.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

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

// Guest addresses standing for host functions: RECOMP_STDCALL below pairs each with its routine,
// and start() hands the address to k_CreateThread.
constexpr u32 kReturnParam = 0x00401000;
constexpr u32 kReportId = 0x00401010;
constexpr u32 kExitThread = 0x00401020;
constexpr u32 kSetFlag = 0x00401030;
constexpr u32 kTlsWorker = 0x00401040;
constexpr u32 kLastErrorWorker = 0x00401050;

// Atomic because the main thread reads it before it has joined the thread that writes it. The
// plain globals below are read only after a wait for their writer.
std::atomic<u32> g_flag{0};
u32 g_reported_id = 0;
u32 g_tls_slot = 0;
u32 g_tls_seen_before = 0, g_tls_seen_after = 0;
u32 g_error_seen = 0, g_error_after = 0;

u32 return_param(u32 p) { return p; }
u32 report_id(u32 /*p*/) {
  g_reported_id = k_GetCurrentThreadId();
  return 0;
}
u32 exit_thread(u32 p) {
  k_ExitThread(p);
  // A sentinel: if k_ExitThread came back, the exit code would be 0xBAD and not the parameter, and
  // the exit code test would fail.
  return 0xBAD;
}
u32 set_flag(u32 p) {
  g_flag = p;
  return 0;
}
// Reads before it writes, so the first value shows what a new thread finds in the slot and the
// second what it stored itself: 0, then 222.
u32 tls_worker(u32 p) {
  g_tls_seen_before = k_TlsGetValue(g_tls_slot);
  k_TlsSetValue(g_tls_slot, p);
  g_tls_seen_after = k_TlsGetValue(g_tls_slot);
  return 0;
}
u32 last_error_worker(u32 p) {
  g_error_seen = k_GetLastError();
  k_SetLastError(p);
  g_error_after = k_GetLastError();
  return 0;
}

RECOMP_STDCALL(kReturnParam, return_param);
RECOMP_STDCALL(kReportId, report_id);
RECOMP_STDCALL(kExitThread, exit_thread);
RECOMP_STDCALL(kSetFlag, set_flag);
RECOMP_STDCALL(kTlsWorker, tls_worker);
RECOMP_STDCALL(kLastErrorWorker, last_error_worker);

// Every test runs inside the machine on the test's main thread.
class Threads : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    // This style runs the test binary again for each death test, so the child reaches its
    // statement with fresh id and handle counters.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GuestTest::SetUp();
    mach_enter();
  }
  void TearDown() override {
    mach_leave();
    GuestTest::TearDown();
  }
  u32 id_out = 0;
  // One guest word per test, allocated on first use. start() has the thread id written here, so an
  // id must be read before the next start() or before the word is reused for an exit code.
  u32 out_word() {
    if (!id_out) id_out = hle_alloc_guest(4);
    return id_out;
  }
  u32 start(u32 routine, u32 param, u32 flags = 0) {
    return k_CreateThread(0, 0, routine, param, flags, out_word());
  }
  // The ASSERT leaves join() alone, not the calling test. The 10 second limit turns a thread that
  // never ends into a failure instead of a hang.
  void join(u32 handle) { ASSERT_EQ(k_WaitForSingleObject(handle, 10000), kWaitObject0); }
};

// Ids and handles count separately in steps of 4. The main thread takes its id when it first asks,
// after thread a has 260, so it gets 264 and thread b 268. Asking for it earlier would change the
// expected line.
TEST_F(Threads, IdsAndHandlesGoOutInTheOrderTheyAreNeeded) {
  // A fresh process: the ids and handles of the first threads are fixed.
  EXPECT_EXIT(
      {
        const u32 a = start(kReportId, 0);
        const u32 a_id = rd32(out_word());
        const u32 main_id = k_GetCurrentThreadId();
        const u32 b = start(kReturnParam, 0);
        const u32 b_id = rd32(out_word());
        k_WaitForSingleObject(a, 10000);
        k_WaitForSingleObject(b, 10000);
        std::fprintf(stderr, "handles %u %u ids %u %u %u reported %u\n", a, b, a_id, main_id, b_id,
                     g_reported_id);
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "handles 260 264 ids 260 264 268 reported 260\n");
}

TEST_F(Threads, ExitCodeComesFromTheRoutineOrExitThread) {
  const u32 t = start(kReturnParam, 7);
  ASSERT_NE(t, 0u);
  join(t);
  // The word still holds the thread id from start(), so reading 7 shows that the call wrote the
  // exit code over it.
  const u32 code = out_word();
  EXPECT_EQ(k_GetExitCodeThread(t, code), 1u);
  EXPECT_EQ(rd32(code), 7u);
  EXPECT_EQ(hle_thread_done(t), 1);

  const u32 e = start(kExitThread, 42);
  join(e);
  EXPECT_EQ(k_GetExitCodeThread(e, code), 1u);
  EXPECT_EQ(rd32(code), 42u);

  // Not a thread handle: STILL_ACTIVE and failure.
  wr32(code, 0);
  EXPECT_EQ(k_GetExitCodeThread(0x1234, code), 0u);
  EXPECT_EQ(rd32(code), kStillActive);
  EXPECT_EQ(hle_thread_done(0x1234), 0);
}

TEST_F(Threads, SuspendedThreadStartsOnResume) {
  g_flag = 0;
  // Flag 4 creates the thread suspended.
  const u32 t = start(kSetFlag, 5, 4);
  ASSERT_NE(t, 0u);
  const u32 code = out_word();
  {
    // Gives a thread that wrongly started 30 ms in which to set the flag. The inner block ends
    // hle_blocking before the checks go on.
    hle_blocking released;
    tov_runtime_sleep_us(30000);
  }
  EXPECT_EQ(g_flag.load(), 0u);
  EXPECT_EQ(k_GetExitCodeThread(t, code), 1u);
  EXPECT_EQ(rd32(code), kStillActive);
  EXPECT_EQ(k_WaitForSingleObject(t, 0), kWaitTimeout);

  // The answer is the suspend count before the call: 1 for the suspended thread, 0 once it runs or
  // has ended, 0xFFFFFFFF for something that is no thread.
  EXPECT_EQ(k_ResumeThread(t), 1u);
  join(t);
  EXPECT_EQ(g_flag.load(), 5u);
  EXPECT_EQ(k_ResumeThread(t), 0u);
  EXPECT_EQ(k_ResumeThread(0x1234), 0xFFFFFFFFu);
}

TEST_F(Threads, TlsSlotsAreSharedAllocationsWithPerThreadValues) {
  // The table has 64 slots, given out from 0. This needs every slot free when the test starts.
  for (u32 i = 0; i < 64; ++i) ASSERT_EQ(k_TlsAlloc(), i);
  EXPECT_EQ(k_TlsAlloc(), 0xFFFFFFFFu);
  // With the table full, slot 5 is the one free slot, so the next allocation must return it.
  // Freeing 64, past the table, answers 1 as well.
  EXPECT_EQ(k_TlsFree(5), 1u);
  EXPECT_EQ(k_TlsFree(64), 1u);
  EXPECT_EQ(k_TlsAlloc(), 5u);

  g_tls_slot = 5;
  // Stored before the worker starts: the worker must find 0, not 111, and its 222 must not reach
  // this thread.
  EXPECT_EQ(k_TlsSetValue(5, 111), 1u);
  const u32 t = start(kTlsWorker, 222);
  join(t);
  EXPECT_EQ(g_tls_seen_before, 0u);
  EXPECT_EQ(g_tls_seen_after, 222u);
  EXPECT_EQ(k_TlsGetValue(5), 111u);

  // Out of range: failure values, and TlsGetValue always clears the last error.
  hle_set_last_error(99);
  EXPECT_EQ(k_TlsGetValue(64), 0u);
  EXPECT_EQ(hle_get_last_error(), 0u);
  EXPECT_EQ(k_TlsSetValue(64, 1), 0u);
}

// Neither value may cross over: the worker starts with 0 although 123 is set here, and its 5
// leaves the 123 alone.
TEST_F(Threads, LastErrorIsPerThread) {
  EXPECT_EQ(k_SetLastError(123), 0u);
  const u32 t = start(kLastErrorWorker, 5);
  join(t);
  EXPECT_EQ(g_error_seen, 0u);
  EXPECT_EQ(g_error_after, 5u);
  EXPECT_EQ(k_GetLastError(), 123u);
}

TEST_F(Threads, FixedAnswers) {
  EXPECT_EQ(k_GetCurrentThread(), 0xFFFFFFFEu);
  EXPECT_EQ(k_GetCurrentProcess(), 0xFFFFFFFFu);
  EXPECT_EQ(k_GetCurrentProcessId(), static_cast<u32>(tov_runtime_process_id()));
  // Setting a priority is accepted but not kept: the next line still reads 0.
  EXPECT_EQ(k_SetThreadPriority(0xFFFFFFFE, 2), 1u);
  EXPECT_EQ(k_GetThreadPriority(0xFFFFFFFE), 0);
  const u32 code = out_word();
  // A value other than the expected 0, so the check shows that the call wrote the word.
  wr32(code, 77);
  EXPECT_EQ(k_GetExitCodeProcess(0xFFFFFFFF, code), 1u);
  EXPECT_EQ(rd32(code), 0u);
  EXPECT_EQ(k_SetUnhandledExceptionFilter(0x401000), 0u);
  EXPECT_EQ(k_UnhandledExceptionFilter(0), 0);
  EXPECT_EQ(k_RtlUnwind(0, 0, 0, 0), 0u);
  EXPECT_EQ(k_LoadModule(0, 0), 2u);
  // Another process cannot be terminated.
  EXPECT_EQ(k_TerminateProcess(0x104, 1), 0u);
  EXPECT_EQ(hle_get_last_error(), 6u);
}

// The hooks of the exit tests count their calls in the child process.
int g_hook_calls = 0;
// The printed call number and the $ closing each pattern make a second run of the hook fail the
// match.
void hook_prints(u32 code) { std::fprintf(stderr, "hook %u call %d\n", code, ++g_hook_calls); }
void hook_exits(u32 code) {
  if (++g_hook_calls != 1) std::_Exit(99);  // entered twice
  std::fprintf(stderr, "hook %u\n", code);
  hle_exit(3);
}

TEST_F(Threads, ExitProcessRunsTheHookOnceAndEndsWithTheCode) {
  EXPECT_EXIT(
      {
        hle_on_exit = hook_prints;
        k_ExitProcess(0);
      },
      ::testing::ExitedWithCode(0), "\\[win32hle\\] ExitProcess\\(0\\)\nhook 0 call 1\n$");
  EXPECT_EXIT(
      {
        hle_on_exit = hook_prints;
        k_ExitProcess(9);
      },
      ::testing::ExitedWithCode(9), "ExitProcess\\(9\\)\nhook 9 call 1\n$");
  // The hook ending the process itself: its code wins and it is not entered again.
  EXPECT_EXIT(
      {
        hle_on_exit = hook_exits;
        k_ExitProcess(0);
      },
      ::testing::ExitedWithCode(3), "ExitProcess\\(0\\)\nhook 0\n$");
}

TEST_F(Threads, OtherWaysToEndTheProcess) {
  EXPECT_EXIT(k_TerminateProcess(0xFFFFFFFF, 4), ::testing::ExitedWithCode(4),
              "\\[win32hle\\] TerminateProcess\\(self, 4\\)\n$");
  const u32 text = hle_alloc_guest(16);
  // 13 bytes: the twelve characters and the closing zero.
  guest_copy_in(text, "disk on fire", 13);
  EXPECT_EXIT(k_FatalAppExitA(0, text), ::testing::ExitedWithCode(1),
              "\\[win32hle\\] FatalAppExitA: disk on fire\n$");
  EXPECT_EXIT(k_FatalAppExitA(0, 0), ::testing::ExitedWithCode(1), "\\[win32hle\\] FatalAppExitA: \n$");
  EXPECT_EXIT(
      {
        g_cur_func = 0x00412340;
        k_RaiseException(0xE06D7363, 0, 0, 0);
      },
      ::testing::ExitedWithCode(3),
      "\\[win32hle\\] RaiseException\\(0xE06D7363\\) from guest 0x00412340: guest exceptions are not "
      "handled\n$");
}

}  // namespace
