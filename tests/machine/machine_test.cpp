// The guest machine: per-thread registers, stacks and thread blocks, nesting, blocking and the
// hand-over between host threads.
#include "runtime/machine.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "runtime/memory.h"
#include "support/guest.h"

namespace {

using Machine = tov_test::GuestTest;

// Waits (without the machine) until n threads are blocked taking the lock.
void wait_for_waiters(int n) {
  while (hle_debug_waiters() < n) tov_runtime_sleep_us(100);
}

// The two threads run one after the other, so the second enters after the first has left dirty
// values behind.
TEST_F(Machine, FirstEntryMakesStackAndThreadBlock) {
  struct seen {
    u32 esp, fs, tb[8];
    u16 cw;
    u32 mxcsr, eax, cur_func;
    const char* import;
  };
  seen s[2];
  for (seen& v : s) {
    std::thread([&v] {
      mach_enter();
      v.esp = g_esp;
      v.fs = g_fs_base;
      for (u32 i = 0; i < 8; ++i) v.tb[i] = rd32(g_fs_base + 4 * i);
      v.cw = g_fpu_cw;
      v.mxcsr = g_mxcsr;
      v.eax = g_eax;
      v.cur_func = g_cur_func;
      v.import = g_cur_import;
      // Leftovers for the next thread to trip over: the second pass must still read eax as 0 and
      // the import as null.
      g_eax = 99;
      g_cur_import = "Sleep";
      mach_leave();
    }).join();
  }
  for (const seen& v : s) {
    // Word 2 of the thread block is the low end of the stack and word 1 its top, 4 MB higher. The
    // first esp lies 0x40 bytes below that top: 0x400000 - 0x40 = 0x3FFFC0.
    const u32 base = v.tb[2];
    EXPECT_EQ(base % 0x10000, 0u);
    EXPECT_EQ(v.esp, base + 0x3FFFC0);
    EXPECT_EQ(v.tb[0], 0xFFFFFFFFu);
    EXPECT_EQ(v.tb[1], base + 0x400000);
    EXPECT_EQ(v.tb[3] | v.tb[4] | v.tb[5] | v.tb[7], 0u);
    // The block holds its own guest address, so a guest can turn an fs-relative access into a
    // plain pointer.
    EXPECT_EQ(v.tb[6], v.fs);
    EXPECT_EQ(v.cw, 0x27F);
    EXPECT_EQ(v.mxcsr, 0x1F80u);
    // A new thread starts clean, whatever the previous owner left in the live registers.
    EXPECT_EQ(v.eax, 0u);
    EXPECT_EQ(v.cur_func, 0u);
    EXPECT_EQ(v.import, nullptr);
    // The thread block is an ordinary guest heap block, one page long.
    EXPECT_TRUE(hle_heap_ok(guest_host(v.fs)));
    EXPECT_EQ(hle_heap_size(guest_host(v.fs)), 0x1000u);
  }
  EXPECT_NE(s[0].tb[2], s[1].tb[2]);
  EXPECT_NE(s[0].fs, s[1].fs);
  // The stack is usable to its top.
  std::thread([] {
    mach_enter();
    guest_push(0x12345678);
    EXPECT_EQ(rd32(g_esp), 0x12345678u);
    EXPECT_EQ(guest_pop(), 0x12345678u);
    mach_leave();
  }).join();
}

// The step counter forces the order A, B, A. B overwrites the same three registers while A is
// outside, so A can only read its old values if they were saved on leaving and loaded on entering.
TEST_F(Machine, EachThreadKeepsItsOwnRegisters) {
  std::atomic<int> step{0};
  u32 a_seen = 0, a_esp0 = 0, a_esp1 = 0;
  double a_st = 0;
  std::thread a([&] {
    mach_enter();
    g_eax = 5;
    g_st[3] = 2.5;
    g_xmm[7][15] = 0x42;
    a_esp0 = g_esp;
    mach_leave();
    // Set only after the leave, so B never starts while A is still inside.
    step = 1;
    while (step != 2) tov_runtime_yield();
    mach_enter();
    a_seen = g_eax;
    a_st = g_st[3];
    a_esp1 = g_esp;
    EXPECT_EQ(g_xmm[7][15], 0x42);
    mach_leave();
  });
  std::thread b([&] {
    while (step != 1) tov_runtime_yield();
    mach_enter();
    g_eax = 7;
    g_st[3] = -1;
    g_xmm[7][15] = 0;
    mach_leave();
    step = 2;
  });
  a.join();
  b.join();
  EXPECT_EQ(a_seen, 5u);
  EXPECT_EQ(a_st, 2.5);
  EXPECT_EQ(a_esp1, a_esp0);
}

// Nearly every field gets a value of its own, so a field that is skipped or copied into its
// neighbour shows up in the final comparison.
TEST_F(Machine, RegsSaveAndLoadCopyEveryField) {
  tov_register_file r{};
  r.eax = 1, r.ecx = 2, r.edx = 3, r.esp = 4, r.ebx = 5, r.esi = 6, r.edi = 7, r.ebp = 8;
  r.fs_base = 9, r.gs_base = 10, r.cur_func = 11, r.flag_k = 12, r.flag_a = 13, r.flag_b = 14;
  r.flag_cf = 15, r.mxcsr = 16, r.cs = 17, r.ds = 18, r.es = 19, r.fs = 20, r.gs = 21, r.ss = 22;
  r.cur_import = "GetTickCount";
  for (int i = 0; i < 8; ++i) {
    r.st[i] = i + 0.5;
    // The byte index moves with the register index, which catches a copy of the wrong row or of
    // too few bytes. For i = 2 this sets mm[2][2] to 3 and xmm[2][13] to 11.
    r.mm[i][i] = static_cast<u8>(i + 1);
    r.xmm[i][15 - i] = static_cast<u8>(i + 9);
  }
  r.fp_top = 23, r.fpu_cw = 24;
  tov_register_file before{};
  // The live registers are put aside here and loaded again before the check, so the made-up values
  // do not outlast the test.
  regs_save(&before);
  regs_load(&r);
  tov_register_file back{};
  regs_save(&back);
  regs_load(&before);
  EXPECT_EQ(std::memcmp(&back, &r, sizeof r), 0);
}

TEST_F(Machine, NestedEntriesTakeTheLockOnce) {
  std::atomic<bool> entered{false};
  std::thread a([&] {
    mach_enter();
    mach_enter();
    EXPECT_EQ(g_ms.depth, 2);
    g_eax = 31;
    mach_leave();
    EXPECT_EQ(g_eax, 31u);  // still the owner: nothing was saved or released
    std::thread b([&] {
      mach_enter();
      entered = true;
      mach_leave();
    });
    // Without this wait, entered could be false merely because B had not started yet.
    wait_for_waiters(1);
    EXPECT_FALSE(entered.load());
    // The outer leave has to come before the join: B needs the machine to finish.
    mach_leave();
    b.join();
    EXPECT_TRUE(entered.load());
    EXPECT_EQ(g_ms.depth, 0);
  });
  a.join();
}

// The thread has never entered, so the blocking and yield calls must neither set up a stack nor
// count as a change of owner.
TEST_F(Machine, BlockingOutsideTheMachineChangesNothing) {
  std::thread([] {
    const u32 gen = g_owner_gen;
    hle_block_begin();
    hle_block_end();
    hle_yield();
    EXPECT_EQ(g_ms.depth, 0);
    EXPECT_EQ(g_ms.stack_ready, 0);
    EXPECT_EQ(g_owner_gen, gen);
  }).join();
}

TEST_F(Machine, ABlockedThreadReleasesTheMachineAndGetsItBack) {
  std::atomic<int> step{0};
  u32 a_after = 0;
  std::thread a([&] {
    mach_enter();
    g_eax = 0xA;
    {
      // The machine is given up for the life of this object and taken back at the closing brace,
      // before g_eax is read again.
      hle_blocking wait;
      step = 1;
      while (step != 2) tov_runtime_sleep_us(100);
    }
    a_after = g_eax;
    // This store goes through g_fs_base, so it also relies on that register having come back with
    // the thread.
    wr32(g_fs_base + 0x20, 1);
    mach_leave();
  });
  std::thread b([&] {
    while (step != 1) tov_runtime_yield();
    mach_enter();  // would deadlock if A still held the machine
    g_eax = 0xB;
    mach_leave();
    step = 2;
  });
  a.join();
  b.join();
  EXPECT_EQ(a_after, 0xAu);
}

TEST_F(Machine, YieldWithoutWaitersKeepsTheLock) {
  std::thread([] {
    mach_enter();
    EXPECT_EQ(recomp_yield_hook, &hle_yield);
    // The generation moves when the machine is taken, so an equal value after the yield shows that
    // it was never let go.
    const u32 gen = g_owner_gen;
    g_eax = 3;
    hle_yield();
    EXPECT_EQ(g_owner_gen, gen);
    EXPECT_EQ(g_eax, 3u);
    mach_leave();
  }).join();
}

// One attempt: A owns the machine, B blocks taking it, A yields. True when B ran first.
bool waiter_ran_before_yielder() {
  // Both threads append only while they own the machine, so the vector needs no lock of its own.
  std::vector<int> order;
  u32 gen_before = 0, gen_after = 0, eax_after = 0;
  std::thread a([&] {
    mach_enter();
    g_eax = 1;
    std::thread b([&] {
      mach_enter();
      order.push_back(2);
      g_eax = 2;
      mach_leave();
    });
    // B must already be queued, or the yield would find nobody to hand over to.
    wait_for_waiters(1);
    gen_before = g_owner_gen;
    hle_yield();
    order.push_back(1);
    gen_after = g_owner_gen;
    eax_after = g_eax;
    mach_leave();
    // Joined only after the leave, because a B that missed its turn is still waiting for the
    // machine.
    b.join();
  });
  a.join();
  EXPECT_EQ(eax_after, 1u);
  EXPECT_EQ(order.size(), 2u);
  // A missed turn is reported to the caller, not failed here; the generation check below holds
  // only when B went first.
  if (order.size() != 2 || order[0] != 2) return false;
  // With 10 before the yield, B's entry makes it 11 and A's return makes it 12.
  EXPECT_EQ(gen_after, gen_before + 2);  // the waiter's turn, then ours
  return true;
}

TEST_F(Machine, YieldHandsTheMachineToAWaiter) {
  // The politeness is bounded (1,000 processor yields), so on a loaded host a waiter that is
  // slow to wake may miss its turn; it must not miss it every time.
  int attempts = 0;
  while (attempts < 50 && !waiter_ran_before_yielder()) ++attempts;
  EXPECT_LT(attempts, 50);
}

TEST_F(Machine, NoUpdateUnderTheLockIsLost) {
  const u32 counter = hle_alloc_guest(4);
  constexpr int kThreads = 6, kRounds = 20000;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, counter] {
      for (int i = 0; i < kRounds; ++i) {
        mach_enter();
        // Read, offer the machine, then write back: only correct if nobody else ran between.
        const u32 v = rd32(counter);
        // Each thread yields in different rounds: thread 2 at i = 2, 66, 130 and so on. The extra
        // enter makes the yield happen at depth 2.
        if (i % 64 == t) {
          mach_enter();
          hle_yield();
          mach_leave();
          // Others may have run during the yield, so v is stale here and the counter has to be
          // read again.
          wr32(counter, rd32(counter) + 1);
        } else {
          // The sum passes through g_eax, so a register mixed up between threads would also spoil
          // the count.
          g_eax = v + 1;
          wr32(counter, g_eax);
        }
        // The release comes after the write, so it cannot split an update in two.
        if (i % 500 == 0) {
          hle_blocking b;
        }
        mach_leave();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(rd32(counter), static_cast<u32>(kThreads * kRounds));
}

TEST(MachineFatal, LeaveWithoutEnter) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(mach_leave(), "\\[win32hle\\] FATAL: mach_leave outside the machine");
}

TEST_F(Machine, NoGuestMemoryForAStackOrAThreadBlock) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A request for 0x6F000000 bytes fills the whole first-fit window, so the stack is the first
  // thing that finds no room. It runs in a child process and leaves the next case untouched.
  EXPECT_DEATH(
      {
        hle_vm_reserve(0, 0x6F000000);
        mach_enter();
      },
      "\\[win32hle\\] FATAL: no guest memory for a thread's stack");
  // Exactly 0x400000 bytes stay free. The stack takes them all, and the thread block that follows
  // has nowhere to go.
  EXPECT_DEATH(
      {
        hle_vm_reserve(0, 0x6F000000 - 0x400000);
        mach_enter();
      },
      "\\[win32hle\\] FATAL: no guest memory for a thread block");
}

}  // namespace
