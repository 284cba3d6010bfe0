// Run by the build when true routine addresses are given: assembling the dispatch table stops
// (naming both routines) where a given address is one the project already registers, or where a
// named routine has nothing at its stand-in.
#include <cstdio>

#include "game/platform/switch_cases.h"
#include "game/routine_addresses.h"
#include "runtime/recomp.h"

int main() {
  const u32 count = recomp_dispatch_count();
  u32 given = 0;
  for (const routine_address::stand_in_routine& r : routine_address::kStandInRoutines)
    if (recomp_true_address(r.address) != 0) ++given;
  std::printf(
      "[tov] routine addresses: %u of %zu stand-in routines given their true address, %u in the table\n",
      given, std::size(routine_address::kStandInRoutines), count);
  u32 cases = 0;
  for (u32 c = 0; c < switch_cases::kCases; ++c)
    if (switch_cases::given_address(static_cast<switch_cases::switch_case>(c)) != 0) ++cases;
  std::printf("[tov] switch cases: %u of %u given their code address\n", cases, switch_cases::kCases);
  return 0;
}
