// Host-to-guest calls and calls of emulated functions by name.
#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>

#include "fixture.h"

namespace shims_test {
namespace {

void clobber_registers() {
  g_eax = g_ecx = g_edx = 0xBAD0BAD0;
  g_ebx = g_esi = g_edi = g_ebp = 0xBAD1BAD1;
  g_cur_import = "clobbered";
  g_st[0] = 9.5;
  g_fpu_cw = 0x7F;
}

u32 t_clobber3(u32 a, u32 b, u32 c) {
  clobber_registers();
  return a + 10 * b + 100 * c;
}
RECOMP_STDCALL(0x421000, t_clobber3);

u32 t_clobber_cdecl(u32 a, u32 b, u32 c) {
  clobber_registers();
  return a + 10 * b + 100 * c;
}
RECOMP_CDECL(0x421040, t_clobber_cdecl);

// Raw: pops nothing at all and leaves ESP somewhere else.
void t_raw_bad_esp() {
  g_cur_func = 0x421010;
  const u32 a = rd32(g_esp + 4), b = rd32(g_esp + 8), c = rd32(g_esp + 12);
  clobber_registers();
  g_eax = a + 10 * b + 100 * c;
  g_esp = 0x1234;
}
RECOMP_REGISTER(0x421010, &t_raw_bad_esp, "t_raw_bad_esp");

u32 g_entry_esp = 0, g_entry_word = 0;
void t_record_stack() {
  g_cur_func = 0x421020;
  g_entry_esp = g_esp;
  g_entry_word = rd32(g_esp);
  g_eax = 0x600D;
  g_esp += 4;
}
RECOMP_REGISTER(0x421020, &t_record_stack, "t_record_stack");

// A callee that calls back into the guest; its own registers survive the inner call.
u32 t_nested(u32 x) {
  g_ebx = 0x0B0B0B0B;
  g_esi = x;
  const u32 inner = hle_call_guest(0x421000, {1, 2, 3});
  return inner == 321 && g_ebx == 0x0B0B0B0B && g_esi == x ? x + 1 : 0;
}
RECOMP_STDCALL(0x421030, t_nested);

// Releases the machine in the middle, as a blocking emulated function does, and then clobbers.
u32 t_block_then_clobber(u32 a) {
  g_ebx = 0x51515151;
  { hle_blocking released; }
  clobber_registers();
  return a + 1;
}
RECOMP_STDCALL(0x421060, t_block_then_clobber);

// Calls an emulated function by name, the way game code does.
u32 t_calls_by_name(u32 a) { return win32_call<"test.Add3">(a, 0, 1); }
RECOMP_CDECL(0x421050, t_calls_by_name);

class CallGuest : public MachineTest {
 protected:
  void set_known_registers() {
    g_eax = 0xA1;
    g_ecx = 0xC1;
    g_edx = 0xD1;
    g_ebx = 0xB1;
    g_esi = 0x51;
    g_edi = 0xD7;
    g_ebp = 0xBE;
    g_cur_func = 0x4ABCDE;
    g_cur_import = nullptr;
    g_st[0] = 1.25;
    g_fpu_cw = 0x27F;
  }
  void expect_known_registers(u32 esp) {
    EXPECT_EQ(g_esp, esp);
    EXPECT_EQ(g_eax, 0xA1u);
    EXPECT_EQ(g_ecx, 0xC1u);
    EXPECT_EQ(g_edx, 0xD1u);
    EXPECT_EQ(g_ebx, 0xB1u);
    EXPECT_EQ(g_esi, 0x51u);
    EXPECT_EQ(g_edi, 0xD7u);
    EXPECT_EQ(g_ebp, 0xBEu);
    EXPECT_EQ(g_cur_func, 0x4ABCDEu);
    EXPECT_EQ(g_cur_import, nullptr);
    EXPECT_EQ(g_st[0], 1.25);
    EXPECT_EQ(g_fpu_cw, 0x27F);
  }
};

TEST_F(CallGuest, RegistersAreAsBeforeWhateverTheCalleeDoes) {
  for (u32 target : {0x421000u, 0x421040u, 0x421010u, hle_resolve("test.Add3")}) {
    SCOPED_TRACE(target);
    set_known_registers();
    const u32 esp = g_esp;
    const u32 args[] = {1, 2, 3};
    EXPECT_EQ(hle_call_guest(target, 3, args), 321u);
    expect_known_registers(esp);
  }
}

TEST_F(CallGuest, PushesArgumentsLastFirstAndTheMarker) {
  const u32 esp = g_esp;
  EXPECT_EQ(hle_call_guest(0x421020, 0, nullptr), 0x600Du);
  EXPECT_EQ(g_entry_esp, esp - 4);
  EXPECT_EQ(g_entry_word, kReturnMarker);
  EXPECT_EQ(g_esp, esp);
  // The transfer ring is for the guest's own transfers.
  const u32 idx = g_icall_trace_idx;
  hle_call_guest(0x421000, {1, 2, 3});
  EXPECT_EQ(g_icall_trace_idx, idx);
}

TEST_F(CallGuest, NestedCallsRestoreEachLevel) {
  set_known_registers();
  const u32 esp = g_esp;
  EXPECT_EQ(hle_call_guest(0x421030, {41}), 42u);
  expect_known_registers(esp);
}

TEST_F(CallGuest, ShimTargetRunsThroughTheTrampoline) {
  const u32 va = hle_resolve("test.Add3");
  EXPECT_EQ(hle_call_guest(va, {4, 5, 6}), 654u);
  EXPECT_STREQ(g_seen_import, "test.Add3");
  EXPECT_EQ(g_seen_pending, (va - kShimBase) / 16);
  EXPECT_EQ(g_last_import_va, va);
}

TEST_F(CallGuest, TargetsThatAreNeitherEndTheProgram) {
  EXPECT_DEATH(hle_call_guest(0x401001, 0, nullptr),
               "\\[win32hle\\] FATAL: no lifted function at 0x00401001");
  EXPECT_DEATH(hle_call_guest(0x7F000008, 0, nullptr), "no lifted function at 0x7F000008");
  EXPECT_DEATH(hle_call_guest(kReturnMarker, 0, nullptr), "no lifted function at 0xDEAD0000");
}

TEST_F(CallGuest, ShimCallHandsTheMachineToAWaiter) {
  static std::atomic<int> stage;
  stage = 0;
  std::thread waiter([] {
    stage = 1;
    mach_enter();
    stage = 2;
    mach_leave();
  });
  while (stage == 0 || hle_debug_waiters() == 0) std::this_thread::yield();
  // The waiter is blocked on the machine and only a shim's entry offers it; the hand-over is
  // polite for a bounded time only, so a loaded host may need more than one offer.
  const u32 va = hle_resolve("test.Nothing");
  for (int i = 0; i < 1000 && stage != 2; ++i) hle_call_guest(va, {});
  EXPECT_EQ(stage, 2);
  mach_leave();
  waiter.join();
  mach_enter();
}

TEST_F(CallGuest, ByNameFromGameCodeIsATracedGuestTransfer) {
  const u32 idx = g_icall_trace_idx;
  g_cur_func = 0x401000;
  const u32 esp = g_esp;
  EXPECT_EQ(recomp_icall(0x421050, {7}), 107u);
  EXPECT_EQ(g_esp, esp);
  EXPECT_EQ(g_icall_trace_idx, idx + 2);
  EXPECT_EQ(g_icall_trace[(idx + 1) % 128], hle_resolve("test.Add3"));
  EXPECT_EQ(g_icall_from[(idx + 1) % 128], 0x421050u);
  EXPECT_EQ(g_cur_func, 0x401000u);
}

TEST_F(CallGuest, ByNameOfAnUnknownFunctionIsFatal) {
  EXPECT_DEATH(win32_call<"test.Missing">(1),
               "\\[win32hle\\] FATAL: no emulated function named test\\.Missing");
}

// Calls from a host thread that is outside the machine.
class CallGuestOutside : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    register_tables();
  }
};

