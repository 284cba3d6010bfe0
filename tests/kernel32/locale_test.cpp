// Code page 1252 conversions, case maps, string types, comparisons and the locale answers.
#include <iconv.h>

#include <cstring>
#include <sstream>
#include <thread>

#include "k32_fixture.h"
#include "runtime/recomp.h"
#include "support/process.h"

namespace {

using k32_test::K32;
using K32Locale = K32;

constexpr u32 kUnassigned[5] = {0x81, 0x8D, 0x8F, 0x90, 0x9D};
bool unassigned(u32 b) {
  return std::find(std::begin(kUnassigned), std::end(kUnassigned), b) != std::end(kUnassigned);
}

// The C library's converter, one character at a time; -1 where it has no mapping.
class converter {
 public:
  converter(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
  ~converter() {
    if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
  }
  bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
  // Converts `n` input bytes; returns the output bytes or an empty string on failure.
  std::string run(const void* in, size_t n) {
    iconv(cd_, nullptr, nullptr, nullptr, nullptr);
    char out[8];
    char* ip = static_cast<char*>(const_cast<void*>(in));
    char* op = out;
    size_t il = n, ol = sizeof out;
    if (iconv(cd_, &ip, &il, &op, &ol) == static_cast<size_t>(-1)) return {};
    return std::string(out, sizeof out - ol);
  }

 private:
  iconv_t cd_;
};

TEST_F(K32Locale, Cp1252DecodesEveryByteLikeTheCLibrary) {
  converter dec("UTF-16LE", "CP1252");
  ASSERT_TRUE(dec.ok());
  const u32 src = hle_alloc_guest(256);
  for (u32 b = 0; b < 256; ++b) wr8(src + b, static_cast<u8>(b));
  const u32 dst = buf(512);
  ASSERT_EQ(k_MultiByteToWideChar(1252, 0, src, 256, dst, 256), 256u);
  EXPECT_TRUE(untouched_from(dst, 512, 512));
  for (u32 b = 0; b < 256; ++b) {
    const u8 byte = static_cast<u8>(b);
    const std::string ref = dec.run(&byte, 1);
    const u16 got = rd16(dst + 2 * b);
    if (ref.empty()) {
      EXPECT_TRUE(unassigned(b)) << "the C library leaves 0x" << std::hex << b << " unassigned";
      EXPECT_EQ(got, b) << "unassigned 0x" << std::hex << b << " maps to itself";
    } else {
      ASSERT_EQ(ref.size(), 2u);
      EXPECT_EQ(got, static_cast<u8>(ref[0]) | static_cast<u8>(ref[1]) << 8) << "byte 0x" << std::hex << b;
    }
  }
}

TEST_F(K32Locale, Cp1252EncodesEveryUnitLikeTheCLibrary) {
  converter enc("CP1252", "UTF-16LE");
  ASSERT_TRUE(enc.ok());
  const u32 src = hle_alloc_guest(2);
  const u32 dst = buf(1);
  const u32 flag = hle_alloc_guest(4);
  int round_trips = 0;
  for (u32 w = 1; w <= 0xFFFF; ++w) {
    wr16(src, static_cast<u16>(w));
    wr32(flag, 0xEEEEEEEE);
    ASSERT_EQ(k_WideCharToMultiByte(1252, 0, src, 1, dst, 1, 0, flag), 1u);
    const u8 unit[2] = {static_cast<u8>(w), static_cast<u8>(w >> 8)};
    const std::string ref = enc.run(unit, 2);
    if (!ref.empty()) {
      EXPECT_EQ(rd8(dst), static_cast<u8>(ref[0])) << "unit 0x" << std::hex << w;
      EXPECT_EQ(rd32(flag), 0u) << "unit 0x" << std::hex << w;
      ++round_trips;
    } else if (unassigned(w)) {
      EXPECT_EQ(rd8(dst), w) << "unassigned 0x" << std::hex << w << " maps back to its byte";
      EXPECT_EQ(rd32(flag), 0u);
      ++round_trips;
    } else {
      ASSERT_EQ(rd8(dst), '?') << "unit 0x" << std::hex << w;
      ASSERT_EQ(rd32(flag), 1u) << "unit 0x" << std::hex << w;
    }
  }
  EXPECT_EQ(round_trips, 255);  // every byte but NUL has exactly one unit
  EXPECT_TRUE(untouched_from(dst, 1, 1));
}

TEST_F(K32Locale, MultiByteToWideCharLengthsAndErrors) {
  const u32 src = str("\x41\x80\x81\xE9");
  const u32 dst = buf(16);
  EXPECT_EQ(k_MultiByteToWideChar(0, 0, src, 4, dst, 4), 4u);
  EXPECT_EQ(rd16(dst), 0x0041);
  EXPECT_EQ(rd16(dst + 2), 0x20AC);
  EXPECT_EQ(rd16(dst + 4), 0x0081);
  EXPECT_EQ(rd16(dst + 6), 0x00E9);
  EXPECT_TRUE(untouched_from(dst, 8, 16));

  const u32 d2 = buf(16);
  EXPECT_EQ(k_MultiByteToWideChar(0, 0, str("abc"), -1, d2, 8), 4u);
  EXPECT_EQ(bytes(d2, 8), std::string("a\0b\0c\0\0\0", 8));
  EXPECT_TRUE(untouched_from(d2, 8, 16));

  const u32 d3 = buf(16);
  EXPECT_EQ(k_MultiByteToWideChar(0, 0, str("abc"), -1, d3, 0), 4u);  // size query
  EXPECT_EQ(k_MultiByteToWideChar(0, 0, str("abc"), 3, 0, 0), 3u);
  EXPECT_EQ(hle_get_last_error(), 0u);
  EXPECT_EQ(k_MultiByteToWideChar(0, 0, str("abc"), -1, d3, 3), 0u);
  EXPECT_EQ(hle_get_last_error(), 122u);
  EXPECT_TRUE(untouched_from(d3, 0, 16));
  hle_set_last_error(0);
  EXPECT_EQ(k_MultiByteToWideChar(0, 0, 0, 3, d3, 8), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
  hle_set_last_error(0);
  EXPECT_EQ(k_MultiByteToWideChar(0, 0, str("abc"), 3, 0, 8), 0u);  // nowhere to write
  EXPECT_EQ(hle_get_last_error(), 87u);
}

TEST_F(K32Locale, WideCharToMultiByteDefaultsLengthsAndErrors) {
  const u32 flag = buf(4);
  const u32 dst = buf(8);
  EXPECT_EQ(k_WideCharToMultiByte(0, 0, wstr({0x20AC, 0x0100, 0x0080, 0x00E9}), 4, dst, 8, 0, flag), 4u);
  EXPECT_EQ(bytes(dst, 4), "\x80??\xE9");
  EXPECT_EQ(rd32(flag), 1u);
  EXPECT_TRUE(untouched_from(dst, 4, 8));

  // The first byte of the caller's default string stands for what cannot be converted.
  const u32 d2 = buf(8);
  EXPECT_EQ(k_WideCharToMultiByte(0, 0, wstr({0x0041, 0x4E00}), -1, d2, 8, str("*#"), 0), 3u);
  EXPECT_EQ(bytes(d2, 3), std::string("A*\0", 3));
  EXPECT_TRUE(untouched_from(d2, 3, 8));

  const u32 empty = wstr({});
  EXPECT_EQ(k_WideCharToMultiByte(0, 0, empty, -1, 0, 0, 0, 0), 1u);
  EXPECT_EQ(k_WideCharToMultiByte(0, 0, empty, -1, dst, -1, 0, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 122u);
  hle_set_last_error(0);
  // A size query stores no flag.
  guest_fill(flag, k32_test::kFill, 4);
  EXPECT_EQ(k_WideCharToMultiByte(0, 0, wstr({0x0100}), 1, 0, 0, 0, flag), 1u);
  EXPECT_TRUE(untouched_from(flag, 0, 4));
  const u32 d3 = buf(8);
  EXPECT_EQ(k_WideCharToMultiByte(0, 0, wstr({'a', 'b', 'c'}), -1, d3, 3, 0, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 122u);
  EXPECT_TRUE(untouched_from(d3, 0, 8));
  hle_set_last_error(0);
  EXPECT_EQ(k_WideCharToMultiByte(0, 0, 0, 1, d3, 8, 0, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
  // An all-ASCII conversion clears the flag.
  wr32(flag, 7);
  EXPECT_EQ(k_WideCharToMultiByte(0, 0, wstr({'o', 'k'}), 2, d3, 8, 0, flag), 2u);
  EXPECT_EQ(rd32(flag), 0u);
}

// Python's cp1252 codec and str.upper/str.lower decide the case of every byte: a byte whose
// case partner is one other cp1252 byte maps to it, every other byte stays.
std::vector<int> python_case_map(const char* method) {
  const std::string script = std::string(R"(
out = []
for b in range(256):
    try:
        c = bytes([b]).decode('cp1252')
        e = getattr(c, ')") + method +
                             R"(')().encode('cp1252')
        out.append(e[0] if len(e) == 1 else b)
    except UnicodeError:
        out.append(b)
print(' '.join(map(str, out)))
)";
  const tov_test::process_result r = tov_test::run_process({"/usr/bin/env", "python3", "-c", script});
  EXPECT_EQ(r.status, 0) << r.err;
  std::vector<int> v;
  std::istringstream in(r.out);
  for (int x; in >> x;) v.push_back(x);
  return v;
}

TEST_F(K32Locale, CaseMapsOfEveryByteMatchPythonsCodec) {
  const std::vector<int> upper = python_case_map("upper");
  const std::vector<int> lower = python_case_map("lower");
  ASSERT_EQ(upper.size(), 256u);
  ASSERT_EQ(lower.size(), 256u);
  const u32 src = hle_alloc_guest(256);
  for (u32 b = 0; b < 256; ++b) wr8(src + b, static_cast<u8>(b));
  const u32 up = buf(256), lo = buf(256), key = buf(256), copy = buf(256);
  ASSERT_EQ(k_LCMapStringA(0x409, 0x200, src, 256, up, 256), 256u);
  ASSERT_EQ(k_LCMapStringA(0x409, 0x100, src, 256, lo, 256), 256u);
  ASSERT_EQ(k_LCMapStringA(0x409, 0x400, src, 256, key, 256), 256u);  // no sort key: upper case
  ASSERT_EQ(k_LCMapStringA(0x409, 0, src, 256, copy, 256), 256u);
  const u32 one = hle_alloc_guest(1), other = hle_alloc_guest(1);
  for (u32 b = 0; b < 256; ++b) {
    EXPECT_EQ(rd8(up + b), upper[b]) << "upper of 0x" << std::hex << b;
    EXPECT_EQ(rd8(lo + b), lower[b]) << "lower of 0x" << std::hex << b;
    EXPECT_EQ(rd8(key + b), upper[b]) << "sort key of 0x" << std::hex << b;
    EXPECT_EQ(rd8(copy + b), b);
    // Ignoring case, a byte equals its lower-case partner.
    wr8(one, static_cast<u8>(b));
    wr8(other, static_cast<u8>(lower[b]));
    EXPECT_EQ(k_CompareStringA(0x409, 1, one, 1, other, 1), 2u) << std::hex << b;
  }
  for (u32 a : {up, lo, key, copy}) EXPECT_TRUE(untouched_from(a, 256, 256));
}

TEST_F(K32Locale, LCMapStringLengthsAndErrors) {
  const u32 d = buf(16);
  EXPECT_EQ(k_LCMapStringA(0, 0x200,
                           str("stra\xDF"
                               "e \xFF"),
                           -1, d, 16),
            9u);
  EXPECT_EQ(bytes(d, 9), std::string("STRA\xDF"
                                     "E \x9F\0",
                                     9));
  EXPECT_TRUE(untouched_from(d, 9, 16));
  const u32 d2 = buf(16);
  EXPECT_EQ(k_LCMapStringA(0, 0x300, str("\xC0\xC9\xD7x1!"), 6, d2, 6), 6u);  // lower wins over upper
  EXPECT_EQ(bytes(d2, 6), "\xE0\xE9\xD7x1!");
  EXPECT_TRUE(untouched_from(d2, 6, 16));
  EXPECT_EQ(k_LCMapStringA(0, 0x100, str(""), -1, d2, 0), 1u);
  EXPECT_EQ(k_LCMapStringA(0, 0x100, str("abc"), 3, 0, 0), 3u);
  const u32 d3 = buf(4);
  EXPECT_EQ(k_LCMapStringA(0, 0x100, str("abc"), -1, d3, 3), 0u);
  EXPECT_EQ(hle_get_last_error(), 122u);
  EXPECT_TRUE(untouched_from(d3, 0, 4));
  hle_set_last_error(0);
  EXPECT_EQ(k_LCMapStringA(0, 0x100, 0, 3, d3, 4), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
}

TEST_F(K32Locale, CompareStringTable) {
  struct row {
    std::string a;
    i32 la;
    std::string b;
    i32 lb;
    u32 flags, want;
    bool null_a = false;
  };
  const row rows[] = {
      {"abc", -1, "ABD", -1, 1, 1},
      {"abc", 3, "abc", 2, 0, 3},
      {"a", -1, "B", -1, 0, 3},  // 0x61 is greater than 0x42
      {"a", -1, "B", -1, 1, 1},
      {"ABC", -1, "abc", -1, 1, 2},
      {"ABC", -1, "abc", -1, 0, 1},
      {"\xC9t\xE9", -1, "\xE9T\xC9", -1, 1, 2},  // accented letters fold too
      {"\xC9", -1, "\xE9", -1, 0, 1},
      {"\xE9", -1, "f", -1, 1, 3},  // bytes, not alphabetic order
      {"\x8A", -1, "\x9A", -1, 1, 2},
      {"\xFF", -1, "\x9F", -1, 1, 2},
      {"\xDF", -1, "SS", -1, 1, 3},
      {"10", -1, "9", -1, 0, 1},
      {"a-b", -1, "a_b", -1, 0, 1},
      {"a.b", -1, "a b", -1, 0, 3},
      {"", -1, "", -1, 0, 2},
      {"", -1, "a", -1, 0, 1},
      {"a", -1, "", -1, 0, 3},
      {"abc", 0, "xyz", 0, 0, 2},
      {"abc", 1, "abd", 1, 0, 2},
      {std::string("ab\0c", 4), 4, std::string("ab\0d", 4), 4, 0, 1},  // explicit lengths pass NULs
      {"", 0, "", -1, 0, 2, true},
      {"", -1, "a", -1, 0, 1, true},
  };
  auto guest = [](const std::string& s) {
    const u32 a = hle_alloc_guest(static_cast<u32>(s.size()) + 1);
    guest_copy_in(a, s.data(), s.size());
    return a;
  };
  for (const row& r : rows) {
    const u32 a = r.null_a ? 0 : guest(r.a), b = guest(r.b);
    EXPECT_EQ(k_CompareStringA(0x409, r.flags, a, r.la, b, r.lb), r.want)
        << (r.null_a ? "null" : r.a) << " / " << r.b << " flags " << r.flags;
  }
}

// CT_CTYPE1 of every byte, written out from the published class table.
u16 ctype1_reference(u32 b) {
  auto in = [b](u32 lo, u32 hi) { return b >= lo && b <= hi; };
  if (in(0x00, 0x08) || in(0x0E, 0x1F) || b == 0x7F) return 0x020;
  if (b == 0x09) return 0x068;
  if (in(0x0A, 0x0D)) return 0x028;
  if (b == 0x20 || b == 0xA0) return 0x048;
  if (in(0x30, 0x39)) return 0x084;
  if (in(0x41, 0x46)) return 0x181;
  if (in(0x47, 0x5A) || b == 0x8A || b == 0x8C || b == 0x8E || b == 0x9F || in(0xC0, 0xD6) || in(0xD8, 0xDE))
    return 0x101;
  if (in(0x61, 0x66)) return 0x182;
  if (in(0x67, 0x7A) || b == 0x83 || b == 0x9A || b == 0x9C || b == 0x9E || b == 0xAA || b == 0xB5 ||
      b == 0xBA || in(0xDF, 0xF6) || in(0xF8, 0xFF))
    return 0x102;
  if (unassigned(b)) return 0;
  return 0x010;
}

TEST_F(K32Locale, StringTypeOfEveryByte) {
  const u32 src = hle_alloc_guest(256);
  for (u32 b = 0; b < 256; ++b) wr8(src + b, static_cast<u8>(b));
  const u32 out = buf(512);
  ASSERT_EQ(k_GetStringTypeA(0x409, 1, src, 256, out), 1u);
  for (u32 b = 0; b < 256; ++b)
    EXPECT_EQ(rd16(out + 2 * b), ctype1_reference(b)) << "byte 0x" << std::hex << b;
  EXPECT_TRUE(untouched_from(out, 512, 512));
  const u32 ex = buf(512);
  ASSERT_EQ(k_GetStringTypeExA(0x409, 1, src, 256, ex), 1u);
  EXPECT_EQ(bytes(ex, 512), bytes(out, 512));
}

TEST_F(K32Locale, StringTypeLengthsTypesAndErrors) {
  const u32 s = str("A1 \t");
  const u32 out = buf(16);
  EXPECT_EQ(k_GetStringTypeA(0, 1, s, 4, out), 1u);
  const u16 want[5] = {0x181, 0x084, 0x048, 0x068, 0x020};
  for (u32 i = 0; i < 4; ++i) EXPECT_EQ(rd16(out + 2 * i), want[i]);
  EXPECT_TRUE(untouched_from(out, 8, 16));
  const u32 o2 = buf(16);
  EXPECT_EQ(k_GetStringTypeA(0, 1, s, -1, o2), 1u);  // the NUL too
  for (u32 i = 0; i < 5; ++i) EXPECT_EQ(rd16(o2 + 2 * i), want[i]);
  EXPECT_TRUE(untouched_from(o2, 10, 16));
  const u32 o3 = buf(16);
  EXPECT_EQ(k_GetStringTypeA(0, 2, s, 4, o3), 1u);  // other types: zeros
  EXPECT_EQ(bytes(o3, 8), std::string(8, '\0'));
  EXPECT_TRUE(untouched_from(o3, 8, 16));
  const u32 o4 = buf(4);
  EXPECT_EQ(k_GetStringTypeA(0, 1, s, 0, o4), 1u);
  EXPECT_EQ(k_GetStringTypeExA(0, 1, str(""), -1, o4), 1u);
  EXPECT_EQ(rd16(o4), 0x020);
  EXPECT_TRUE(untouched_from(o4, 2, 4));
  EXPECT_EQ(hle_get_last_error(), 0u);
  EXPECT_EQ(k_GetStringTypeA(0, 1, 0, 4, o4), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
  hle_set_last_error(0);
  EXPECT_EQ(k_GetStringTypeExA(0, 1, s, 4, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
}

TEST_F(K32Locale, LocaleAnswers) {
  struct row {
    u32 lctype;
    const char* want;
  };
  const row rows[] = {
      {1, "0409"},
      {9, "0409"},
      {2, "English"},
      {4, "English"},
      {0x1001, "English"},
      {3, "ENU"},
      {5, "1"},
      {10, "1"},
      {13, "1"},
      {18, "1"},
      {0x1009, "1"},
      {6, "United States"},
      {8, "United States"},
      {0x1002, "United States"},
      {7, "USA"},
      {11, "437"},
      {12, ","},
      {15, ","},
      {23, ","},
      {14, "."},
      {22, "."},
      {16, "3;0"},
      {24, "3;0"},
      {17, "2"},
      {25, "2"},
      {26, "2"},
      {20, "$"},
      {21, "USD"},
      {27, "0"},
      {28, "0"},
      {33, "0"},
      {36, "0"},
      {39, "0"},
      {0x100C, "0"},
      {29, "/"},
      {30, ":"},
      {31, "M/d/yyyy"},
      {32, "dddd, MMMM dd, yyyy"},
      {40, "AM"},
      {41, "PM"},
      {42, "Monday"},
      {48, "Sunday"},
      {49, "Mon"},
      {52, "Thu"},
      {55, "Sun"},
      {56, "January"},
      {64, "September"},
      {67, "December"},
      {68, "Jan"},
      {76, "Sep"},
      {79, "Dec"},
      {80, ""},
      {81, "-"},
      {89, "en"},
      {90, "US"},
      {0x1003, "h:mm:ss tt"},
      {0x1004, "1252"},
      {0x80000002, "English"},
      {0x40000003, "ENU"},
  };
  for (const row& r : rows) {
    const u32 n = static_cast<u32>(std::strlen(r.want)) + 1;
    EXPECT_EQ(k_GetLocaleInfoA(0x409, r.lctype, 0, 0), n) << r.lctype;
    const u32 d = buf(32);
    EXPECT_EQ(k_GetLocaleInfoA(0x409, r.lctype, d, 32), n) << r.lctype;
    EXPECT_EQ(bytes(d, n), std::string(r.want, n)) << r.lctype;
    EXPECT_TRUE(untouched_from(d, n, 32)) << r.lctype;
  }
  for (u32 none : {0u, 19u, 82u, 88u, 91u, 0x1000u, 0x1005u, 0x0FFFFFFFu}) {
    hle_set_last_error(0);
    EXPECT_EQ(k_GetLocaleInfoA(0x409, none, 0, 0), 0u) << none;
    EXPECT_EQ(hle_get_last_error(), 87u) << none;
  }
}

TEST_F(K32Locale, LocaleInfoSizesAndNumbers) {
  const u32 d = buf(8);
  EXPECT_EQ(k_GetLocaleInfoA(0x409, 0x1004, d, 4), 0u);
  EXPECT_EQ(hle_get_last_error(), 122u);
  EXPECT_TRUE(untouched_from(d, 0, 8));
  EXPECT_EQ(k_GetLocaleInfoA(0x409, 0x1004, d, 5), 5u);
  EXPECT_EQ(bytes(d, 5), std::string("1252\0", 5));
  EXPECT_TRUE(untouched_from(d, 5, 8));

  struct row {
    u32 lctype;
    u32 want;
  };
  const row numbers[] = {{1, 409}, {0x1004, 1252}, {11, 437}, {16, 3}, {2, 0}, {0x1009, 1}};
  for (const row& r : numbers) {
    const u32 n = buf(4);
    EXPECT_EQ(k_GetLocaleInfoA(0x409, 0x20000000 | r.lctype, n, 4), 2u) << r.lctype;
    EXPECT_EQ(rd32(n), r.want) << r.lctype;
    EXPECT_TRUE(untouched_from(n, 4, 4));
  }
  const u32 small = buf(4);
  EXPECT_EQ(k_GetLocaleInfoA(0x409, 0x20000001, small, 3), 2u);
  EXPECT_TRUE(untouched_from(small, 0, 4));
}

TEST_F(K32Locale, CodePageAndLocaleIdentity) {
  EXPECT_EQ(k_GetACP(), 1252u);
  EXPECT_EQ(k_GetOEMCP(), 437u);
  for (u32 cp : {1252u, 437u, 0u, 1u}) EXPECT_EQ(k_IsValidCodePage(cp), 1u) << cp;
  for (u32 cp : {850u, 65001u, 1251u, 2u}) EXPECT_EQ(k_IsValidCodePage(cp), 0u) << cp;
  EXPECT_EQ(k_GetUserDefaultLCID(), 0x409u);
  EXPECT_EQ(k_GetSystemDefaultLCID(), 0x409u);
  EXPECT_EQ(k_GetThreadLocale(), 0x409u);
  EXPECT_EQ(k_GetUserDefaultLangID(), 1033u);
  for (u32 l : {1033u, 1024u, 2048u}) EXPECT_EQ(k_IsValidLocale(l, 2), 1u) << l;
  for (u32 l : {1031u, 0u, 0x10409u}) EXPECT_EQ(k_IsValidLocale(l, 2), 0u) << l;

  const u32 info = buf(20);
  EXPECT_EQ(k_GetCPInfo(850, info), 1u);
  EXPECT_EQ(bytes(info, 18), std::string("\1\0\0\0?\0\0\0\0\0\0\0\0\0\0\0\0\0", 18));
  EXPECT_TRUE(untouched_from(info, 18, 20));
  EXPECT_EQ(k_GetCPInfo(1252, 0), 1u);
}

u32 g_enum_calls = 0;
std::string g_enum_name;
u32 enum_locale(u32 name) {
  ++g_enum_calls;
  g_enum_name = guest_str(name);
  return 0;  // "stop": the result is ignored anyway
}
constexpr u32 kEnumVa = 0x0FFE0010;
RECOMP_STDCALL(kEnumVa, enum_locale);

TEST_F(K32Locale, EnumSystemLocalesCallsBackOnceWithOneLocale) {
  std::thread([] {
    g_enum_calls = 0;
    EXPECT_EQ(k_EnumSystemLocalesA(kEnumVa, 2), 1u);
    EXPECT_EQ(g_enum_calls, 1u);
    EXPECT_EQ(g_enum_name, "00000409");
    EXPECT_EQ(k_EnumSystemLocalesA(0, 2), 1u);
    EXPECT_EQ(g_enum_calls, 1u);
  }).join();
}

}  // namespace
