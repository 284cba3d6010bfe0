// The guest heap: size classes, the own-region path, reuse, resizing and foreign pointers.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "runtime/memory.h"
#include "support/guest.h"

namespace {

using Heap = tov_test::GuestTest;

u32 header_word(const void* p, u32 off) { return rd32(guest_addr(p) - 16 + off); }

// The class sizes as they are listed, not as computed.
const u32 kClassSizes[39] = {32,   48,    64,    80,    96,    112,   128,   160,   192,  224,
                             256,  320,   384,   448,   512,   640,   768,   896,   1024, 1280,
                             1536, 1792,  2048,  2560,  3072,  3584,  4096,  5120,  6144, 7168,
                             8192, 10240, 12288, 14336, 16384, 20480, 24576, 28672, 32768};

TEST_F(Heap, EveryLengthGoesToTheSmallestClassThatHoldsIt) {
  for (u32 cls = 0; cls < 39; ++cls) {
    const u32 lo = cls == 0 ? 0 : kClassSizes[cls - 1] - 15;  // one byte over the class below
    const u32 hi = kClassSizes[cls] - 16;
    for (u32 len : {lo, hi}) {
      void* p = hle_heap_alloc(len, 0);
      ASSERT_NE(p, nullptr);
      EXPECT_EQ(header_word(p, 8), cls) << "length " << len;
      hle_free(p);
    }
  }
}

TEST_F(Heap, HeaderAndAlignment) {
  void* p = hle_heap_alloc(0, 0);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(guest_addr(p) % 16, 0u);
  EXPECT_EQ(header_word(p, 0), 0u);
  EXPECT_EQ(std::memcmp(static_cast<u8*>(p) - 12, "PAEH", 4), 0);
  EXPECT_EQ(header_word(p, 8), 0u);
  EXPECT_EQ(header_word(p, 12), 0u);
  EXPECT_EQ(hle_heap_ok(p), 1);
  EXPECT_EQ(hle_heap_size(p), 0u);
}

TEST_F(Heap, ClassBlocksAreCarvedInOrderFromOneMegabyteRegions) {
  // 32 blocks of 32 KB fill the first region exactly (reaching its end is allowed).
  for (u32 i = 0; i < 32; ++i) ASSERT_EQ(guest_addr(hle_heap_alloc(32752, 0)), 0x10000000u + i * 32768 + 16);
  void* a = hle_heap_alloc(16, 0);
  void* b = hle_heap_alloc(16, 0);
  EXPECT_EQ(guest_addr(a), 0x10100000u + 16);
  EXPECT_EQ(guest_addr(b), guest_addr(a) + 32);
  // After 31 more, the next large class block no longer fits; the rest of the region is dropped.
  for (u32 i = 0; i < 31; ++i) hle_heap_alloc(32752, 0);
  EXPECT_EQ(guest_addr(hle_heap_alloc(32752, 0)), 0x10200000u + 16);
  EXPECT_EQ(guest_addr(hle_heap_alloc(16, 0)), 0x10200000u + 32768 + 16);
}

TEST_F(Heap, LargeBlocksGetARegionOfTheirOwn) {
  void* p = hle_heap_alloc(32753, 1);
  ASSERT_NE(p, nullptr);
  const u32 start = guest_addr(p) - 16;
  EXPECT_EQ(start % 0x10000, 0u);
  EXPECT_EQ(header_word(p, 8), 255u);
  EXPECT_EQ(hle_vm_reserve(start, 1), 0u);                         // in use
  EXPECT_EQ(hle_vm_reserve(start + 0x10000, 1), start + 0x10000);  // 64 KB only
  hle_vm_release(start + 0x10000);
  hle_free(p);
  EXPECT_EQ(hle_vm_reserve(start, 1), start);  // given back
}

TEST_F(Heap, LengthLimits) {
  EXPECT_EQ(hle_heap_alloc(0xFFFEFFF0, 0), nullptr);
  EXPECT_EQ(hle_heap_alloc(0xFFFEFFEF, 0), nullptr);  // reaches the range search, which cannot place it
  EXPECT_EQ(hle_alloc(-1), nullptr);
  u32 ga = 123;
  EXPECT_EQ(tov_host_guest_alloc(-1, &ga), nullptr);
  EXPECT_EQ(ga, 0u);
  void* p = tov_host_guest_alloc(40, &ga);
  EXPECT_EQ(ga, guest_addr(p));
  tov_host_guest_free(p);
}

TEST_F(Heap, FreedBlocksAreReusedLastFreedFirst) {
  void* a = hle_heap_alloc(100, 0);
  void* b = hle_heap_alloc(100, 0);
  hle_free(a);
  hle_free(b);
  EXPECT_EQ(hle_heap_alloc(100, 0), b);
  EXPECT_EQ(hle_heap_alloc(97, 0), a);
  EXPECT_NE(hle_heap_alloc(100, 0), a);
}

TEST_F(Heap, ZeroFillOnlyWhenAsked) {
  u8* a = static_cast<u8*>(hle_heap_alloc(64, 0));
  std::memset(a, 0x5A, 64);
  hle_free(a);
  u8* b = static_cast<u8*>(hle_heap_alloc(64, 0));
  ASSERT_EQ(b, a);
  EXPECT_EQ(b[40], 0x5A);  // a reused block keeps old bytes
  hle_free(b);
  u8* c = static_cast<u8*>(hle_alloc(64));
  ASSERT_EQ(c, a);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(c[i], 0) << i;
}

TEST_F(Heap, ForeignAndDoubleFreesAreReportedAndIgnored) {
  void* p = hle_heap_alloc(8, 0);
  hle_free(p);
  testing::internal::CaptureStderr();
  hle_free(p);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("[win32hle] free of a block this heap did not hand out: "), std::string::npos) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1);
  EXPECT_EQ(hle_heap_ok(p), 0);
  EXPECT_EQ(hle_heap_size(p), 0u);
  EXPECT_EQ(hle_heap_realloc(p, 4, 0), nullptr);

  // A pointer into reserved but never allocated memory, one into unreserved guest memory, and
  // a forged header with an impossible class: all foreign, none faults.
  const u32 r = hle_vm_reserve(0, 0x10000);
  wr32(r + 4, 0x48454150);
  wr32(r + 8, 1000);
  for (u32 a : {r + 16, r + 0x100, 0x60000000u, 8u}) {
    testing::internal::CaptureStderr();
    hle_free(guest_host(a));
    err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("did not hand out"), std::string::npos) << std::hex << a;
    EXPECT_EQ(hle_heap_ok(guest_host(a)), 0);
  }
  hle_free(nullptr);
  EXPECT_EQ(hle_heap_ok(nullptr), 0);

  // A host block outside guest memory is foreign too, unless its header carries the magic.
  alignas(16) static u32 host[8] = {};
  testing::internal::CaptureStderr();
  hle_free(&host[4]);
  err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("did not hand out"), std::string::npos) << err;
  host[1] = 0x48454150;
  EXPECT_DEATH(hle_free(&host[4]), "FATAL: host pointer 0x[0-9a-f]+ handed to the guest");
}