TEST_F(CallGuestOutside, LeavesTheThreadOutsideWithTheLockReleased) {
  ASSERT_EQ(g_ms.depth, 0);
  EXPECT_EQ(hle_call_guest(0x421000, {1, 2, 3}), 321u);
  EXPECT_EQ(win32_call_from_host<"test.Add3">(3, 2, 1), 123u);
  EXPECT_EQ(g_ms.depth, 0);
  static std::atomic<bool> entered;
  entered = false;
  std::thread other([] {
    mach_enter();
    entered = true;
    mach_leave();
  });
  for (int i = 0; i < 10000 && !entered; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(entered) << "the machine lock was kept";
  other.join();
}

// The thread's registers come back as they were before the call, whether or not the callee
// released the machine in between.
TEST_F(CallGuestOutside, ThreadRegistersAreAsBeforeTheCall) {
  for (u32 target : {0x421000u, 0x421060u}) {
    SCOPED_TRACE(target);
    mach_enter();
    g_ebx = 0x77;
    g_cur_func = 0x4CAFE0;
    g_st[0] = 1.25;
    tov_register_file before, after;
    std::memset(&before, 0, sizeof before);  // padding too, for the byte comparison
    std::memset(&after, 0, sizeof after);
    regs_save(&before);
    mach_leave();
    hle_call_guest(target, {1, 2, 3});
    mach_enter();
    regs_save(&after);
    mach_leave();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  }
}

}  // namespace
}  // namespace shims_test
