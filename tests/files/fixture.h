// Guest memory and a temporary folder for each test, with guest strings of names inside it.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_file.h"
#include "support/guest.h"
#include "support/process.h"

namespace tov_test {

inline constexpr u32 kGenericRead = 0x80000000u;
inline constexpr u32 kGenericWrite = 0x40000000u;
inline constexpr u32 kCreateNew = 1, kCreateAlways = 2, kOpenExisting = 3, kOpenAlways = 4,
                     kTruncateExisting = 5;

class FilesTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    area_ = hle_vm_reserve(0, 0x400000);
    ASSERT_NE(area_, 0u);
    hle_filetrace_on = 0;
  }
  // A guest copy of s with its NUL.
  u32 gs(const std::string& s) {
    const u32 a = alloc(static_cast<u32>(s.size() + 1));
    guest_copy_in(a, s.c_str(), s.size() + 1);
    return a;
  }
  // The guest DOS name of rel inside the temporary folder: backslashes, as the game writes them.
  std::string dos(const std::string& rel) const {
    std::string s = dir_.path + "/" + rel;
    for (char& c : s) {
      if (c == '/') c = '\\';
    }
    return s;
  }
  u32 g(const std::string& rel) { return gs(dos(rel)); }
  u32 alloc(u32 n) {
    const u32 a = area_ + used_;
    used_ += (n + 15) & ~15u;
    guest_fill(a, 0, n);
    return a;
  }
  // Writes a file behind the emulation's back, so cached listings must be read again.
  void put(const std::string& rel, const std::string& content) {
    dir_.write(rel, content);
    hle_path_changed();
  }
  std::string host(const std::string& rel) const { return dir_.file(rel); }
  std::string content(const std::string& rel) const { return read_file(dir_.file(rel)); }
  u32 open(const std::string& rel, u32 access, u32 disposition, u32 flags = 0) {
    return k_CreateFileA(g(rel), access, 0, 0, disposition, flags, 0);
  }

  temp_dir dir_;
  u32 area_ = 0;
  u32 used_ = 0;
};

}  // namespace tov_test
