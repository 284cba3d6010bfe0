// Calling emulated COM objects the way guest code does, and guest UTF-16 strings.
#pragma once

#include <string>
#include <vector>

#include "hle/ole32/com.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/startup.h"
#include "support/guest.h"

namespace tov_test {

// Method `slot` of a guest object, called through its guest method table.
inline u32 com_call(u32 object, u32 slot, std::vector<u32> args = {}) {
  args.insert(args.begin(), object);
  return hle_call_guest(hle_com_method(object, slot), static_cast<u32>(args.size()), args.data());
}

// A guest UTF-16 copy of a byte string (each byte one unit), terminated.
inline u32 guest_wide(const std::string& s) {
  const u32 a = hle_alloc_guest(2 * static_cast<u32>(s.size()) + 2);
  for (size_t i = 0; i < s.size(); ++i) wr16(a + 2 * static_cast<u32>(i), static_cast<u8>(s[i]));
  return a;
}

// Fresh guest memory, the shim tables as start-up registers them, and the machine entered.
class EmulationTest : public GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    recomp_host_init();
    mach_enter();
  }
  void TearDown() override {
    mach_leave();
    GuestTest::TearDown();
  }
  static u32 call(u32 object, u32 slot, std::vector<u32> args = {}) {
    return com_call(object, slot, std::move(args));
  }
  static u32 cells(u32 bytes) { return hle_alloc_guest(bytes); }
  static u32 wide(const std::string& s) { return guest_wide(s); }
};

}  // namespace tov_test
