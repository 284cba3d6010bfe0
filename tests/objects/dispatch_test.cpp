// Every entry the game's data can name is in the dispatch table; inner entries refuse callers
// from outside their routine.
#include <gtest/gtest.h>

#include "game/actors/actor.h"
#include "objects_fixture.h"
#include "runtime/recomp.h"

namespace objects_test {
namespace {

using Dispatch = ObjectsTest;

// Looks the addresses up without calling them, so entries that need a caller's state can be listed
// as well.
TEST_F(Dispatch, EveryEntryIsRegistered) {
  const u32 entries[] = {
      0x41A590, 0x41A600, 0x41A610, 0x41A630, 0x41A660, 0x41A680,                                // progress
      0x42E2B0, 0x42E480, 0x42E5E0, 0x42E660, 0x42E550, 0x42E560, 0x42E570, 0x42E580, 0x42E590,  // effects
      0x42E5A0, 0x42E5B0, 0x42E5C0, 0x42E5D0, 0x431990, 0x4319EC, 0x431BAB, 0x431BB6, 0x431BB8,  // burst
      0x431D23, 0x431D28, 0x431D2A, 0x431D2C, 0x431D9C,                                          //
      0x4372F0, 0x437310, 0x437330, 0x436CF0, 0x436CB0, 0x436ED0, 0x436D50, 0x437170, 0x437010,  // static
      0x439130, 0x439110, 0x4374A0,                                                              // vectors
      0x41B0E0, 0x41B140, 0x41B3B0, 0x41B3E0, 0x41B4D0, 0x41B6D0, 0x41B600, 0x41B500, 0x41B700,  // tiles
      0x41A6F0, 0x41A810, 0x41A920, 0x41AB00, 0x41B0D0, 0x41AB10, 0x41ABB0, 0x41AC70, 0x41ADF3,  // markers
      0x41AEA0, 0x41B010, 0x41B040, 0x41B070, 0x41B0A0,                                          //
      0x4356E0, 0x435760, 0x43594F, 0x435980, 0x435A10, 0x435AB0, 0x435B90, 0x435BA0, 0x435CB0,  // pickups
      0x435CC0,
  };
  // A missing entry gives null. EXPECT goes on after a failure, so one run prints all missing
  // addresses in hex.
  for (const u32 va : entries) EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
}

TEST_F(Dispatch, HandlersRunThroughTheirAddresses) {
  const u32 a = world().actor(92, 10, 10);
  // With a lifetime of 1 the first update removes the particle, which proves that the call reached
  // the handler with the right argument.
  actor_at(a)->timer = 1;
  recomp_icall(0x42E2B0, {a});
  EXPECT_NE(actor_at(a)->flags & kActorRemoved, 0u);
  // This entry takes a second argument; the check is only that the call returns.
  recomp_icall(0x42E5D0, {a, 7});
}

// These addresses are also in the table above, so the lookup succeeds and the refusal comes from
// the entry itself. The message names the enclosing routine. EXPECT_DEATH runs the call in a child
// process, so the test goes on afterwards.
TEST_F(Dispatch, InnerEntriesFromOutsideAreFatal) {
  EXPECT_DEATH(recomp_icall(0x431BB6, {}), "particle_burst: interior entry 0x00431BB6");
  EXPECT_DEATH(recomp_icall(0x41ADF3, {}), "collectible_update: interior entry 0x0041ADF3");
  EXPECT_DEATH(recomp_icall(0x43594F, {}), "pickup_update: interior entry 0x0043594F");
}

}  // namespace
}  // namespace objects_test
