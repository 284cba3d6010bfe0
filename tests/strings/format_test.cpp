// The guest formatter, judged by the C library's own printf where the two agree.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "runtime/guest_string.h"
#include "support/guest.h"

namespace {

// One 64 KB guest range serves both kinds of data: argument words from its start, strings from
// 0x8000 up. Each format() call rewrites the words, while strings_ only grows, so a string's
// address stays good for the whole test.
class Format : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    args_ = hle_vm_reserve(0, 0x10000);
    ASSERT_NE(args_, 0u);
  }
  // Lays the words out as variable arguments and formats them.
  std::string format(const char* fmt, const std::vector<u32>& words, u64 capacity = 1024,
                     u32* count = nullptr) {
    // A 64-bit or double argument takes two entries, low word first. Words from an earlier, longer
    // call are not cleared.
    for (size_t i = 0; i < words.size(); ++i) wr32(args_ + 4 * static_cast<u32>(i), words[i]);
    // The 'Z' fill keeps untouched bytes from passing for a terminator. Capacity 0 still gets one
    // element, so data() points at real storage.
    std::vector<char> out(capacity ? capacity : 1, 'Z');
    const u32 n = hle_guest_format(out.data(), capacity, fmt, args_);
    if (count) *count = n;
    // With capacity 0 nothing is written, not even a terminator, so the buffer must not be read as
    // a string.
    return capacity ? std::string(out.data()) : std::string();
  }
  u32 guest_string(const char* s) {
    // Strings are packed with their terminators: after "ab" at 0x8000 the next one starts at
    // 0x8003. Together they must fit in the upper 32 KB.
    const u32 a = args_ + 0x8000 + strings_;
    guest_copy_in(a, s, std::strlen(s) + 1);
    strings_ += static_cast<u32>(std::strlen(s) + 1);
    return a;
  }
  static std::vector<u32> dbl(double d) {
    // Splits the bit pattern without converting the value: 1.0 is 0x3FF0000000000000 and gives {0,
    // 0x3FF00000}.
    u64 bits;
    std::memcpy(&bits, &d, sizeof bits);
    return {static_cast<u32>(bits), static_cast<u32>(bits >> 32)};
  }
  u32 args_ = 0;
  u32 strings_ = 0;
};

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
// T must be the type the conversion reads, because the value goes through variable arguments
// unchecked. That is why callers cast first and strip size letters that would ask for another
// type.
template <class T>
std::string c_printf(const char* fmt, T v) {
  // The longest text here is 1e300 through "%f": 301 digits, the point and six decimals, 308
  // characters.
  char buf[1024];
  std::snprintf(buf, sizeof buf, fmt, v);
  return buf;
}
#pragma GCC diagnostic pop

TEST_F(Format, IntegersAgreeWithPrintf) {
  const char* formats[] = {"%d",     "%i",       "%5d", "%-5d|", "%+d", "% d", "%05d", "%.3d",
                           "%8.3d",  "%-+8.3d|", "%u",  "%o",    "%#o", "%x",  "%#x",  "%X",
                           "%#010X", "%lu",      "%hd", "%ld",   "%c",  "%3c", "%-3c|"};
  const u32 values[] = {0, 1, 42, 0x41, 0x7FFFFFFF, 0x80000000, 0xFFFFFFFF, 12345678};
  for (const char* f : formats) {
    for (u32 v : values) {
      // The host needs the type the conversion reads; h and l change nothing for 32 bits.
      std::string host = f;
      // So "%hd" of 0x7FFFFFFF must give 2147483647, where a C short would give -1. On hosts with
      // a 64-bit long, a kept l would read the wrong type.
      for (const char* size : {"h", "l"}) {
        const size_t at = host.find(size);
        if (at != std::string::npos) host.erase(at, 1);
      }
      // Flags, digits and '|' are not in the searched set, so the first hit is the conversion
      // letter itself.
      const char conv = host[host.find_first_of("diouxXc")];
      const std::string want = (conv == 'd' || conv == 'i' || conv == 'c')
                                   ? c_printf(host.c_str(), static_cast<int>(v))
                                   : c_printf(host.c_str(), v);
      // Both sides end at the first zero byte, so "%c" of 0 compares as an empty string and "%3c"
      // of 0 as two spaces.
      EXPECT_EQ(format(f, {v}), want) << f << " " << v;
    }
  }
}

