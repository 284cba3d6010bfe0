// Guest memory, the shim tables as start-up registers them, the machine entered, and sound
// on the manual backend (the test consumes output frames itself).
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hle/dsound/dsound.h"
#include "hle/ole32/com.h"
#include "platform/audio.h"
#include "runtime/recomp.h"
#include "runtime/startup.h"
#include "support/com.h"
#include "support/guest.h"

namespace com_test {

class ComTest : public tov_test::EmulationTest {
 protected:
  void SetUp() override {
    tov_audio_set_backend(&tov_audio_manual_backend);
    EmulationTest::SetUp();
  }
  static std::string narrow(u32 a) {
    std::string s;
    for (u16 c; (c = rd16(a)) != 0; a += 2) s.push_back(static_cast<char>(c));
    return s;
  }
};

}  // namespace com_test
