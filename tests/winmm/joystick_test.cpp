// The joystick rows answer an unplugged joystick and leave the caller's records alone.
#include <gtest/gtest.h>

#include <vector>

#include "runtime/recomp.h"
#include "runtime/win32_records.h"
#include "support/game_kit.h"

namespace {

class Joystick : public tov_test::GameTest {};

TEST_F(Joystick, NoJoystickIsPluggedIn) {
  EXPECT_EQ(win32_call<"joyGetNumDevs">(), 0u);
  const u32 caps = scratch(sizeof(JOYCAPSA));
  const u32 info = scratch(sizeof(JOYINFOEX));
  // The patterns go in before the calls, so that a write shows as a changed byte. The checks
  // sample the first and last byte of caps and the word at offset 8 of info, which two calls
  // share.
  guest_fill(caps, 0xA5, sizeof(JOYCAPSA));
  guest_fill(info, 0x5A, sizeof(JOYINFOEX));
  EXPECT_EQ(win32_call<"joyGetDevCapsA">(0, caps, sizeof(JOYCAPSA)), 167u);
  EXPECT_EQ(win32_call<"joyGetPos">(0, info), 167u);
  EXPECT_EQ(win32_call<"joyGetPosEx">(0, info), 167u);
  EXPECT_EQ(rd8(caps), 0xA5);
  EXPECT_EQ(rd8(caps + sizeof(JOYCAPSA) - 1), 0xA5);
  EXPECT_EQ(rd32(info + 8), 0x5A5A5A5Au);
}

}  // namespace