TEST_F(Heap, ReallocInPlaceWithinTheClassAndMovedBeyondIt) {
  u8* p = static_cast<u8*>(hle_heap_alloc(100, 0));  // class 6, 128 bytes
  std::memset(p, 0xEE, 112);
  for (int i = 0; i < 100; ++i) p[i] = static_cast<u8>(i);
  EXPECT_EQ(hle_heap_realloc(p, 112, 1), p);
  EXPECT_EQ(hle_heap_size(p), 112u);
  for (int i = 100; i < 112; ++i) EXPECT_EQ(p[i], 0) << i;
  EXPECT_EQ(hle_heap_realloc(p, 50, 0), p);
  EXPECT_EQ(hle_heap_size(p), 50u);
  u8* q = static_cast<u8*>(hle_heap_realloc(p, 113, 1));
  ASSERT_NE(q, p);
  for (int i = 0; i < 50; ++i) ASSERT_EQ(q[i], i);
  for (int i = 50; i < 113; ++i) ASSERT_EQ(q[i], 0);
  EXPECT_EQ(hle_heap_ok(p), 0);  // the old block was freed
  void* n = hle_heap_realloc(nullptr, 10, 1);
  EXPECT_EQ(hle_heap_size(n), 10u);
}

TEST_F(Heap, ReallocOfAnOwnRegionUsesTheWholeRegion) {
  u8* p = static_cast<u8*>(hle_heap_alloc(40000, 0));
  EXPECT_EQ(hle_heap_realloc(p, 0x10000 - 16, 0), p);
  void* q = hle_heap_realloc(p, 0x10000 - 15, 0);
  EXPECT_NE(q, p);
  EXPECT_EQ(header_word(q, 8), 255u);
  // A failed move leaves the old block as it was.
  EXPECT_EQ(hle_heap_realloc(q, 0xFFFEFFF0, 0), nullptr);
  EXPECT_EQ(hle_heap_size(q), 0x10000u - 15);
}

