// The per-thread scratch arena: bump allocation, nested marks, release and exhaustion.
#include <gtest/gtest.h>

#include <cstring>
#include <thread>

#include "runtime/memory.h"
#include "support/guest.h"

namespace {

using Scratch = tov_test::GuestTest;

TEST_F(Scratch, RequestsAreAlignedZeroedAndSixteenApart) {
  // The mark reads 0 until this thread makes its first request, and releasing 0 at that point is
  // accepted and answers 0.
  EXPECT_EQ(hle_scratch_mark(), 0u);
  EXPECT_EQ(hle_scratch_release(0), 0u);  // no arena yet
  const u32 a = hle_scratch(1);
  const u32 b = hle_scratch(1);
  EXPECT_EQ(a % 16, 0u);
  EXPECT_EQ(b, a + 16);
  // Dirties the bytes that c takes over below. After the release, a gets its 16 bytes back and c
  // lands on b, so reading zeros there proves that each request clears reused memory.
  guest_fill(b, 0xCC, 64);
  hle_scratch_release(0);
  EXPECT_EQ(hle_scratch(1), a);
  const u32 c = hle_scratch(40);
  EXPECT_EQ(c, b);
  for (u32 i = 0; i < 40; ++i) ASSERT_EQ(rd8(c + i), 0) << i;
  const char text[] = "CreateWindow";
  const u32 d = hle_scratch_copy(text, sizeof text);
  EXPECT_STREQ(guest_str(d), text);
}

TEST_F(Scratch, MarksNest) {
  const u32 outer_block = hle_scratch(24);
  const u32 outer = hle_scratch_mark();
  const u32 first = hle_scratch(8);
  const u32 inner = hle_scratch_mark();
  hle_scratch(100);
  EXPECT_EQ(hle_scratch_release(inner), inner);
  wr32(first, 0x11223344);
  EXPECT_EQ(hle_scratch_release(outer), outer);
  EXPECT_EQ(hle_scratch(8), first);
  // The mark is the exact end of the last block, first + 8. Rounding up to 16 is left to the next
  // request.
  EXPECT_EQ(hle_scratch_mark(), first + 8);
  EXPECT_GT(first, outer_block);
}

TEST_F(Scratch, ThreadsHaveTheirOwnArena) {
  const u32 mine = hle_scratch(4);
  // Starts at 1 so that the expected 0 can only have come from the thread.
  u32 theirs = 0, their_mark_before = 1;
  std::thread th([&] {
    their_mark_before = hle_scratch_mark();
    theirs = hle_scratch(4);
  });
  th.join();
  EXPECT_EQ(their_mark_before, 0u);
  EXPECT_NE(theirs, 0u);
  EXPECT_GE(theirs > mine ? theirs - mine : mine - theirs, 0x40000u);
}

TEST_F(Scratch, TheWholeArenaIsUsableAndOneByteMoreIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const u32 a = hle_scratch(0x20000);
  // 0x20000 + 0x1FFF0 + 0x10 = 0x40000, so the last request ends exactly on the limit.
  hle_scratch(0x20000 - 16);
  hle_scratch(16);  // exactly 256 KB in total
  EXPECT_EQ(hle_scratch_mark(), a + 0x40000);
  hle_scratch_release(0);
  EXPECT_DEATH(
      {
        hle_scratch(0x40000);
        hle_scratch(1);
      },
      "\\[win32hle\\] FATAL: guest scratch exhausted \\(1 bytes\\)");
  // Added to an address, this size would wrap round 32 bits, so it must be refused by its size and
  // not by a wrapped end.
  EXPECT_DEATH(hle_scratch(0xFFFFFFF0u), "guest scratch exhausted \\(4294967280 bytes\\)");
  EXPECT_DEATH(hle_scratch_release(a - 16), "FATAL: scratch mark");
}

TEST_F(Scratch, NoGuestMemoryForTheArenaIsFatal) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        hle_vm_reserve(0, 0x6F000000);
        hle_scratch(1);
      },
      "FATAL: no guest memory for scratch");
}

}  // namespace