TEST_F(Format, SixtyFourBitAgreesWithPrintf) {
  const u64 values[] = {0, 1, 0xFFFFFFFFull, 0x100000000ull, 0x8000000000000000ull, ~0ull, 1234567890123ull};
  const struct {
    const char *guest, *host;
  } formats[] = {{"%I64d", "%lld"}, {"%lld", "%lld"},      {"%I64u", "%llu"},
                 {"%I64x", "%llx"}, {"%20I64d", "%20lld"}, {"%-+22lli|", "%-+22lli|"}};
  for (const auto& f : formats) {
    for (u64 v : values) {
      // The host format decides the signedness: "%-+22lli|" is found by its 'i', and what has
      // neither letter is read as unsigned.
      const std::string want = (std::strchr(f.host, 'd') || std::strchr(f.host, 'i'))
                                   ? c_printf(f.host, static_cast<long long>(v))
                                   : c_printf(f.host, static_cast<unsigned long long>(v));
      // The low word goes first: 0x100000000 is passed as {0, 1}, so swapped halves would print 1.
      EXPECT_EQ(format(f.guest, {static_cast<u32>(v), static_cast<u32>(v >> 32)}), want)
          << f.guest << " " << v;
    }
  }
}

TEST_F(Format, DoublesAgreeWithPrintf) {
  const char* formats[] = {"%f", "%5.2f", "%-10.3f|", "%+.0f", "%#.0f",   "%e",  "%E", "%.3e",
                           "%g", "%G",    "%10g",     "%F",    "%012.4f", "%lf", "%Lf"};
  // Negative zero must keep its sign, and the infinities must be padded with spaces even under the
  // 0 flag of "%012.4f".
  const double values[] = {0.0, -0.0, 3.14, -2.5, 1e300, 1e-300, 123456789.125, 1.0 / 0.0, -1.0 / 0.0};
  for (const char* f : formats) {
    for (double d : values) {
      std::string host = f;
      const size_t at = host.find_first_of("lL");
      // The guest reads a plain double whatever the size letter, but a host "%Lf" would expect a
      // long double.
      if (at != std::string::npos) host.erase(at, 1);
      EXPECT_EQ(format(f, dbl(d)), c_printf(host.c_str(), d)) << f << " " << d;
    }
  }
}

TEST_F(Format, StringsAgreeWithPrintf) {
  const char* formats[] = {"%s", "%10s|", "%-10s|", "%.2s", "%8.3s|", "%-8.3s|", "%S"};
  for (const char* text : {"", "ab", "hello world"}) {
    const u32 a = guest_string(text);
    for (const char* f : formats) {
      std::string host = f;
      // The guest's "%S" is expected to read bytes just as "%s" does, while the host's would take
      // wide characters.
      if (host.back() == 'S') host.back() = 's';
      EXPECT_EQ(format(f, {a}), c_printf(host.c_str(), text)) << f << " '" << text << "'";
    }
  }
}