TEST_F(Heap, ResizeOnlyLowersTheRecordedLength) {
  void* p = hle_heap_alloc(100, 0);
  hle_heap_resize(p, 200);
  EXPECT_EQ(hle_heap_size(p), 100u);
  hle_heap_resize(p, 40);
  EXPECT_EQ(hle_heap_size(p), 40u);
  EXPECT_EQ(header_word(p, 8), 6u);
}

TEST_F(Heap, ConcurrentThreadsNeverShareABlock) {
  constexpr u32 kThreads = 6, kRounds = 3000;
  std::atomic<int> bad{0};
  std::vector<std::thread> threads;
  for (u32 t = 0; t < kThreads; ++t) {
    threads.emplace_back([t, &bad] {
      // Every live block carries its owner's stamp; a block handed out twice loses it.
      std::vector<u32*> mine;
      for (u32 i = 0; i < kRounds; ++i) {
        const u32 len = 16 + (i % 7) * 40;
        auto* p = static_cast<u32*>(hle_heap_alloc(len, 0));
        if (!p) {
          bad++;
          return;
        }
        for (u32 w = 0; w < len / 4; ++w) p[w] = t;
        mine.push_back(p);
        if (i % 3 == 2) {
          hle_free(mine[i % mine.size()]);
          mine.erase(mine.begin() + i % mine.size());
        }
      }
      for (u32* q : mine) {
        for (u32 w = 0; w < hle_heap_size(q) / 4; ++w)
          if (q[w] != t) bad++;
        hle_free(q);
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(bad.load(), 0);
}

// In a fresh process, threads that race to the first allocation all wait for one reservation.
TEST(HeapFirstUse, RacingFirstAllocationsShareOneReservation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (g_mem_base) std::_Exit(3);  // not a fresh process
        std::atomic<bool> go{false};
        std::vector<void*> got(8);
        std::vector<std::thread> threads;
        for (int i = 0; i < 8; ++i)
          threads.emplace_back([&, i] {
            while (!go) {
            }
            got[i] = hle_alloc(24);
          });
        go = true;
        for (auto& th : threads) th.join();
        std::sort(got.begin(), got.end());
        const bool distinct = std::adjacent_find(got.begin(), got.end()) == got.end();
        for (void* p : got)
          if (!p || static_cast<u8*>(p) < g_mem_base + 0x10000000 ||
              static_cast<u8*>(p) >= g_mem_base + 0x10100000)
            std::_Exit(2);
        std::_Exit(distinct ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

}  // namespace
