// Guest ranges: first-fit placement, fixed requests, release, zeroing and the table limit.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/virtual_memory.h"
#include "runtime/memory.h"
#include "support/guest.h"
#include "support/process.h"

namespace {

using tov_test::GuestTest;
using AddressSpace = GuestTest;

TEST_F(AddressSpace, FirstFitSkipsHolesThatAreTooSmall) {
  EXPECT_EQ(hle_vm_reserve(0, 1), 0x10000000u);
  EXPECT_EQ(hle_vm_reserve(0, 1), 0x10010000u);
  EXPECT_EQ(hle_vm_reserve(0, 1), 0x10020000u);
  hle_vm_release(0x10010000);
  EXPECT_EQ(hle_vm_reserve(0, 0x20000), 0x10030000u);
  // The 64 KB hole is still there for a request that fits it.
  EXPECT_EQ(hle_vm_reserve(0, 0x10000), 0x10010000u);
}

// A span is inside when every byte lies in reserved ranges, which may touch one another.
TEST_F(AddressSpace, SpanCheck) {
  const u32 a = hle_vm_reserve(0x20000000, 0x10000);
  ASSERT_EQ(hle_vm_reserve(0x20010000, 0x10000), 0x20010000u);  // touches the first
  ASSERT_EQ(hle_vm_reserve(0x20030000, 0x10000), 0x20030000u);  // after a hole
  struct span {
    u32 addr, len;
    bool ok;
  };
  for (const span c :
       {span{a, 0x10000, true}, span{a, 0x20000, true}, span{a + 0xFFFF, 2, true}, span{a, 0x20001, false},
        span{0x20030000, 0x10000, true}, span{0x2001FFFF, 0x10002, false}, span{0x30000000, 1, false},
        span{0x30000000, 0, true}, span{0xFFFFFFFF, 0, true}, span{0x20030000, 0xFFFFFFFF, false},
        span{0, 1, false}}) {
    EXPECT_EQ(guest_span_ok(c.addr, c.len), c.ok) << std::hex << c.addr << " + " << c.len;
  }
  hle_vm_release(0x20010000);
  EXPECT_FALSE(guest_span_ok(a, 0x10001));
}

// A span of counted items: a count whose bytes would wrap past 4 GB in 32 bits is refused.
TEST_F(AddressSpace, ItemSpansCannotWrap) {
  const u32 a = hle_vm_reserve(0x20000000, 0x10000);
  struct items {
    u64 count;
    u32 item, head;
    bool ok;
  };
  for (const items c :
       {items{0x1000, 16, 0, true}, items{0x1000, 16, 1, false}, items{0xFFF, 16, 16, true},
        items{0x40000000, 4, 0, false}, items{0x40000001, 4, 0, false}, items{0x10000001, 16, 0, false},
        items{~u64{0}, 4, 0, false}, items{0xFFFFFFFFull, 1, 1, false}, items{0, 4, 0x10000, true}}) {
    EXPECT_EQ(guest_items_ok(a, c.count, c.item, c.head), c.ok) << std::hex << c.count << " x " << c.item;
  }
  // A negative count handed over from a signed word.
  EXPECT_FALSE(guest_items_ok(a, static_cast<u64>(static_cast<i64>(-1)), 16));
}

TEST_F(AddressSpace, FirstFitWindowEndsBelowTheShimAddresses) {
  EXPECT_EQ(hle_vm_reserve(0, 0x6F000000), 0x10000000u);
  EXPECT_EQ(hle_vm_reserve(0, 1), 0u);
  hle_vm_release(0x10000000);
  EXPECT_EQ(hle_vm_reserve(0, 0x6F000001), 0u);
  EXPECT_EQ(hle_vm_reserve(0, 0xFFFF0001), 0u);
}

TEST_F(AddressSpace, RangesBelowTheWindowDoNotBlockTheSearch) {
  tov_test::fake_image image(0x400000, 0x100000);
  EXPECT_EQ(hle_vm_reserve(0, 1), 0x10000000u);
}

TEST_F(AddressSpace, FixedRequests) {
  struct Case {
    u32 address, size, expected;
  };
  const Case cases[] = {
      {0x00400000, 0x1000, 0x00400000},   // free
      {0x00400000, 0x1000, 0},            // overlaps the first
      {0x0040F000, 0x2000, 0},            // its end reaches into the first
      {0x00412345, 0x10, 0x00410000},     // rounded down to 64 KB
      {0x00008000, 16, 0},                // starts below 64 KB
      {0xFFFF8000, 0x10000, 0},           // ends above 4 GB
      {0xFFFF0000, 0x10000, 0xFFFF0000},  // ends exactly at 4 GB
      {0x80000000, 0, 0},                 // size 0
  };
  for (const Case& c : cases)
    EXPECT_EQ(hle_vm_reserve(c.address, c.size), c.expected) << std::hex << c.address << " " << c.size;
  EXPECT_EQ(hle_vm_reserve(0, 0), 0u);
}

TEST_F(AddressSpace, ReservedRangesAreZeroAndWritable) {
  const u32 a = hle_vm_reserve(0, 0x30000);
  ASSERT_NE(a, 0u);
  for (u32 off = 0; off < 0x30000; off += 0x1000) ASSERT_EQ(rd32(a + off), 0u);
  wr32(a + 0x2FFFC, 0xCAFEBABE);
  EXPECT_EQ(rd32(a + 0x2FFFC), 0xCAFEBABEu);
}

TEST_F(AddressSpace, ReleaseOnlyAtTheStartAndReusedRangesAreFresh) {
  const u32 a = hle_vm_reserve(0, 0x20000);
  wr32(a + 0x10000, 77);
  hle_vm_release(a + 0x10000);  // inside, not the start: ignored
  EXPECT_EQ(rd32(a + 0x10000), 77u);
  EXPECT_EQ(hle_vm_reserve(a, 1), 0u);
  hle_vm_release(a);
  EXPECT_EQ(hle_vm_reserve(a, 0x20000), a);
  EXPECT_EQ(rd32(a + 0x10000), 0u);
}

TEST_F(AddressSpace, ZeroClearsExactlyTheRange) {
  const u32 page = tov_vm_page_size();
  const u32 a = hle_vm_reserve(0, 0x40000);
  struct Case {
    u32 offset, length;
  };
  // Within one page, across one boundary, and covering whole pages with ragged ends.
  const Case cases[] = {{100, 10}, {page - 5, 10}, {page / 2, 3 * page}, {0, 4 * page}};
  for (const Case& c : cases) {
    guest_fill(a, 0xAB, 6 * page);
    hle_vm_zero(a + c.offset, c.length);
    for (u32 i = 0; i < 6 * page; ++i) {
      const bool inside = i >= c.offset && i < c.offset + c.length;
      ASSERT_EQ(rd8(a + i), inside ? 0 : 0xAB)
          << "offset " << c.offset << " length " << c.length << " at " << i;
    }
  }
}

TEST_F(AddressSpace, TableHoldsAtMost8192Ranges) {
  for (u32 i = 0; i < 8192; ++i) ASSERT_NE(hle_vm_reserve(0, 1), 0u) << i;
  EXPECT_EQ(hle_vm_reserve(0, 1), 0u);
  EXPECT_EQ(hle_vm_reserve(0x00400000, 1), 0u);
  hle_vm_release(0x10000000);
  EXPECT_EQ(hle_vm_reserve(0, 1), 0x10000000u);
}

TEST(AddressSpaceFatal, HostPointerOutsideTheReservation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  hle_mem_init();
  int local = 0;
  EXPECT_DEATH(guest_addr(&local),
               "\\[win32hle\\] FATAL: host pointer 0x[0-9a-f]+ handed to the guest \\(not in guest memory at "
               "0x[0-9a-f]+\\)");
}

// Leaves room for 1 GB more of address space, not for the 4 GB reservation.
void limit_address_space() {
  unsigned long pages = 0;
  FILE* f = std::fopen("/proc/self/statm", "r");
  if (!f || std::fscanf(f, "%lu", &pages) != 1) std::abort();
  std::fclose(f);
  const rlim_t limit = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (rlim_t{1} << 30);
  struct rlimit rl;
  rl.rlim_cur = rl.rlim_max = limit;
  setrlimit(RLIMIT_AS, &rl);
}

TEST(AddressSpaceFatal, NoRoomForTheReservation) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_DEATH(
      {
        limit_address_space();
        hle_mem_init();
      },
      "\\[win32hle\\] FATAL: cannot reserve guest address space");
}

