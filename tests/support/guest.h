// Test fixtures for code that works on guest memory.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/guest_mem.h"
#include "runtime/memory.h"
#include "runtime/reset.h"

namespace tov_test {

// Every test starts with every module in its start state and an empty guest address space.
class GuestTest : public ::testing::Test {
 protected:
  void SetUp() override {
    hle_mem_init();
    tov_reset_all();
  }
  void TearDown() override { tov_reset_all(); }
};

// A fake executable image: a committed fixed range at `base` holding chosen bytes at chosen
// guest addresses (the data tables game code reads).
class fake_image {
 public:
  explicit fake_image(u32 base = 0x400000, u32 size = 0x100000) : base_(base), size_(size) {
    start_ = hle_vm_reserve(base, size);
    EXPECT_EQ(start_, base & ~0xFFFFu) << "fake image range not free";
  }
  u32 base() const { return base_; }
  u32 size() const { return size_; }
  fake_image& bytes(u32 va, const std::vector<u8>& b) {
    guest_copy_in(va, b.data(), b.size());
    return *this;
  }
  fake_image& u32_at(u32 va, u32 v) {
    wr32(va, v);
    return *this;
  }
  fake_image& str(u32 va, const std::string& s) {
    guest_copy_in(va, s.c_str(), s.size() + 1);
    return *this;
  }

 private:
  u32 base_, size_, start_ = 0;
};

}  // namespace tov_test
