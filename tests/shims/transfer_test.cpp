// The dispatch table, the adapters of game functions and the indirect transfers.
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "fixture.h"
#include "game/routine_addresses.h"

namespace shims_test {
namespace {

u32 g_inside_func = 0;

// Tiny game functions, registered out of address order on purpose.
u32 t_stdcall3(u32 a, u32 b, u32 c) {
  g_inside_func = g_cur_func;
  return a + 10 * b + 100 * c;
}
RECOMP_STDCALL(0x420000, t_stdcall3);

u32 t_first(u32 a, u32 b) {
  g_inside_func = g_cur_func;
  return a - b;
}
RECOMP_CDECL(0x401000, t_first);

u32 t_last() { return 0x1A57; }
RECOMP_CDECL(0x44F5EA, t_last);

u32 t_regs(u32 a, u32 c) {
  g_inside_func = g_cur_func;
  return a * 100 + c;
}
RECOMP_REGS(0x410000, t_regs, &tov_register_file::eax, &tov_register_file::ecx);

// A recompiled function written the raw way: its indirect jump tail-calls the stdcall
// function, whose RET consumes the marker and arguments this function was entered with.
void t_jumper() {
  g_cur_func = 0x430000;
  recomp_ijump(0x420000);
}
RECOMP_REGISTER(0x430000, &t_jumper, "t_jumper");

// One body with two entry points: entered at the top it runs both steps.
void t_shared(u32 entry) {
  g_cur_func = entry;
  switch (entry) {
    case 0x440000:
      g_eax = 10;
      [[fallthrough]];
    case 0x440010:
      g_eax += 2;
      break;
    default:
      std::abort();
  }
  g_esp += 4;
}
RECOMP_ENTRY(0x440010, t_shared);
RECOMP_ENTRY(0x440000, t_shared);

class Transfers : public MachineTest {};

TEST_F(Transfers, DispatchTableIsSortedAndUnique) {
  const tov_dispatch_entry* t = recomp_dispatch_table();
  const u32 n = recomp_dispatch_count();
  ASSERT_GE(n, 7u);
  for (u32 i = 1; i < n; ++i) EXPECT_LT(t[i - 1].va, t[i].va) << i;
  // The game's stand-in addresses lie above the image, at the end of the table.
  u32 in_image = n;
  while (in_image > 0 && routine_address::is_stand_in(t[in_image - 1].va)) --in_image;
  ASSERT_GT(in_image, 0u);
  EXPECT_EQ(t[0].va, 0x401000u);
  EXPECT_EQ(t[in_image - 1].va, 0x44F5EAu);
}

TEST_F(Transfers, LookupFindsEntryPointsOnly) {
  EXPECT_EQ(recomp_lookup(0x401000), (&recomp_cdecl<t_first, 0x401000>));
  EXPECT_EQ(recomp_lookup(0x44F5EA), (&recomp_cdecl<t_last, 0x44F5EA>));
  EXPECT_EQ(recomp_lookup(0x420000), (&recomp_stdcall<t_stdcall3, 0x420000>));
  for (u32 va : {0x401001u, 0x400FFFu, 0x44F5EBu, 0x7F000000u, 0u, 0xDEAD0000u})
    EXPECT_EQ(recomp_lookup(va), nullptr) << std::hex << va;
  EXPECT_EQ(recomp_lookup_manual(0x401000), nullptr);
}

TEST_F(Transfers, DuplicateAddressIsFatal) {
  EXPECT_DEATH(
      {
        static const recomp_registrar dup(0x420000, &recomp_cdecl<t_first, 0x420000>, "t_dup");
        recomp_lookup(0x401000);
      },
      "\\[win32hle\\] FATAL: two recompiled functions at 0x00420000: t_stdcall3 and t_dup");
}

TEST_F(Transfers, AdaptersPopWhatTheirConventionPops) {
  struct call_case {
    const char* what;
    u32 target;
    std::vector<u32> args;
    u32 eax, ecx;
    u32 result;
    u32 left_on_stack;  // bytes the caller still has to remove
  };
  const call_case cases[] = {
      {"cdecl", 0x401000, {9, 4}, 0, 0, 5, 8},
      {"stdcall", 0x420000, {1, 2, 3}, 0, 0, 321, 0},
      {"registers", 0x410000, {}, 6, 7, 607, 0},
  };
  for (const call_case& c : cases) {
    SCOPED_TRACE(c.what);
    const u32 esp = g_esp;
    for (auto it = c.args.rbegin(); it != c.args.rend(); ++it) guest_push(*it);
    g_eax = c.eax;
    g_ecx = c.ecx;
    g_cur_func = 0x4ABCDE;
    g_inside_func = 0;
    EXPECT_EQ(recomp_icall_stacked(c.target), c.result);
    EXPECT_EQ(g_eax, c.result);
    EXPECT_EQ(g_esp, esp - c.left_on_stack);
    EXPECT_EQ(g_inside_func, c.target);
    EXPECT_EQ(g_cur_func, 0x4ABCDEu);
    g_esp = esp;

    // The helper with arguments leaves ESP where it was, whatever the convention.
    g_eax = c.eax;
    g_ecx = c.ecx;
    u32 r = 0;
    if (c.args.size() == 2) r = recomp_icall(c.target, {c.args[0], c.args[1]});
    if (c.args.size() == 3) r = recomp_icall(c.target, {c.args[0], c.args[1], c.args[2]});
    if (c.args.empty()) r = recomp_icall(c.target);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(g_esp, esp);
  }
}

TEST_F(Transfers, CallThroughImportSlotRunsTheShim) {
  tov_test::fake_image image(0x400000, 0x60000);
  const u32 slot_add3 = 0x44A000, slot_sum = 0x44A004, slot_wide = 0x44A008;
  image.u32_at(slot_add3, hle_resolve("test.Add3"))
      .u32_at(slot_sum, hle_resolve("test.Sum"))
      .u32_at(slot_wide, hle_resolve("test.Wide"));
  g_cur_func = 0x401000;

  // stdcall: the shim removes the marker and its three arguments.
  const u32 esp = g_esp;
  for (u32 v : {3u, 2u, 1u}) guest_push(v);
  EXPECT_EQ(recomp_icall_stacked(rd32(slot_add3)), 321u);
  EXPECT_EQ(g_esp, esp);
  EXPECT_EQ(g_seen_esp, esp - 16);
  EXPECT_STREQ(g_seen_import, "test.Add3");
  EXPECT_EQ(g_seen_pending, (hle_resolve("test.Add3") - kShimBase) / 16);
  EXPECT_EQ(g_last_import_va, hle_resolve("test.Add3"));
  EXPECT_EQ(g_cur_func, 0x401000u);

  // Variadic: bias, count, then the variable words from ESP + 12; only the marker is removed.
  for (u32 v : {7u, 6u, 5u, 3u, 100u}) guest_push(v);
  const u32 before_marker = g_esp;
  EXPECT_EQ(recomp_icall_stacked(rd32(slot_sum)), 118u);
  EXPECT_EQ(g_esp, before_marker);
  g_esp = esp;

  // A 64-bit result comes back in EDX:EAX.
  EXPECT_EQ(recomp_icall(rd32(slot_wide), {0x89ABCDEF, 0x01234567}), 0x89ABCDEFu);
  EXPECT_EQ(g_edx, 0x01234567u);
  EXPECT_EQ(g_esp, esp);
}

TEST_F(Transfers, RingKeepsTheLast128Transfers) {
  g_icall_trace_idx = 0;
  const u32 count = g_icall_count;
  const u32 shim = hle_resolve("test.Nothing");
  for (u32 i = 0; i < 129; ++i) {
    g_cur_func = 0x500000 + i;
    recomp_icall(i % 2 ? 0x401000 : shim, {5, 4});
  }
  EXPECT_EQ(g_icall_trace_idx, 129u);
  EXPECT_EQ(g_icall_count, count + 129);
  EXPECT_EQ(g_icall_from[0], 0x500080u);  // the 129th overwrote the 1st
  EXPECT_EQ(g_icall_trace[0], shim);
  EXPECT_EQ(g_icall_from[1], 0x500001u);
  EXPECT_EQ(g_icall_trace[1], 0x401000u);
  EXPECT_EQ(g_icall_from[127], 0x50007Fu);
}

TEST_F(Transfers, ReturnMarkerAsTarget) {
  g_cur_func = 0x401234;
  const u32 esp = g_esp;
  const u32 idx = g_icall_trace_idx;

  testing::internal::CaptureStderr();
  recomp_ijump(kReturnMarker);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(g_esp, esp);

  testing::internal::CaptureStderr();
  g_eax = 77;
  EXPECT_EQ(recomp_icall_stacked(kReturnMarker), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "ICALL: unresolved VA 0xDEAD0000 from 0x00401234\n");
  EXPECT_EQ(g_eax, 0u);
  EXPECT_EQ(g_esp, esp);  // nothing was pushed

  // Both were recorded.
  EXPECT_EQ(g_icall_trace_idx, idx + 2);
  EXPECT_EQ(g_icall_trace[(idx + 1) % 128], kReturnMarker);
}

TEST_F(Transfers, UnknownTargetsEndTheProgram) {
  g_cur_func = 0x401000;
  EXPECT_DEATH(recomp_icall(0x123456), "^\\[tov\\] unresolved guest transfer 0x00401000 -> 0x00123456\n");
  EXPECT_DEATH(recomp_ijump(0x401001), "\\[tov\\] unresolved guest transfer 0x00401000 -> 0x00401001");
  // Inside the shim window but not a record's own address.
  EXPECT_DEATH(recomp_icall(0x7F000008), "\\[tov\\] unresolved guest transfer 0x00401000 -> 0x7F000008");
}

TEST_F(Transfers, IndirectJumpTailCallsTheTarget) {
  const u32 esp = g_esp;
  g_cur_func = 0x401000;
  EXPECT_EQ(recomp_icall(0x430000, {1, 2, 3}), 321u);
  EXPECT_EQ(g_inside_func, 0x420000u);
  EXPECT_EQ(g_cur_func, 0x401000u);
  // The stdcall target removed the jumper's marker and arguments.
  for (u32 v : {3u, 2u, 1u}) guest_push(v);
  recomp_icall_stacked(0x430000);
  EXPECT_EQ(g_esp, esp);
}

TEST_F(Transfers, SharedBodyStartsAtTheEnteredLabel) {
  EXPECT_EQ(recomp_icall(0x440000), 12u);
  g_eax = 5;
  EXPECT_EQ(recomp_icall_stacked(0x440010), 7u);
}

TEST_F(Transfers, BackEdgesOfferTheMachineEvery65536) {
  static int calls;
  calls = 0;
  void (*const saved)() = recomp_yield_hook;
  recomp_yield_hook = [] { ++calls; };
  g_backedges = 0;
  for (int i = 0; i < 0xFFFF; ++i) recomp_backedge();
  EXPECT_EQ(calls, 0);
  recomp_backedge();
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(g_backedges, 0u);
  for (int i = 0; i < 3 * 0x10000; ++i) recomp_backedge();
  EXPECT_EQ(calls, 4);
  recomp_yield_hook = nullptr;
  for (int i = 0; i < 0x20000; ++i) recomp_backedge();
  EXPECT_EQ(calls, 4);
  recomp_yield_hook = saved;
}

TEST_F(Transfers, RepMovsCopiesLikeTheInstruction) {
  tov_test::fake_image image(0x400000, 0x10000);
  const u32 base = 0x401000;
  auto fill = [&] {
    for (u32 i = 0; i < 256; ++i) wr8(base + i, static_cast<u8>(i * 7 + 1));
  };

  // d = s + 4: the first dword repeats over the whole destination.
  fill();
  const u32 first = rd32(base + 64);
  recomp_rep_movs(base + 68, base + 64);
  for (u32 i = 0; i < 10; ++i) EXPECT_EQ(rd32(base + 68 + 4 * i), first) << i;

  // Other placements against a byte-level model of ten forward dword moves.
  for (i32 delta : {40, 100, -4, -39, 1, 8, 39, 0}) {
    SCOPED_TRACE(delta);
    fill();
    std::vector<u8> model(256);
    guest_copy_out(model.data(), base, 256);
    const u32 s = 100, d = static_cast<u32>(static_cast<i32>(s) + delta);
    for (u32 i = 0; i < 40; i += 4) {
      u8 w[4];
      std::memcpy(w, &model[s + i], 4);
      std::memcpy(&model[d + i], w, 4);
    }
    recomp_rep_movs(base + d, base + s);
    std::vector<u8> got(256);
    guest_copy_out(got.data(), base, 256);
    EXPECT_EQ(got, model);
  }
}

TEST_F(Transfers, GuestWaitReleasesTheMachine) {
  static std::atomic<bool> ran;
  ran = false;
  std::thread other([] {
    mach_enter();
    ran = true;
    mach_leave();
  });
  for (int i = 0; i < 10000 && !ran; ++i) tov_guest_wait();
  EXPECT_TRUE(ran);
  if (!ran) {
    other.detach();
    return;
  }
  other.join();
}

}  // namespace
}  // namespace shims_test