TEST(HostVm, FileViewsMapTheFileSharedOrCopyOnWrite) {
  tov_test::temp_dir dir;
  const u32 page = tov_vm_page_size();
  std::string content(2 * page, 'x');
  content[0] = 'A';
  content[page] = 'B';
  dir.write("view.bin", content);
  hle_mem_init();
  tov_reset_all();
  const u32 a = hle_vm_reserve(0, 2 * page);
  int fd = ::open(dir.file("view.bin").c_str(), O_RDWR);
  ASSERT_GE(fd, 0);
  // Copy-on-write: the guest sees the file, the file never sees the guest's writes.
  ASSERT_EQ(tov_vm_map_file(guest_host(a), 2 * page, fd, 0, 1, 1), 0);
  EXPECT_EQ(rd8(a), 'A');
  wr8(a, 'C');
  EXPECT_EQ(tov_test::read_file(dir.file("view.bin"))[0], 'A');
  // Shared and writable, at an offset: writes reach the file.
  ASSERT_EQ(tov_vm_replace(guest_host(a), 2 * page, 1), 0);
  ASSERT_EQ(tov_vm_map_file(guest_host(a), page, fd, page, 1, 0), 0);
  EXPECT_EQ(rd8(a), 'B');
  wr8(a + 1, 'D');
  EXPECT_EQ(tov_test::read_file(dir.file("view.bin"))[page + 1], 'D');
  // A view past the end of the file is refused instead of faulting later.
  EXPECT_EQ(tov_vm_map_file(guest_host(a), 2 * page, fd, page, 0, 0), -1);
  EXPECT_EQ(tov_vm_map_file(guest_host(a), 0, fd, 0, 0, 0), -1);
  ::close(fd);
  hle_vm_release(a);
  EXPECT_EQ(hle_vm_reserve(a, 2 * page), a);
  EXPECT_EQ(rd8(a), 0);
  tov_reset_all();
}

}  // namespace