// Here the expected text is written out, since printf differs or defines no result. A star takes
// its word before the value does: 0xFFFFFFFD is width -3, which left-aligns 7 as "7  ". "%p" gives
// eight upper-case hex digits and ignores the width 20. The pair {0, 0x40091EB8} is a double just
// under 3.14.
TEST_F(Format, OwnRules) {
  const u32 ab = guest_string("ab");
  const struct {
    const char* fmt;
    std::vector<u32> words;
    const char* want;
  } rows[] = {
      {"%5.2f", {0x00000000, 0x40091EB8}, " 3.14"},
      {"%s", {0}, "(null)"},
      {"%-8s|", {0}, "(null)  |"},
      {"%-6s|", {ab}, "ab    |"},
      {"%p", {0x1234}, "00001234"},
      {"%08p", {0x1234}, "00001234"},
      {"%-20p|", {0xDEADBEEF}, "DEADBEEF|"},
      {"%I64d", {0xFFFFFFFF, 0xFFFFFFFF}, "-1"},
      {"%lld", {0xFFFFFFFF, 0xFFFFFFFF}, "-1"},
      {"%ld", {0xFFFFFFFF}, "-1"},
      {"%I32d", {0xFFFFFFFF}, "-1"},
      {"%hhd", {0xFFFFFFFF}, "-1"},  // h is skipped: the whole word
      {"%*d", {0xFFFFFFFD, 7}, "7  "},
      {"%*d|", {4, 7}, "   7|"},
      {"%.*d", {3, 7}, "007"},
      {"%.*d", {0xFFFFFFFF, 7}, "7"},  // a negative precision counts as none
      {"%*.*f", {8, 2, 0x00000000, 0x40091EB8}, "    3.14"},
      {"100%%", {}, "100%"},
      {"%5%", {}, "%5%"},
      {"%q", {}, "%q"},
      {"%q%d", {9}, "%q9"},  // %q consumed no argument
      {"%-05q", {}, "%-05q"},
      {"%n", {}, "%n"},
      {"abc%", {}, "abc"},
      {"abc%-5", {}, "abc"},
      {"%Id", {}, "%Id"},
      {"%I6d", {5}, "%I6d"},
      {"%I64", {}, ""},
      {"%d and %s and %c", {42, ab, 'x'}, "42 and ab and x"},
      {"%I64dx%d", {5, 0, 6}, "5x6"},  // a 64-bit argument takes two words
      {"%llc", {'A', 0x1234}, "A"},
  };
  for (const auto& r : rows) EXPECT_EQ(format(r.fmt, r.words), r.want) << r.fmt;
  u32 n = 99;
  // The unfinished '%' is dropped, and the count covers only the three characters written, without
  // the terminator.
  format("abc%", {}, 1024, &n);
  EXPECT_EQ(n, 3u);
}

TEST_F(Format, LongFlagAndWidthRunsAreCut) {
  // The prefix keeps 28 characters with its '%': the width 5 after 40 zeros is lost.
  EXPECT_EQ(format(("%" + std::string(40, '0') + "5d|").c_str(), {7}), "7|");
  // The '%', the point and 26 zeros fill the 28 characters, so the 3 is lost and the precision is
  // 0. Uncut, the text would be "007|".
  EXPECT_EQ(format(("%." + std::string(40, '0') + "3d|").c_str(), {7}), "7|");
  // With 20 zeros the prefix stays under the limit, so the width 5 survives and the text is
  // "00007|".
  EXPECT_EQ(format(("%" + std::string(20, '0') + "5d|").c_str(), {7}),
            c_printf("%00000000000000000005d|", 7));
  // After 19 flags a twentieth is no longer a flag: the text is copied as it is.
  const std::string flags = "%" + std::string(24, '-') + "3d|";
  // A '-' cannot be read as a width digit either, so the conversion is not recognised and nothing
  // of it is dropped.
  EXPECT_EQ(format(flags.c_str(), {7}), flags);
}

// Two limits act separately: the buffer's capacity, terminator included, and the 511 characters of
// a single conversion. "%600d" therefore gives only padding, as its digit would stand last.
TEST_F(Format, CapacityCutsTheText) {
  const u32 big = guest_string(std::string(600, 'q').c_str());
  const struct {
    const char* fmt;
    std::vector<u32> words;
    u64 capacity;
    std::string want;
  } rows[] = {
      {"abcdef", {}, 4, "abc"},
      {"abcdef", {}, 1, ""},
      {"ab%dcd", {12345}, 5, "ab12"},
      {"%s", {big}, 1024, std::string(511, 'q')},  // one conversion gives at most 511 characters
      {"%s%s", {big, big}, 1024, std::string(1022, 'q')},
      {"%600d", {1}, 1024, std::string(511, ' ')},
  };
  for (const auto& r : rows) {
    u32 n = 0;
    EXPECT_EQ(format(r.fmt, r.words, r.capacity, &n), r.want) << r.fmt;
    // The count is the length of the cut text, not of the full text as snprintf would return:
    // "ab%dcd" in 5 bytes gives 4.
    EXPECT_EQ(n, r.want.size()) << r.fmt;
  }
  char untouched = 'Z';
  // Capacity 0 must leave even the first byte alone, whereas a null format with room still writes
  // the terminator.
  EXPECT_EQ(hle_guest_format(&untouched, 0, "abc", args_), 0u);
  EXPECT_EQ(untouched, 'Z');
  char out[8] = "xxxxxxx";
  EXPECT_EQ(hle_guest_format(out, sizeof out, nullptr, args_), 0u);
  EXPECT_EQ(out[0], '\0');
}

}  // namespace
