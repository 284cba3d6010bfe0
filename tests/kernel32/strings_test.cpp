// lstr strings, atoms, version and system information, time and sleeping, messages, the command
// line, the console and the fixed-result stubs.
#include <atomic>
#include <cstdio>
#include <cstring>
#include <thread>

#include "k32_fixture.h"
#include "platform/runtime.h"
#include "runtime/machine.h"

namespace {

using k32_test::K32;
using K32Strings = K32;

TEST_F(K32Strings, LengthsAndNulls) {
  EXPECT_EQ(k_lstrlenA(str("hello")), 5u);
  EXPECT_EQ(k_lstrlenA(str("")), 0u);
  EXPECT_EQ(k_lstrlenA(0), 0u);
  // Length is counted in 16-bit units, and only a zero unit ends the string, so 0xFFFF counts like
  // any other.
  EXPECT_EQ(k_lstrlenW(wstr({0x41, 0x20AC, 0xFFFF})), 3u);
  EXPECT_EQ(k_lstrlenW(wstr({})), 0u);
  EXPECT_EQ(k_lstrlenW(0), 0u);
}

TEST_F(K32Strings, CopyAndConcatenateWriteExactlyTheirBytes) {
  const u32 d = buf(16);
  EXPECT_EQ(k_lstrcpyA(d, str("abc")), d);
  EXPECT_EQ(bytes(d, 4), std::string("abc\0", 4));
  // The offset is the number of bytes the call may write, here three letters and the terminator;
  // everything from there on must still hold the fill pattern.
  EXPECT_TRUE(untouched_from(d, 4, 16));
  // This append builds on the copy above: "de" starts over the old terminator at d + 3, so 3 + 2 +
  // 1 = 6 bytes are in use afterwards.
  EXPECT_EQ(k_lstrcatA(d, str("de")), d);
  EXPECT_EQ(bytes(d, 6), std::string("abcde\0", 6));
  EXPECT_TRUE(untouched_from(d, 6, 16));
  // Null sources copy and append nothing; a null destination gives 0.
  EXPECT_EQ(k_lstrcpyA(d, 0), d);
  EXPECT_EQ(k_lstrcatA(d, 0), d);
  EXPECT_EQ(bytes(d, 6), std::string("abcde\0", 6));
  EXPECT_EQ(k_lstrcpyA(0, str("x")), 0u);
  EXPECT_EQ(k_lstrcatA(0, str("x")), 0u);
  EXPECT_EQ(k_lstrcpynA(0, str("x"), 4), 0u);
  // Overlapping copies are allowed.
  const u32 o = str("abcdef");
  // The destination starts inside the source. A plain forward byte copy would overwrite the "c"
  // and later the terminator before reading them; the result must be "ab" followed by all of
  // "abcdef".
  EXPECT_EQ(k_lstrcpyA(o + 2, o), o + 2);
  EXPECT_EQ(bytes(o, 9), std::string("ababcdef\0", 9));
}

TEST_F(K32Strings, CopyNPadsWithZerosToCountMinusOne) {
  struct row {
    const char* src;
    i32 count;
    std::string want;  // the bytes written; nothing after them
  };
  // The wanted strings carry explicit lengths because they contain zeros that would otherwise end
  // them. Count includes the terminator: "abc" with 10 gives three letters and seven zeros,
  // "abcdef" with 4 gives three letters and one zero.
  const row rows[] = {
      {"abc", 10, std::string("abc\0\0\0\0\0\0\0", 10)},
      {"abc", 4, std::string("abc\0", 4)},
      {"abcdef", 4, std::string("abc\0", 4)},
      {"abc", 1, std::string("\0", 1)},
      {"", 3, std::string("\0\0\0", 3)},
      {"abc", 0, ""},
      {"abc", -5, ""},
  };
  for (const row& r : rows) {
    const u32 d = buf(16);
    // A count of -5 arrives as 0xFFFFFFFB, so the row passes only if the callee treats the count
    // as signed. The destination is returned even when nothing is written.
    EXPECT_EQ(k_lstrcpynA(d, str(r.src), static_cast<u32>(r.count)), d);
    const u32 n = static_cast<u32>(r.want.size());
    EXPECT_EQ(bytes(d, n), r.want) << r.src << " " << r.count;
    EXPECT_TRUE(untouched_from(d, n, 16)) << r.src << " " << r.count;
  }
  const u32 d = buf(4);
  EXPECT_EQ(k_lstrcpynA(d, 0, 4), d);
  // A null source leaves the destination alone, without even a terminator.
  EXPECT_TRUE(untouched_from(d, 0, 4));
}

TEST_F(K32Strings, Comparisons) {
  struct row {
    const char *a, *b;  // null pointers stand for guest 0
    int cmp, cmpi;      // signs
  };
  // Null equals the empty string. Bytes compare as unsigned, so 0xE9 ranks above "e", and 0xC4 and
  // 0xE4 stay different because only ASCII letters are folded. Folding goes to lower case: "Z" is
  // below "a" as it stands but above it once folded, and "[" (91) stays below "a" (97), which
  // folding to upper case would reverse.
  const row rows[] = {
      {"abc", "abc", 0, 0},     {"abc", "abd", -1, -1},   {"ABC", "abc", -1, 0}, {"ABC", nullptr, 1, 1},
      {nullptr, nullptr, 0, 0}, {nullptr, "", 0, 0},      {"", "a", -1, -1},     {"ab", "abc", -1, -1},
      {"Z", "a", -1, 1},        {"\xC4", "\xE4", -1, -1}, {"\xE9", "e", 1, 1},   {"[", "a", -1, -1},
  };
  auto sign = [](i32 v) { return (v > 0) - (v < 0); };
  for (const row& r : rows) {
    const u32 a = r.a ? str(r.a) : 0, b = r.b ? str(r.b) : 0;
    EXPECT_EQ(sign(k_lstrcmpA(a, b)), r.cmp) << (r.a ? r.a : "null") << " / " << (r.b ? r.b : "null");
    EXPECT_EQ(sign(k_lstrcmpiA(a, b)), r.cmpi) << (r.a ? r.a : "null") << " / " << (r.b ? r.b : "null");
  }
  // The case-insensitive result is the difference of the folded bytes.
  EXPECT_EQ(k_lstrcmpiA(str("ABC"), str("abe")), 'c' - 'e');
  // The first bytes decide: 91 - 97 = -6, and the "b" characters are never significant.
  EXPECT_EQ(k_lstrcmpiA(str("[b"), str("Ab")), '[' - 'a');
}

TEST_F(K32Strings, AtomsAreExactNamesFromC000) {
  const u32 foo = k_GlobalAddAtomA(str("Foo"));
  // The exact value requires an atom table that is empty when the test starts.
  EXPECT_EQ(foo, 0xC000u);
  // Adding a known name gives back its atom and uses no new entry, which is why "foo", different
  // only in case, gets the very next number.
  EXPECT_EQ(k_GlobalAddAtomA(str("Foo")), foo);
  EXPECT_EQ(k_GlobalAddAtomA(str("foo")), 0xC001u);
  EXPECT_EQ(k_GlobalFindAtomA(str("Foo")), foo);
  EXPECT_EQ(k_GlobalFindAtomA(str("FOO")), 0u);
  EXPECT_EQ(k_GlobalAddAtomA(0), 0u);
  EXPECT_EQ(k_GlobalFindAtomA(0), 0u);
  EXPECT_EQ(k_GlobalDeleteAtom(foo), 0u);
  EXPECT_EQ(k_GlobalFindAtomA(str("Foo")), foo);  // never removed

  struct row {
    u32 atom;
    i32 size;
    u32 result;
    std::string want;  // bytes written
  };
  // The result counts characters without the terminator: size 3 leaves room for "Fo" and returns
  // 2. A known atom is zero-padded to the full size, whereas an unknown one writes a single zero
  // however large the buffer. 0xC002 is unknown because only two names were added above.
  const row rows[] = {
      {foo, 3, 2, std::string("Fo\0", 3)},
      {foo, 8, 3, std::string("Foo\0\0\0\0\0", 8)},
      {foo, 1, 0, std::string("\0", 1)},
      {0xC002, 8, 0, std::string("\0", 1)},  // unknown: an empty string
      {0xBFFF, 8, 0, std::string("\0", 1)},
      {foo, 0, 0, ""},
      {foo, -1, 0, ""},
  };
  for (const row& r : rows) {
    const u32 d = buf(16);
    EXPECT_EQ(k_GlobalGetAtomNameA(r.atom, d, static_cast<u32>(r.size)), r.result) << r.atom << " " << r.size;
    const u32 n = static_cast<u32>(r.want.size());
    EXPECT_EQ(bytes(d, n), r.want) << r.atom << " " << r.size;
    EXPECT_TRUE(untouched_from(d, n, 16)) << r.atom << " " << r.size;
  }
  EXPECT_EQ(k_GlobalGetAtomNameA(foo, 0, 8), 0u);
}

TEST_F(K32Strings, AtomTableHolds1024Names) {
  char name[16];
  // Atoms are handed out in sequence, so the last name gets 0xC000 + 1023 = 0xC3FF.
  for (u32 i = 0; i < 1024; ++i) {
    std::snprintf(name, sizeof name, "a%u", i);
    ASSERT_EQ(k_GlobalAddAtomA(str(name)), 0xC000 + i);
  }
  EXPECT_EQ(k_GlobalAddAtomA(str("one more")), 0u);
  // A full table refuses only new names; one that is already present must still be found.
  EXPECT_EQ(k_GlobalAddAtomA(str("a1023")), 0xC000u + 1023);
}

TEST_F(K32Strings, VersionAndSystemRecords) {
  // The low byte is the major version 5, the next byte the minor version 1, and the high word
  // 0x0A28 is build 2600. GetVersionExA below must report the same three numbers.
  EXPECT_EQ(k_GetVersion(), 0x0A280105u);
  EXPECT_EQ(k_GetProcessVersion(0), 0x00040000u);
  EXPECT_EQ(k_GetProcessVersion(1234), 0x00040000u);
  EXPECT_EQ(k_IsProcessorFeaturePresent(0), 0u);
  EXPECT_EQ(k_IsProcessorFeaturePresent(10), 0u);

  const u32 v = buf(148);
  wr32(v, 148);
  EXPECT_EQ(k_GetVersionExA(v), 1u);
  EXPECT_EQ(rd32(v), 148u);  // neither checked nor written
  EXPECT_EQ(rd32(v + 4), 5u);
  EXPECT_EQ(rd32(v + 8), 1u);
  EXPECT_EQ(rd32(v + 12), 2600u);
  EXPECT_EQ(rd32(v + 16), 2u);
  EXPECT_EQ(bytes(v + 20, 15), std::string("Service Pack 3\0", 15));
  // The text takes 14 characters and a terminator from offset 20, so writing ends at 35 and the
  // rest of the record's text field keeps its old content.
  EXPECT_TRUE(untouched_from(v, 35, 148));
  EXPECT_EQ(k_GetVersionExA(0), 0u);

  const u32 si = buf(36);
  k_GetSystemInfo(si);
  // Comparing raw bytes checks field positions and byte order along with the values. The explicit
  // length of 36 is needed because the record contains zeros.
  const u8 want[36] = {0, 0, 0, 0, 0x00, 0x10, 0,    0, 0, 0, 1, 0, 0xFF, 0xFF, 0xFE, 0x7F, 1, 0,
                       0, 0, 1, 0, 0,    0,    0x4A, 2, 0, 0, 0, 0, 1,    0,    6,    0,    0, 0};
  EXPECT_EQ(bytes(si, 36), std::string(reinterpret_cast<const char*>(want), 36));
  EXPECT_TRUE(untouched_from(si, 36, 36));
  k_GetSystemInfo(0);

  const u32 st = buf(68);
  k_GetStartupInfoA(st);
  EXPECT_EQ(rd32(st), 68u);
  // After the leading size word the whole record is zero: 68 - 4 = 64 bytes.
  EXPECT_EQ(bytes(st + 4, 64), std::string(64, '\0'));
  EXPECT_TRUE(untouched_from(st, 68, 68));
  k_GetStartupInfoA(0);
}

// Halves round away from zero for a positive denominator; a negative one with a positive product
// rounds toward zero instead, as the emulated system's MulDiv does.
TEST_F(K32Strings, MulDivRounding) {
  struct row {
    i32 n, num, den, want;
  };
  // The wanted values fit adding half the denominator to a positive product, or subtracting it
  // from a negative one, and then truncating: (7 + 1) / 2 = 4, (5 - 1) / -2 = -2, (10000 - 3) / -7
  // = -1428. A zero denominator gives -1 instead of dividing. The row with 0x7FFFFFFF times 2
  // needs a product wider than 32 bits.
  const row rows[] = {
      {7, 1, 2, 4},
      {-7, 1, 2, -4},
      {5, 1, -2, -2},
      {-5, 1, -2, 2},
      {1, 1, 0, -1},
      {0x10000, 0x10000, 1, 0},
      {10, 3, 4, 8},
      {10, 1, 3, 3},
      {-10, 1, 3, -3},
      {320, 640, 320, 640},
      {0x7FFFFFFF, 2, 2, 0x7FFFFFFF},
      {100, 100, -7, -1428},
      {1, 1, static_cast<i32>(0x80000000), 0},
  };
  for (const row& r : rows)
    EXPECT_EQ(k_MulDiv(r.n, r.num, r.den), r.want) << r.n << "*" << r.num << "/" << r.den;
}

TEST_F(K32Strings, FormatMessageIntoABuffer) {
  const u32 d = buf(16);
  EXPECT_EQ(k_FormatMessageA(0x1000, 0, 5, 0, d, 10, 0), 0u);  // "Error 5.\r\n" needs 11
  EXPECT_TRUE(untouched_from(d, 0, 16));
  // The result leaves out the terminator, so 11 bytes of room return 10. One byte less fails
  // outright rather than truncating the text.
  EXPECT_EQ(k_FormatMessageA(0x1000, 0, 5, 0, d, 11, 0), 10u);
  EXPECT_EQ(bytes(d, 11), std::string("Error 5.\r\n\0", 11));
  EXPECT_TRUE(untouched_from(d, 11, 16));
  EXPECT_EQ(k_FormatMessageA(0, 0, 5, 0, 0, 100, 0), 0u);
  // Neither failure above sets a last error.
  EXPECT_EQ(hle_get_last_error(), 0u);
}

TEST_F(K32Strings, FormatMessageAllocatesABlockTheGuestFrees) {
  const u32 slot = buf(4);
  // Flag 0x100 makes the buffer argument the address of a slot that receives the block's pointer,
  // so a size of 0 is fine here. The number prints as unsigned: 6 + 10 digits + 3 = 19 characters,
  // and the block has one more byte for the terminator.
  EXPECT_EQ(k_FormatMessageA(0x1100, 0, 4294967295u, 0, slot, 0, 0), 19u);
  const u32 text = rd32(slot);
  ASSERT_NE(text, 0u);
  EXPECT_STREQ(guest_str(text), "Error 4294967295.\r\n");
  EXPECT_EQ(k_LocalSize(text), 20u);
  EXPECT_EQ(k_LocalFree(text), 0u);
  EXPECT_EQ(k_LocalSize(text), 0u);
  // Without a place to store the block the length is still reported.
  EXPECT_EQ(k_FormatMessageA(0x100, 0, 12, 0, 0, 0, 0), 11u);
}

TEST_F(K32Strings, DiagnosticsGoToStandardError) {
  testing::internal::CaptureStderr();
  k_OutputDebugStringA(str("hello"));
  k_OutputDebugStringA(0);
  const u32 written = buf(4);
  EXPECT_EQ(k_WriteConsoleA(18, str("abcdef"), 3, written, 0), 1u);
  EXPECT_EQ(rd32(written), 3u);
  // Bytes outside guest memory are refused, not read.
  EXPECT_EQ(k_WriteConsoleA(18, 0x7EFF0000, 3, written, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 998u);
  // The refused write leaves the count from the earlier successful call in place.
  EXPECT_EQ(rd32(written), 3u);
  EXPECT_EQ(k_CreateProcessA(str("a.exe"), 0, 0, 0, 0, 0, 0, 0, 0, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 2u);
  // One comparison covers order and silence: the null debug string and the refused write add
  // nothing, only three of the six console characters appear, and the null command line prints as
  // empty.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[guest] hello[guest] abc[win32hle] CreateProcessA(a.exe, ): not on this host\n");
}

TEST_F(K32Strings, CommandLineCopiesAreCachedPerString) {
  const u32 first = k_GetCommandLineA();
  ASSERT_NE(first, 0u);
  EXPECT_STREQ(guest_str(first), "game.exe");
  EXPECT_EQ(k_GetCommandLineA(), first);
  // Static storage keeps the array valid after the test ends, should the runtime still hold the
  // pointer.
  static const char line[] = "TOV.exe -window";
  hle_set_command_line(line);
  const u32 second = k_GetCommandLineA();
  EXPECT_NE(second, first);
  EXPECT_STREQ(guest_str(second), "TOV.exe -window");
  EXPECT_EQ(k_GetCommandLineA(), second);
  hle_set_command_line(line);
  EXPECT_EQ(k_GetCommandLineA(), second);
  EXPECT_TRUE(hle_heap_ok(guest_host(first)));  // the earlier copy is kept
}

TEST_F(K32Strings, HandlesConsoleAndFileStubs) {
  const u32 target = buf(4);
  EXPECT_EQ(k_DuplicateHandle(0xFFFFFFFF, 0x1234, 0xFFFFFFFF, target, 0, 0, 2), 1u);
  // Duplication hands back the same handle value; a null target is accepted as well.
  EXPECT_EQ(rd32(target), 0x1234u);
  EXPECT_EQ(k_DuplicateHandle(0xFFFFFFFF, 0x1234, 0xFFFFFFFF, 0, 0, 0, 2), 1u);
  EXPECT_EQ(k_LockFile(5, 0, 0, 100, 0), 1u);
  EXPECT_EQ(k_UnlockFile(5, 0, 0, 100, 0), 1u);
  const u32 mode = buf(4);
  EXPECT_EQ(k_GetConsoleMode(17, mode), 0u);
  EXPECT_EQ(rd32(mode), 0u);
  // The previous call left a zero here, so without refilling, the next check would pass even if
  // nothing were written.
  guest_fill(mode, k32_test::kFill, 4);
  EXPECT_EQ(k_GetNumberOfConsoleInputEvents(17, mode), 0u);
  EXPECT_EQ(rd32(mode), 0u);
  EXPECT_EQ(k_GetConsoleMode(17, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 0u);
}

TEST_F(K32Strings, FixedResultStubs) {
  struct row {
    const char* family;
    u32 result, last_error;  // last error 0: left unchanged
  };
  // Lambdas without captures convert to one function pointer type, which lets stubs with different
  // argument counts share a table.
  const std::pair<row, u32 (*)()> rows[] = {
      {{"k_ret1_0", 1, 0}, [] { return k_ret1_0(); }},
      {{"k_ret1_1", 1, 0}, [] { return k_ret1_1(0); }},
      {{"k_ret1_2", 1, 0}, [] { return k_ret1_2(0, 0); }},
      {{"k_fail_1", 0, 6}, [] { return k_fail_1(0); }},
      {{"k_fail_2", 0, 6}, [] { return k_fail_2(0, 0); }},
      {{"k_fail_3", 0, 6}, [] { return k_fail_3(0, 0, 0); }},
      {{"k_fail_4", 0, 6}, [] { return k_fail_4(0, 0, 0, 0); }},
      {{"k_fail_8", 0, 6}, [] { return k_fail_8(0, 0, 0, 0, 0, 0, 0, 0); }},
      {{"k_not_implemented_4", 0, 120}, [] { return k_not_implemented_4(0, 0, 0, 0); }},
      {{"k_not_implemented_6", 0, 120}, [] { return k_not_implemented_6(0, 0, 0, 0, 0, 0); }},
  };
  for (const auto& [r, f] : rows) {
    // The error must be cleared for each row; otherwise a stub that sets nothing would pass on the
    // value left by the row before it.
    hle_set_last_error(0);
    EXPECT_EQ(f(), r.result) << r.family;
    EXPECT_EQ(hle_get_last_error(), r.last_error) << r.family;
  }
}

TEST_F(K32Strings, ClocksFollowTheHostMonotonicClock) {
  const u64 t0 = tov_runtime_time_us();
  const u32 tick = k_GetTickCount();
  const u32 ms = hle_ticks_ms();
  const u32 q = buf(8);
  EXPECT_EQ(k_QueryPerformanceCounter(q), 1u);
  const u64 c0 = guest_read<u64>(q);
  const u64 t1 = tov_runtime_time_us();
  // Each reading is taken between its neighbours, so the values must come out in the same order.
  // Dividing by 1000 rounds down on both sides and keeps that order: 5999 us and 5000 us both
  // become 5 ms.
  EXPECT_LE(static_cast<u32>(t0 / 1000), tick);
  EXPECT_LE(tick, ms);
  EXPECT_LE(ms, static_cast<u32>(t1 / 1000));
  EXPECT_LE(t0, c0);
  EXPECT_LE(c0, t1);
  EXPECT_TRUE(untouched_from(q, 8, 8));

  const u32 f = buf(8);
  EXPECT_EQ(k_QueryPerformanceFrequency(f), 1u);
  // One million counts per second makes a count one microsecond, which is why the counter can be
  // compared directly with the host time above.
  EXPECT_EQ(guest_read<u64>(f), 1000000u);
  EXPECT_TRUE(untouched_from(f, 8, 8));
  EXPECT_EQ(k_QueryPerformanceFrequency(0), 1u);
  EXPECT_EQ(k_QueryPerformanceCounter(0), 1u);

  // Counter over frequency advances like seconds of the host clock.
  tov_runtime_sleep_us(20000);
  k_QueryPerformanceCounter(q);
  const u64 c1 = guest_read<u64>(q);
  const u64 t2 = tov_runtime_time_us();
  EXPECT_GE(c1 - c0, 20000u);
  // The upper bound holds because t0 was read before c0 and t2 after c1, so the host interval
  // encloses the counter interval.
  EXPECT_LE(c1 - c0, t2 - t0);
}

TEST_F(K32Strings, SleepZeroLetsAWaitingThreadTakeTheMachine) {
  // Atomic because one thread polls it while the other stores it. The plain variable below is
  // written by thread a alone and read only after a has been joined.
  std::atomic<int> ran{0};
  int seen = -1;
  std::thread a([&] {
    mach_enter();
    std::thread b([&] {
      mach_enter();
      ran = 1;
      mach_leave();
    });
    while (hle_debug_waiters() < 1) tov_runtime_yield();
    // Each Sleep(0) offers the machine; on a loaded host the waiter may need more than one
    // offer to be scheduled in time, but it must get the machine from Sleep(0) alone.
    for (int offers = 0; offers < 1000 && ran.load() == 0; ++offers) EXPECT_EQ(k_Sleep(0), 0u);
    // Read while this thread holds the machine again, so a 1 means the waiter ran during one of
    // the sleeps and not after the release below.
    seen = ran.load();
    // The machine has to be released before joining: if b were still waiting to enter, joining
    // while holding it would never return.
    mach_leave();
    b.join();
  });
  a.join();
  EXPECT_EQ(seen, 1);
}

TEST_F(K32Strings, SleepReleasesTheMachineForTheWholeSleep) {
  std::atomic<int> ran{0};
  int seen = -1;
  u64 slept_us = 0;
  std::thread a([&] {
    mach_enter();
    std::thread b([&] {
      mach_enter();
      ran = 1;
      mach_leave();
    });
    const u64 t0 = tov_runtime_time_us();
    // No wait for b to queue up is needed here, since 200 ms leaves it time to start and enter
    // during the sleep.
    EXPECT_EQ(k_SleepEx(200, 1), 0u);
    slept_us = tov_runtime_time_us() - t0;
    seen = ran.load();
    mach_leave();
    b.join();
  });
  a.join();
  EXPECT_EQ(seen, 1);
  // Only a lower bound is checked, because the measured time also includes getting the machine
  // back and any scheduling delay.
  EXPECT_GE(slept_us, 200000u);
}

}  // namespace
