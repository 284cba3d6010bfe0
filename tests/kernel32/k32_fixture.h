// Shared fixture of the kernel32 tests: a fresh guest memory, the emulation's own state reset,
// and guest buffers filled with a sentinel so that every byte written can be checked.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/hle.h"
#include "runtime/kernel32_env.h"
#include "runtime/kernel32_locale.h"
#include "runtime/kernel32_memory.h"
#include "runtime/kernel32_strings.h"
#include "runtime/memory.h"
#include "support/guest.h"

namespace k32_test {

inline constexpr u8 kFill = 0xCC;
inline constexpr u32 kGuard = 32;  // sentinel bytes kept after every buffer

class K32 : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hle_set_last_error(0);
  }

  // A guest copy of `s` with its NUL.
  static u32 str(const std::string& s) {
    const u32 a = hle_alloc_guest(static_cast<u32>(s.size()) + 1);
    guest_copy_in(a, s.c_str(), s.size() + 1);
    return a;
  }
  // A guest copy of 16-bit units followed by a 0 unit.
  static u32 wstr(const std::vector<u16>& units) {
    const u32 a = hle_alloc_guest(static_cast<u32>(2 * units.size() + 2));
    for (size_t i = 0; i < units.size(); ++i) wr16(a + 2 * static_cast<u32>(i), units[i]);
    wr16(a + 2 * static_cast<u32>(units.size()), 0);
    return a;
  }
  // n bytes plus the guard, all set to the sentinel.
  static u32 buf(u32 n) {
    const u32 a = hle_alloc_guest(n + kGuard);
    guest_fill(a, kFill, n + kGuard);
    return a;
  }
  static std::string bytes(u32 a, u32 n) { return std::string(guest_str(a), n); }
  // The first n bytes as written, then whether the rest up to the end of the guard is untouched.
  static bool untouched_from(u32 a, u32 from, u32 n) {
    for (u32 i = from; i < n + kGuard; ++i) {
      if (rd8(a + i) != kFill) return false;
    }
    return true;
  }
};

}  // namespace k32_test
