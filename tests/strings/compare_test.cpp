// The word-at-a-time string compares against the byte loops they replaced, on random strings
// placed anywhere in a page, right up to the last byte before unmapped guest memory.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "runtime/guest_string.h"
#include "runtime/kernel32_strings.h"
#include "support/guest.h"

namespace {

int old_compare(const char* a, const char* b) {
  const auto* x = reinterpret_cast<const u8*>(a);
  const auto* y = reinterpret_cast<const u8*>(b);
  while (*x && *x == *y) ++x, ++y;
  return static_cast<int>(*x) - static_cast<int>(*y);
}

u32 old_lower(u8 c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

int old_compare_case_n(const char* a, const char* b, u64 n) {
  for (u64 i = 0; i < n; ++i) {
    const u32 ca = old_lower(static_cast<u8>(a[i])), cb = old_lower(static_cast<u8>(b[i]));
    if (ca != cb) return static_cast<int>(ca) - static_cast<int>(cb);
    if (ca == 0) return 0;
  }
  return 0;
}

// Letters of both cases, their ASCII neighbours, bytes above 0x7F and the same with the top
// bit set, so folding mistakes and signed compares show.
const u8 kAlphabet[] = {'a', 'A', 'z',  'Z',  'm',  'M',  '@',  '[',  '`',  '{',  '\\',
                        '.', '0', 0x7F, 0x80, 0xC1, 0xDA, 0xE1, 0xFA, 0xFF, 0xC0, 0xDB};

class Compare : public tov_test::GuestTest {};

TEST_F(Compare, AnswersAsTheByteLoopsOnRandomStrings) {
  // One 64 KB range; nothing is mapped after it, so a read past its end would fault.
  const u32 range = hle_vm_reserve(0, 0x10000);
  ASSERT_NE(range, 0u);
  const u32 end = range + 0x10000;
  std::mt19937 rng(26);
  auto random_string = [&](size_t len) {
    std::string s;
    for (size_t i = 0; i < len; ++i) s.push_back(static_cast<char>(kAlphabet[rng() % sizeof kAlphabet]));
    return s;
  };
  auto place = [&](const std::string& s, u32 at) {
    guest_copy_in(at, s.c_str(), s.size() + 1);
    return at;
  };
  u32 wrong = 0;
  for (int round = 0; round < 40000; ++round) {
    std::string a = random_string(rng() % 40);
    std::string b = a;
    // Mostly strings that agree for a while: the same text with some bytes recased or changed.
    switch (rng() % 4) {
      case 0:
        b = random_string(rng() % 40);
        break;
      case 1:
        for (char& c : b)
          if (rng() % 3 == 0) c = static_cast<char>(old_lower(static_cast<u8>(c)));
        break;
      case 2:
        if (!b.empty()) b[rng() % b.size()] = static_cast<char>(kAlphabet[rng() % sizeof kAlphabet]);
        break;
      default:
        b = a.substr(0, rng() % (a.size() + 1));
        break;
    }
    // Either string may end on the range's last byte, or sit at any offset in a page.
    const u32 sa = rng() % 3 == 0 ? end - static_cast<u32>(a.size()) - 1 : range + rng() % 0x7F00;
    const u32 sb =
        rng() % 3 == 0 ? end - static_cast<u32>(b.size()) - 1 - 0x8000 : range + 0x8000 + rng() % 0x7700;
    place(a, sa);
    place(b, sb);
    const char *ga = guest_str(sa), *gb = guest_str(sb);
    const u64 n = rng() % 2 ? ~0ull : rng() % 45;
    const int want_case = old_compare_case_n(ga, gb, n), got_case = tov_string_compare_case_n(ga, gb, n);
    const int want = old_compare(ga, gb), got = tov_string_compare(ga, gb);
    if (want_case != got_case || want != got ||
        static_cast<int>(k_lstrcmpiA(sa, sb)) != old_compare_case_n(ga, gb, ~0ull) ||
        static_cast<int>(k_lstrcmpA(sa, sb)) != want) {
      if (++wrong <= 5) ADD_FAILURE() << "'" << a << "' / '" << b << "' n=" << n;
    }
  }
  EXPECT_EQ(wrong, 0u);
  // A string ending on the last byte of the range against a longer one elsewhere.
  const u32 last = place("x", end - 2);
  const u32 longer = place("XYZXYZXYZXYZ", range);
  EXPECT_EQ(k_lstrcmpiA(last, longer), -'y');
  EXPECT_LT(static_cast<i32>(k_lstrcmpA(longer, last)), 0);
}

}  // namespace
