// A fresh registry tree and guest memory for each test, with small helpers for guest strings
// and for reading the tree back.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "runtime/advapi32.h"
#include "support/guest.h"
#include "support/process.h"

namespace tov_test {

class RegistryTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    area_ = hle_vm_reserve(0, 0x100000);
    ASSERT_NE(area_, 0u);
  }
  // A guest copy of s (with its NUL), or 0 for null.
  u32 gs(const char* s) {
    if (!s) return 0;
    const u32 a = alloc(static_cast<u32>(std::strlen(s) + 1));
    guest_copy_in(a, s, std::strlen(s) + 1);
    return a;
  }
  // n zeroed guest bytes.
  u32 alloc(u32 n) {
    const u32 a = area_ + used_;
    used_ += (n + 15) & ~15u;
    guest_fill(a, 0, n);
    return a;
  }
  u32 set_dword(u32 key, const char* name, u32 v) {
    const u32 d = alloc(4);
    wr32(d, v);
    return r_RegSetValueExA(key, gs(name), 0, kRegDword, d, 4);
  }
  u32 set_bytes(u32 key, const char* name, u32 type, const std::string& bytes) {
    const u32 d = alloc(static_cast<u32>(bytes.size()) + 1);
    guest_copy_in(d, bytes.data(), bytes.size());
    return r_RegSetValueExA(key, gs(name), 0, type, d, static_cast<u32>(bytes.size()));
  }
  // An open handle for path below key (created when missing).
  u32 create(u32 key, const char* path) {
    const u32 out = alloc(4);
    EXPECT_EQ(r_RegCreateKeyA(key, gs(path), out), 0u);
    return rd32(out);
  }

  u32 area_ = 0;
  u32 used_ = 0;
};

// Every value of the tree as "PATH\NAME type length hexbytes", order-free.
inline std::set<std::string> tree_dump() {
  std::set<std::string> out;
  struct walker {
    std::set<std::string>* out;
    void key(const tov_reg_key* k, const std::string& path) {
      for (const tov_reg_value* v = k->first_value; v; v = v->next) {
        std::string line =
            path + "\\" + v->name + " " + std::to_string(v->type) + " " + std::to_string(v->length) + " ";
        static const char* kHex = "0123456789abcdef";
        for (u32 i = 0; i < v->length; ++i) {
          line.push_back(kHex[v->data[i] >> 4]);
          line.push_back(kHex[v->data[i] & 15]);
        }
        out->insert(line);
      }
      for (const tov_reg_key* c = k->first_child; c; c = c->next_sibling) key(c, path + "\\" + c->name);
    }
  } w{&out};
  for (u32 i = 0; i < kRegRootCount; ++i) w.key(&g_roots[i], g_root_names[i]);
  return out;
}

}  // namespace tov_test
