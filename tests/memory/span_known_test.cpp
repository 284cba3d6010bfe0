// The checked span: a range a thread has found committed is taken on trust only until any
// range is released, on that thread or another.
#include <gtest/gtest.h>

#include <thread>

#include "runtime/memory.h"
#include "support/guest.h"

namespace {

using KnownSpan = tov_test::GuestTest;

TEST_F(KnownSpan, AReleaseEndsWhatWasKnown) {
  const u32 a = hle_vm_reserve(0x30000000, 0x20000);
  ASSERT_EQ(a, 0x30000000u);
  EXPECT_TRUE(guest_span_ok(a + 16, 64));
  EXPECT_TRUE(guest_span_ok(a + 0x100, 0x1FF00));
  EXPECT_FALSE(guest_span_ok(a + 0x1FFF0, 0x20));  // past the range
  hle_vm_release(a);
  EXPECT_FALSE(guest_span_ok(a + 16, 64));
  // Another range's release ends it as well, and a range given back in its place counts anew.
  ASSERT_EQ(hle_vm_reserve(0x30000000, 0x10000), a);
  EXPECT_TRUE(guest_span_ok(a, 0x10000));
  EXPECT_FALSE(guest_span_ok(a, 0x10001));
}

TEST_F(KnownSpan, AReleaseOnAnotherThreadIsSeen) {
  const u32 a = hle_vm_reserve(0x30000000, 0x10000);
  ASSERT_NE(a, 0u);
  EXPECT_TRUE(guest_span_ok(a, 8));
  std::thread([&] { hle_vm_release(a); }).join();
  EXPECT_FALSE(guest_span_ok(a, 8));
}

TEST_F(KnownSpan, SpansAcrossTouchingRanges) {
  ASSERT_EQ(hle_vm_reserve(0x30000000, 0x10000), 0x30000000u);
  ASSERT_EQ(hle_vm_reserve(0x30010000, 0x10000), 0x30010000u);
  EXPECT_TRUE(guest_span_ok(0x3000FFF0, 0x20));
  EXPECT_TRUE(guest_span_ok(0x30000000, 0x20000));
  hle_vm_release(0x30010000);
  EXPECT_FALSE(guest_span_ok(0x3000FFF0, 0x20));
  EXPECT_TRUE(guest_span_ok(0x30000000, 0x10000));
}

// No range may start below 64 KB, so a null or small pointer is refused (without the lock);
// the first range allowed begins right after, and a span reaching into it from below is refused.
TEST_F(KnownSpan, TheFirst64KHoldsNothing) {
  EXPECT_EQ(hle_vm_reserve(0x8000, 0x1000), 0u);
  ASSERT_EQ(hle_vm_reserve(0x10000, 0x10000), 0x10000u);
  EXPECT_TRUE(guest_span_ok(0x10000, 4));
  EXPECT_TRUE(guest_span_ok(0, 0));
  EXPECT_TRUE(guest_span_ok(0xFFFF, 0));
  for (const u32 a : {0u, 4u, 0x8000u, 0xFFFCu}) EXPECT_FALSE(guest_span_ok(a, 4)) << a;
  EXPECT_FALSE(guest_span_ok(0xFFFF, 2));
}

}  // namespace
