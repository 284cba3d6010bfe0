// String arguments into the guest, host copies, case-insensitive comparison, run-once.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/runtime.h"
#include "runtime/guest_string.h"
#include "support/guest.h"

namespace {

using Marshal = tov_test::GuestTest;

TEST_F(Marshal, StringOrAtom) {
  EXPECT_EQ(hle_guest_str_or_atom(nullptr), 0u);
  // Values this small are atom numbers, not addresses. They must come back unchanged and unread,
  // since reading through them would fault.
  EXPECT_EQ(hle_guest_str_or_atom(reinterpret_cast<const char*>(0xC001)), 0xC001u);
  EXPECT_EQ(hle_guest_str_or_atom(reinterpret_cast<const char*>(0xFFFF)), 0xFFFFu);

  const u32 in_guest = hle_alloc_guest(16);
  ASSERT_NE(in_guest, 0u);
  guest_copy_in(in_guest, "Button", 7);
  // A string already in guest memory keeps its address; no copy is made.
  EXPECT_EQ(hle_guest_str_or_atom(guest_str(in_guest)), in_guest);

  // A host string is copied into scratch memory, so the mark is taken first and the copy is used
  // only until the release.
  const u32 mark = hle_scratch_mark();
  const char host[] = "Edit";
  const u32 copy = hle_guest_str_or_atom(host);
  ASSERT_NE(copy, 0u);
  EXPECT_EQ(std::memcmp(guest_host(copy), "Edit", 5), 0);
  hle_scratch_release(mark);
}

TEST_F(Marshal, GuestDuplicate) {
  EXPECT_EQ(hle_guest_strdup(nullptr), 0u);
  const u32 a = hle_guest_strdup("TOV.exe arg");
  ASSERT_NE(a, 0u);
  EXPECT_STREQ(guest_str(a), "TOV.exe arg");
  // Eleven characters and the terminator make 12 bytes.
  EXPECT_GE(hle_heap_size(guest_host(a)), 12u);
  // An empty string gets a real allocation holding just a terminator, which keeps it distinct from
  // null.
  const u32 empty = hle_guest_strdup("");
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(rd8(empty), 0);
}

TEST(HostDuplicate, CopiesOnTheCHeap) {
  EXPECT_EQ(tov_string_duplicate(nullptr), nullptr);
  const char src[] = "atom name";
  char* copy = tov_string_duplicate(src);
  ASSERT_NE(copy, nullptr);
  EXPECT_NE(copy, src);
  EXPECT_STREQ(copy, src);
  // The copy belongs to the caller and comes from malloc's heap, hence free.
  std::free(copy);
}

TEST(CompareCase, Table) {
  const struct {
    const char *a, *b;
    int sign;
  } rows[] = {
      {"ABC", "abd", -1},   {"abd", "ABC", 1}, {"Kernel32.DLL", "kernel32.dll", 0},
      {"", "", 0},          {"a", "", 1},      {"", "a", -1},
      {"\xC4", "\xE4", -1},                                     // bytes above 0x7F are not folded
      {"\xE4", "\xC4", 1},  {"[", "{", -1},    {"@", "`", -1},  // neighbours of the letters stay
      {"\x80", "a", 1},                                         // unsigned comparison
  };
  for (const auto& r : rows) {
    const int got = tov_string_compare_case(r.a, r.b);
    // Only the sign counts in the table; the exact differences are checked below.
    EXPECT_EQ((got > 0) - (got < 0), r.sign) << r.a << " / " << r.b;
  }
  // The result is the difference of the folded bytes, -1 here; unfolded, 'C' - 'd' would be -33.
  EXPECT_EQ(tov_string_compare_case("ABC", "abd"), 'c' - 'd');
  EXPECT_EQ(tov_string_compare_case("\x80", "a"), 0x80 - 'a');
}

TEST(CompareCase, Limited) {
  EXPECT_EQ(tov_string_compare_case_n("ABCx", "abcY", 3), 0);
  // The fourth pair folds to 'x' against 'y', which is negative; unfolded, 'x' against 'Y' would
  // be positive.
  EXPECT_LT(tov_string_compare_case_n("ABCx", "abcY", 4), 0);
  EXPECT_EQ(tov_string_compare_case_n("abc", "xyz", 0), 0);
  EXPECT_EQ(tov_string_compare_case_n("ab", "AB", 100), 0);  // stops at the common NUL
}

std::atomic<int> g_init_runs{0};
std::atomic<int> g_init_done{0};

void slow_init() {
  g_init_runs.fetch_add(1);
  // The pause holds the run open while other threads arrive. The done flag is set only afterwards,
  // so a caller let through early would still read 0.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  g_init_done.store(1);
}

TEST(CallOnce, OneRunAndEveryCallerWaitsForIt) {
  u32 state = 0;
  std::atomic<int> saw_unfinished{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) {
    threads.emplace_back([&] {
      tov_call_once(&state, slow_init);
      if (!g_init_done.load()) saw_unfinished.fetch_add(1);
    });
  }
  for (auto& t : threads) t.join();
  EXPECT_EQ(g_init_runs.load(), 1);
  EXPECT_EQ(saw_unfinished.load(), 0);
  // The state word goes from 0 to 2 once the run is complete, and a later call must then return
  // without a second run.
  EXPECT_EQ(state, 2u);
  tov_call_once(&state, slow_init);
  EXPECT_EQ(g_init_runs.load(), 1);
}

}  // namespace
