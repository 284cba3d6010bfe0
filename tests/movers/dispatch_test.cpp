// Every entry of the movers, attacks and weather is in the dispatch table; inner entries refuse
// callers from outside their routine.
#include <gtest/gtest.h>

#include "movers_fixture.h"
#include "runtime/recomp.h"

namespace movers_test {
namespace {

using Dispatch = MoversTest;

TEST_F(Dispatch, EveryEntryIsRegistered) {
  const u32 entries[] = {
      0x43CCA0, 0x43CD00, 0x43CDE0, 0x43CE10, 0x43CE20, 0x43CE90,
      0x43CFB0, 0x43CFC0, 0x43CFE0,  // paths
      0x43D050, 0x43D160, 0x43D170, 0x43D1E0, 0x43D230, 0x43D320,
      0x43D330, 0x43D350, 0x43D3E0,  //
      0x43D4F0, 0x43D500, 0x43D570, 0x43DAD0, 0x43D630, 0x43D867,
      0x43D86E, 0x43D870, 0x43D8BD,                                // marker, osc
      0x43D9FE, 0x43DA46, 0x43DA4D, 0x43DA4F, 0x43DA97,            //
      0x437B70, 0x4379D0, 0x4373C0, 0x437500, 0x437790, 0x437B20,  // volley
      0x43AC10, 0x43AC60, 0x43A870, 0x43A910, 0x43AA40, 0x43ABC0,
      0x43A840, 0x43ABE0, 0x43ACB0,  // countdown
      0x43ACC0,                      //
      0x43ACD0, 0x43AD00, 0x43AE20, 0x43AE90, 0x43AF00, 0x43B090,
      0x43B0C0, 0x43B210, 0x43B280,  // weather
      0x43B2D0, 0x43B0F7, 0x43B1A8, 0x43B1CF, 0x43B1F1, 0x43AE10,
      0x43AE70, 0x43AE80, 0x43B050,  //
      0x43B060, 0x43B070, 0x43B080,  //
  };
  for (const u32 va : entries) EXPECT_NE(recomp_lookup(va), nullptr) << std::hex << va;
}

TEST_F(Dispatch, InnerEntriesFromOutsideAreFatal) {
  EXPECT_DEATH(recomp_icall(0x43D8BD, {}), "oscillator_update: interior entry 0x0043D8BD");
  EXPECT_DEATH(recomp_icall(0x43B1CF, {}), "rain_update: interior entry 0x0043B1CF");
}

}  // namespace
}  // namespace movers_test
