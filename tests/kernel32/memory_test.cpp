// The Heap, Local, Global and Virtual families, pointer probes and the memory status.
#include <vector>

#include "k32_fixture.h"

namespace {

using k32_test::K32;
using K32Memory = K32;

constexpr u32 HEAP_ZERO_MEMORY = 0x08;
constexpr u32 HEAP_REALLOC_IN_PLACE_ONLY = 0x10;
constexpr u32 GMEM_MOVEABLE = 0x02;
constexpr u32 ZEROINIT = 0x40;
constexpr u32 MEM_COMMIT = 0x1000;
constexpr u32 MEM_RESERVE = 0x2000;
constexpr u32 MEM_DECOMMIT = 0x4000;
constexpr u32 MEM_RELEASE = 0x8000;

const u32 kClassSizes[39] = {32,   48,    64,    80,    96,    112,   128,   160,   192,  224,
                             256,  320,   384,   448,   512,   640,   768,   896,   1024, 1280,
                             1536, 1792,  2048,  2560,  3072,  3584,  4096,  5120,  6144, 7168,
                             8192, 10240, 12288, 14336, 16384, 20480, 24576, 28672, 32768};

bool all_bytes(u32 a, u32 n, u8 v) {
  for (u32 i = 0; i < n; ++i) {
    if (rd8(a + i) != v) return false;
  }
  return true;
}

TEST_F(K32Memory, FixedAnswers) {
  struct row {
    const char* what;
    u32 got, want;
  };
  const row rows[] = {
      {"HeapCreate", k_HeapCreate(0, 0x1000, 0), 1},
      {"HeapDestroy", k_HeapDestroy(1), 1},
      {"GetProcessHeap", k_GetProcessHeap(), 1},
      {"HeapValidate", k_HeapValidate(1, 0, 0x12345678), 1},
      {"LocalLock", k_LocalLock(0x10000010), 0x10000010},
      {"LocalUnlock", k_LocalUnlock(0x10000010), 1},
      {"GlobalHandle", k_GlobalHandle(0x10000020), 0x10000020},
      {"GlobalFlags", k_GlobalFlags(0x10000020), 0},
      {"FlushInstructionCache", k_FlushInstructionCache(0xFFFFFFFF, 0x401000, 64), 1},
      {"IsBadReadPtr(0, 0)", k_IsBadReadPtr(0, 0), 0},
      {"IsBadReadPtr(0, 4)", k_IsBadReadPtr(0, 4), 1},
      {"IsBadReadPtr(0xFFFF, 1)", k_IsBadReadPtr(0xFFFF, 1), 1},
      {"IsBadReadPtr(0x10000, 4)", k_IsBadReadPtr(0x10000, 4), 0},
      {"IsBadWritePtr(0x10000, 4)", k_IsBadWritePtr(0x10000, 4), 0},
      {"IsBadWritePtr(0x100, 4)", k_IsBadWritePtr(0x100, 4), 1},
      {"IsBadWritePtr(0x100, 0)", k_IsBadWritePtr(0x100, 0), 0},
      {"IsBadCodePtr(0)", k_IsBadCodePtr(0), 1},
      {"IsBadCodePtr(0xFFFF)", k_IsBadCodePtr(0xFFFF), 1},
      {"IsBadCodePtr(0x10000)", k_IsBadCodePtr(0x10000), 0},
  };
  for (const row& r : rows) EXPECT_EQ(r.got, r.want) << r.what;
  EXPECT_EQ(hle_get_last_error(), 0u);
}

TEST_F(K32Memory, HeapBlocksOfEveryClassAndOwnRegions) {
  std::vector<u32> lengths;
  for (u32 size : kClassSizes) lengths.push_back(size - 16);
  lengths.insert(lengths.end(), {32753, 65520, 65521, 300000});
  std::vector<u32> blocks;
  for (u32 len : lengths) {
    const u32 b = k_HeapAlloc(1, HEAP_ZERO_MEMORY, len);
    ASSERT_NE(b, 0u) << len;
    EXPECT_EQ(b % 16, 0u) << len;
    EXPECT_EQ(k_HeapSize(1, 0, b), len);
    EXPECT_EQ(k_LocalSize(b), len);
    EXPECT_EQ(k_GlobalSize(b), len);
    EXPECT_TRUE(all_bytes(b, len, 0)) << len;
    guest_fill(b, 0x5A, len);  // the whole length is usable
    blocks.push_back(b);
  }
  for (size_t i = 0; i < blocks.size(); ++i) {
    EXPECT_TRUE(all_bytes(blocks[i], lengths[i], 0x5A)) << "block " << i << " was overwritten";
    EXPECT_EQ(k_HeapFree(1, 0, blocks[i]), 1u);
    // A freed block is no block any more.
    EXPECT_EQ(k_HeapSize(1, 0, blocks[i]), 0xFFFFFFFFu);
    EXPECT_EQ(k_LocalSize(blocks[i]), 0u);
    EXPECT_EQ(k_GlobalSize(blocks[i]), 0u);
  }
  EXPECT_EQ(hle_get_last_error(), 0u);
}

TEST_F(K32Memory, ZeroingOnlyOnRequestWhenABlockIsReused) {
  const u32 a = k_HeapAlloc(1, 0, 100);
  guest_fill(a, 0xAB, 100);
  k_HeapFree(1, 0, a);
  const u32 b = k_HeapAlloc(1, 0, 100);
  ASSERT_EQ(b, a);  // last freed, first reused
  // The first word holds the free-list link; the rest keeps the old bytes.
  EXPECT_TRUE(all_bytes(b + 4, 96, 0xAB));
  k_HeapFree(1, 0, b);
  const u32 c = k_HeapAlloc(1, HEAP_ZERO_MEMORY, 100);
  ASSERT_EQ(c, a);
  EXPECT_TRUE(all_bytes(c, 100, 0));

  // The same for LocalAlloc and GlobalAlloc with their ZEROINIT flag.
  guest_fill(c, 0xAB, 100);
  k_HeapFree(1, 0, c);
  const u32 d = k_LocalAlloc(0, 100);
  EXPECT_TRUE(all_bytes(d + 4, 96, 0xAB));
  EXPECT_EQ(k_LocalFree(d), 0u);
  const u32 e = k_LocalAlloc(ZEROINIT, 100);
  EXPECT_TRUE(all_bytes(e, 100, 0));
  guest_fill(e, 0xAB, 100);
  EXPECT_EQ(k_GlobalFree(e), 0u);
  const u32 f = k_GlobalAlloc(ZEROINIT, 100);
  ASSERT_EQ(f, a);
  EXPECT_TRUE(all_bytes(f, 100, 0));
}

TEST_F(K32Memory, HeapAllocFailureSetsLastError8) {
  EXPECT_EQ(k_HeapAlloc(1, 0, 0xFFFFFFF0u), 0u);
  EXPECT_EQ(hle_get_last_error(), 8u);
  // Local and Global report nothing.
  hle_set_last_error(0);
  EXPECT_EQ(k_LocalAlloc(0, 0xFFFFFFF0u), 0u);
  EXPECT_EQ(k_GlobalAlloc(0, 0xFFFFFFF0u), 0u);
  EXPECT_EQ(hle_get_last_error(), 0u);
}

TEST_F(K32Memory, HeapReAllocInPlaceOnlyShrinks) {
  const u32 a = k_HeapAlloc(1, 0, 100);  // class 6 holds 112 bytes
  EXPECT_EQ(k_HeapReAlloc(1, HEAP_REALLOC_IN_PLACE_ONLY, a, 110), 0u);
  EXPECT_EQ(hle_get_last_error(), 8u);
  EXPECT_EQ(k_HeapSize(1, 0, a), 100u);
  hle_set_last_error(0);
  EXPECT_EQ(k_HeapReAlloc(1, HEAP_REALLOC_IN_PLACE_ONLY, a, 100), a);
  EXPECT_EQ(k_HeapReAlloc(1, HEAP_REALLOC_IN_PLACE_ONLY, a, 40), a);
  EXPECT_EQ(k_HeapSize(1, 0, a), 40u);
  EXPECT_EQ(hle_get_last_error(), 0u);
  // Not a block: a null pointer or a freed block fail the same way.
  EXPECT_EQ(k_HeapReAlloc(1, HEAP_REALLOC_IN_PLACE_ONLY, 0, 4), 0u);
  EXPECT_EQ(hle_get_last_error(), 8u);
  k_HeapFree(1, 0, a);
  hle_set_last_error(0);
  EXPECT_EQ(k_HeapReAlloc(1, HEAP_REALLOC_IN_PLACE_ONLY, a, 4), 0u);
  EXPECT_EQ(hle_get_last_error(), 8u);
}

TEST_F(K32Memory, HeapReAllocMovesKeepsAndZeroes) {
  EXPECT_NE(k_HeapReAlloc(1, 0, 0, 24), 0u);  // null allocates
  const u32 a = k_HeapAlloc(1, 0, 100);
  guest_fill(a, 0x11, 100);
  // Within the class: in place, zeroing the growth on request.
  EXPECT_EQ(k_HeapReAlloc(1, HEAP_ZERO_MEMORY, a, 112), a);
  EXPECT_TRUE(all_bytes(a, 100, 0x11));
  EXPECT_TRUE(all_bytes(a + 100, 12, 0));
  // Beyond it: a new block with the old content and zeroed growth.
  const u32 b = k_HeapReAlloc(1, HEAP_ZERO_MEMORY, a, 5000);
  ASSERT_NE(b, 0u);
  EXPECT_NE(b, a);
  EXPECT_EQ(k_HeapSize(1, 0, b), 5000u);
  EXPECT_TRUE(all_bytes(b, 100, 0x11));
  EXPECT_TRUE(all_bytes(b + 112, 5000 - 112, 0));
  EXPECT_EQ(k_HeapSize(1, 0, a), 0xFFFFFFFFu);
  // Local and Global resize the same way.
  const u32 c = k_LocalReAlloc(b, 9000, ZEROINIT);
  EXPECT_TRUE(all_bytes(c, 100, 0x11));
  EXPECT_TRUE(all_bytes(c + 5000, 4000, 0));
  const u32 d = k_GlobalReAlloc(c, 20, 0);
  EXPECT_EQ(d, c);
  EXPECT_EQ(k_GlobalSize(d), 20u);
  // A pointer that is not a block gives 0 and no last error.
  EXPECT_EQ(k_HeapReAlloc(1, 0, a, 8), 0u);
  EXPECT_EQ(hle_get_last_error(), 0u);
}

TEST_F(K32Memory, GlobalMoveableHandlesAreTheBlocksAndLocksDoNotCount) {
  const u32 h = k_GlobalAlloc(GMEM_MOVEABLE | ZEROINIT, 64);
  ASSERT_NE(h, 0u);
  // Every lock gives the block itself; unlocking always reports "still locked"; no lock count
  // is kept, so GlobalFlags reports 0 whatever the locks.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(k_GlobalLock(h), h);
  EXPECT_EQ(k_GlobalFlags(h), 0u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(k_GlobalUnlock(h), 1u);
  EXPECT_EQ(k_GlobalUnlock(h), 1u);
  EXPECT_EQ(k_GlobalFlags(h), 0u);
  const u32 p = k_GlobalLock(h);
  EXPECT_EQ(k_GlobalHandle(p), h);
  EXPECT_EQ(k_GlobalSize(h), 64u);
  wr32(p, 0xCAFEF00D);
  // Reallocating a moveable handle may move it; the content follows.
  const u32 h2 = k_GlobalReAlloc(h, 4096, GMEM_MOVEABLE);
  ASSERT_NE(h2, 0u);
  EXPECT_EQ(rd32(k_GlobalLock(h2)), 0xCAFEF00Du);
  EXPECT_EQ(k_GlobalFree(h2), 0u);
  EXPECT_EQ(k_GlobalSize(h2), 0u);
  // Freeing null and foreign pointers is harmless.
  EXPECT_EQ(k_GlobalFree(0), 0u);
  EXPECT_EQ(k_LocalFree(0), 0u);
  EXPECT_EQ(k_HeapFree(1, 0, 0), 1u);
}

TEST_F(K32Memory, VirtualAllocCommittedRangeReadsZero) {
  const u32 a = k_VirtualAlloc(0, 1, MEM_RESERVE | MEM_COMMIT, 4);
  ASSERT_NE(a, 0u);
  EXPECT_EQ(a % 0x10000, 0u);
  EXPECT_GE(a, 0x10000000u);
  EXPECT_TRUE(all_bytes(a, 4096, 0));
  // An address inside a recorded range gives its page; nothing is cleared.
  wr32(a + 0x234, 7);
  EXPECT_EQ(k_VirtualAlloc(a + 0x234, 16, MEM_COMMIT, 4), a);
  EXPECT_EQ(rd32(a + 0x234), 7u);
  // Reserve-then-commit: the commit of a page inside the reservation returns that page.
  const u32 r = k_VirtualAlloc(0, 0x20000, MEM_RESERVE, 1);
  ASSERT_NE(r, 0u);
  EXPECT_NE(r, a);
  EXPECT_EQ(k_VirtualAlloc(r + 0x1F001, 0x1000, MEM_COMMIT, 4), r + 0x1F000);
  wr32(r + 0x1FFFC, 1);  // the last word of the range is usable
}

TEST_F(K32Memory, VirtualAllocFailures) {
  EXPECT_EQ(k_VirtualAlloc(0, 0, MEM_COMMIT, 4), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
  hle_set_last_error(0);
  EXPECT_EQ(k_VirtualAlloc(0, 0xFFFFF001u, MEM_COMMIT, 4), 0u);
  EXPECT_EQ(hle_get_last_error(), 8u);
  hle_set_last_error(0);
  EXPECT_EQ(k_VirtualAlloc(0, 0x70000000u, MEM_COMMIT, 4), 0u);  // no first-fit gap that large
  EXPECT_EQ(hle_get_last_error(), 8u);
  hle_set_last_error(0);
  EXPECT_EQ(k_VirtualAlloc(0x8000, 0x1000, MEM_COMMIT, 4), 0u);  // below 64 KB
  EXPECT_EQ(hle_get_last_error(), 8u);
  hle_set_last_error(0);
  EXPECT_EQ(k_VirtualFree(0x20000000, 0, MEM_RELEASE), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
}

TEST_F(K32Memory, VirtualAllocAtAnAddress) {
  // A fixed request starts at its 64 KB boundary; the guest range covers every page asked for,
  // the recorded range only the rounded size from that start.
  const u32 a = k_VirtualAlloc(0x30008000, 0x10000, MEM_RESERVE | MEM_COMMIT, 4);
  ASSERT_EQ(a, 0x30000000u);
  wr32(0x30017FFC, 5);
  const u32 rec = hle_alloc_guest(28);
  ASSERT_EQ(k_VirtualQuery(0x3000F000, rec, 28), 28u);
  EXPECT_EQ(rd32(rec + 4), 0x30000000u);
  EXPECT_EQ(rd32(rec + 12), 0x1000u);
  ASSERT_EQ(k_VirtualQuery(0x30017000, rec, 28), 28u);
  EXPECT_EQ(rd32(rec + 4), 0x30010000u);  // not recorded: its 64 KB boundary
  hle_set_last_error(0);
  EXPECT_EQ(k_VirtualFree(0x30017000, 0, MEM_RELEASE), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
  // The range is taken: a second request there fails.
  EXPECT_EQ(k_VirtualAlloc(0x30040000, 0x1000, MEM_COMMIT, 4), 0x30040000u);
  EXPECT_EQ(k_VirtualAlloc(0x30040000 - 0x10000, 0x20000, MEM_COMMIT, 4), 0u);
  EXPECT_EQ(hle_get_last_error(), 8u);
  EXPECT_EQ(k_VirtualFree(0x3000F000, 0, MEM_RELEASE), 1u);  // by any address inside
  EXPECT_EQ(k_VirtualAlloc(0x30000000, 0x10000, MEM_COMMIT, 4), 0x30000000u);
}

TEST_F(K32Memory, VirtualQueryInsideOutsideAndShortRecords) {
  const u32 a = k_VirtualAlloc(0, 0x5000, MEM_COMMIT, 4);
  const u32 rec = buf(28);
  struct row {
    u32 address;
    u32 want[7];
  };
  const row rows[] = {
      {a, {a, a, 4, 0x5000, 0x1000, 4, 0x20000}},
      {a + 0x2345, {a + 0x2000, a, 4, 0x3000, 0x1000, 4, 0x20000}},
      {a + 0x4FFF, {a + 0x4000, a, 4, 0x1000, 0x1000, 4, 0x20000}},
      // Past the range, and any other address: a single committed page.
      {a + 0x5000, {a + 0x5000, a, 4, 0x1000, 0x1000, 4, 0x20000}},
      {0x00401234, {0x00401000, 0x00400000, 4, 0x1000, 0x1000, 4, 0x20000}},
      {0x7FFFFFFF, {0x7FFFF000, 0x7FFF0000, 4, 0x1000, 0x1000, 4, 0x20000}},
  };
  for (const row& r : rows) {
    guest_fill(rec, k32_test::kFill, 28 + k32_test::kGuard);
    ASSERT_EQ(k_VirtualQuery(r.address, rec, 28), 28u);
    for (u32 i = 0; i < 7; ++i)
      EXPECT_EQ(rd32(rec + 4 * i), r.want[i]) << std::hex << r.address << " field " << i;
    EXPECT_TRUE(untouched_from(rec, 28, 28));
  }
  guest_fill(rec, k32_test::kFill, 28);
  EXPECT_EQ(k_VirtualQuery(a, rec, 27), 0u);
  EXPECT_EQ(k_VirtualQuery(a, 0, 28), 0u);
  EXPECT_TRUE(untouched_from(rec, 0, 28));
}

TEST_F(K32Memory, VirtualFreeDecommitZeroesAndKeepsTheRange) {
  const u32 a = k_VirtualAlloc(0, 0x4000, MEM_COMMIT, 4);
  guest_fill(a, 0x77, 0x4000);
  // From the page of the address to the end of the pages the size reaches.
  EXPECT_EQ(k_VirtualFree(a + 0x1010, 0x1000, MEM_DECOMMIT), 1u);
  EXPECT_TRUE(all_bytes(a, 0x1000, 0x77));
  EXPECT_TRUE(all_bytes(a + 0x1000, 0x2000, 0));
  EXPECT_TRUE(all_bytes(a + 0x3000, 0x1000, 0x77));
  // Size 0: to the end of the range; the memory stays usable.
  EXPECT_EQ(k_VirtualFree(a + 0x3FFF, 0, MEM_DECOMMIT), 1u);
  EXPECT_TRUE(all_bytes(a + 0x3000, 0x1000, 0));
  EXPECT_TRUE(all_bytes(a, 0x1000, 0x77));
  wr32(a + 0x3000, 9);
  EXPECT_EQ(rd32(a + 0x3000), 9u);
  // A size reaching past the range stops at its end.
  EXPECT_EQ(k_VirtualFree(a + 0x3000, 0x100000, MEM_DECOMMIT), 1u);
  EXPECT_EQ(rd32(a + 0x3000), 0u);
  // Neither flag: nothing happens, result 1.
  EXPECT_EQ(k_VirtualFree(a, 0, 0), 1u);
  EXPECT_TRUE(all_bytes(a, 0x1000, 0x77));
}

TEST_F(K32Memory, VirtualFreeReleaseForgetsTheRange) {
  const u32 rec = hle_alloc_guest(28);  // the heap's region first, so it does not take the freed range
  const u32 a = k_VirtualAlloc(0, 0x3000, MEM_COMMIT, 4);
  EXPECT_EQ(k_VirtualFree(a + 0x2000, 0x1234, MEM_RELEASE), 1u);  // whatever address and size say
  EXPECT_EQ(k_VirtualFree(a, 0, MEM_RELEASE), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
  k_VirtualQuery(a + 0x1000, rec, 28);
  EXPECT_EQ(rd32(rec + 12), 0x1000u);
  // The released range is free again for the next first-fit request.
  EXPECT_EQ(k_VirtualAlloc(0, 0x10000, MEM_COMMIT, 4), a);
}

TEST_F(K32Memory, AFullRegionTableLeavesNewRangesUnrecorded) {
  std::vector<u32> ranges;
  for (int i = 0; i < 1024; ++i) {
    const u32 r = k_VirtualAlloc(0, 0x1000, MEM_COMMIT, 4);
    ASSERT_NE(r, 0u);
    ranges.push_back(r);
  }
  const u32 extra = k_VirtualAlloc(0, 0x1000, MEM_COMMIT, 4);
  ASSERT_NE(extra, 0u);
  wr32(extra, 1);
  EXPECT_EQ(k_VirtualFree(extra, 0, MEM_RELEASE), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
  EXPECT_EQ(k_VirtualFree(ranges[5], 0, MEM_RELEASE), 1u);
  const u32 again = k_VirtualAlloc(0, 0x1000, MEM_COMMIT, 4);
  EXPECT_EQ(k_VirtualFree(again, 0, MEM_RELEASE), 1u);  // recorded in the freed entry
}

TEST_F(K32Memory, VirtualProtectAndGlobalMemoryStatusRecords) {
  const u32 old = buf(4);
  EXPECT_EQ(k_VirtualProtect(0x10000000, 0x1000, 0x40, old), 1u);
  EXPECT_EQ(rd32(old), 4u);
  EXPECT_TRUE(untouched_from(old, 4, 4));
  EXPECT_EQ(k_VirtualProtect(0x10000000, 0x1000, 0x40, 0), 1u);

  const u32 st = buf(32);
  wr32(st, 0);  // the caller's dwLength is not consulted
  EXPECT_EQ(k_GlobalMemoryStatus(st), 0u);
  const u32 want[8] = {32, 50, 0x40000000, 0x20000000, 0x40000000, 0x20000000, 0x7FFE0000, 0x60000000};
  for (u32 i = 0; i < 8; ++i) EXPECT_EQ(rd32(st + 4 * i), want[i]) << "field " << i;
  EXPECT_TRUE(untouched_from(st, 32, 32));
  EXPECT_EQ(k_GlobalMemoryStatus(0), 0u);
}

}  // namespace
