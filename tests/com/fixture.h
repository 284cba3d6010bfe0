// Guest memory, the shim tables as start-up registers them, the machine entered, and sound
// on the manual backend (the test consumes output frames itself).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hle/com.h"
#include "hle/dsound.h"
#include "platform/audio.h"
#include "runtime/recomp.h"
#include "runtime/startup.h"
#include "support/guest.h"

namespace com_test {

class ComTest : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    recomp_host_init();
    tov_audio_set_backend(&tov_audio_manual_backend);
    mach_enter();
  }
  void TearDown() override {
    mach_leave();
    GuestTest::TearDown();
  }

  // Method `slot` of a guest object, called through its guest method table.
  static u32 call(u32 object, u32 slot, std::vector<u32> args = {}) {
    args.insert(args.begin(), object);
    return hle_call_guest(hle_com_method(object, slot), static_cast<u32>(args.size()), args.data());
  }
  // A zeroed guest block.
  static u32 cells(u32 bytes) { return hle_alloc_guest(bytes); }
  // A guest UTF-16 copy of an ASCII text.
  static u32 wide(const std::string& s) {
    const u32 a = hle_alloc_guest(2 * static_cast<u32>(s.size()) + 2);
    for (size_t i = 0; i < s.size(); ++i) wr16(a + 2 * static_cast<u32>(i), static_cast<u8>(s[i]));
    return a;
  }
  static std::string narrow(u32 a) {
    std::string s;
    for (u16 c; (c = rd16(a)) != 0; a += 2) s.push_back(static_cast<char>(c));
    return s;
  }
};

}  // namespace com_test
