// The player's entries of the dispatch table: every guest entry its routines have is there once.
#include <gtest/gtest.h>

#include <map>

#include "player_fixture.h"
#include "runtime/recomp.h"

namespace player_test {
namespace {

constexpr u32 kEntries[] = {
    0x415E80,                                                              // the frame
    0x417780, 0x417970, 0x417920, 0x417960,                                // creation and contact
    0x417845, 0x41786C, 0x417A71, 0x417A90, 0x417B07,                      // their inner entries
    0x424090, 0x423DC0, 0x424290, 0x424110, 0x4244A0, 0x424360,            // standing, sliding, pushing
    0x423D20, 0x423CB0, 0x4248E0, 0x4247B0, 0x424940, 0x424AA0,            // idling, walking, running
    0x4249E0, 0x424320, 0x4242E0, 0x424B80, 0x424AE0,                      // the crouches
    0x424D80, 0x424E50, 0x424BD0, 0x425030, 0x4250B0, 0x424E80,            // jump and fall
    0x425250, 0x4252B0, 0x4250D0,                                          // tumble
    0x415480, 0x415589, 0x4153E0, 0x4152F0, 0x415170, 0x4155C0, 0x4155A0,  // level start and end
    0x425C10, 0x425B60, 0x425DA0, 0x425CF0, 0x425EF0, 0x425E80,            // landings, take-off
    0x4260C0, 0x425F40, 0x4262C0, 0x426180, 0x4263B0, 0x426330,            // the running jump
    0x4270B0, 0x426FC0, 0x426F60, 0x426DF0, 0x426DA0, 0x426D20,            // skids
    0x427340, 0x4271F0, 0x4271A0, 0x427110, 0x427550, 0x427390,            // turns
    0x427A10, 0x427980, 0x427850, 0x427780, 0x427940, 0x4278A0,            // the crouch
    0x4276E0, 0x4275E0, 0x427B80, 0x427A50, 0x427CE0, 0x427C00,            // tongue and tail whip
    0x426D00, 0x426CF0, 0x4264A0, 0x4264B0,                                // settle, empty copies
    0x414A30, 0x414900, 0x414B60, 0x414A80, 0x414C90, 0x414BB0,            // crouched actions
    0x414E20, 0x414CE0, 0x414F60, 0x414E80,                                //
    0x4146D0, 0x414600, 0x414890, 0x414710,                                // looking up
    0x413C80, 0x413BE0, 0x413E60, 0x413D60, 0x414030, 0x413F10,            // dive and bounce
    0x413EE0, 0x413ED0, 0x412B30, 0x412B40,                                // release, empty copies
    0x414130, 0x4140F0, 0x414370, 0x414330, 0x414290, 0x414240,            // grabs, tube entry
    0x4144E0, 0x4143B0, 0x4138B0, 0x413730,                                // let go, push off
    0x425AF0, 0x425980, 0x425690, 0x4254B0, 0x425460, 0x4252E0,            // air actions
    0x425930, 0x4256E0,                                                    //
};

TEST(PlayerDispatch, EveryEntryIsRegisteredOnce) {
  std::map<u32, u32> seen;
  for (u32 i = 0; i < recomp_dispatch_count(); ++i) ++seen[recomp_dispatch_table()[i].va];
  for (const u32 va : kEntries) {
    EXPECT_EQ(seen[va], 1u) << std::hex << va;
    EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
  }
  EXPECT_EQ(std::size(kEntries), 125u);
}

}  // namespace
}  // namespace player_test
