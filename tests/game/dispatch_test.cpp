// The dispatch table with the game's routines: sorted, one routine per address, routines at
// the addresses their descriptions give, stand-ins in their own range, and the start-up
// routine at the booted image's entry.
#include <gtest/gtest.h>

#include "game/app/app.h"
#include "game/platform/input.h"
#include "game/platform/ui_pause.h"
#include "game/routine_addresses.h"
#include "runtime/recomp.h"
#include "support/game_kit.h"

namespace {

void expect_sorted_and_unique() {
  const tov_dispatch_entry* t = recomp_dispatch_table();
  const u32 n = recomp_dispatch_count();
  ASSERT_GT(n, 0u);
  for (u32 i = 1; i < n; ++i) EXPECT_LT(t[i - 1].va, t[i].va) << i;
}

TEST(Dispatch, RoutinesSitAtUniqueAddresses) {
  expect_sorted_and_unique();
  EXPECT_NE(recomp_lookup(kAppResumeGameEntry), nullptr);
  const u32 stand_ins[] = {routine_address::app_window_proc, routine_address::app_aux_window_proc,
                           routine_address::app_game_thread, routine_address::stream_thread,
                           routine_address::timer_tick};
  for (u32 i = 0; i < std::size(stand_ins); ++i) {
    EXPECT_TRUE(routine_address::is_stand_in(stand_ins[i]));
    EXPECT_NE(recomp_lookup(stand_ins[i]), nullptr) << std::hex << stand_ins[i];
    for (u32 j = 0; j < i; ++j) EXPECT_NE(stand_ins[i], stand_ins[j]);
  }
}

class DispatchBoot : public tov_test::GameTest {};

TEST_F(DispatchBoot, StartUpRoutineMovesToEachBootedEntry) {
  const u32 before = recomp_dispatch_count();
  for (u32 entry : {0x401000u, 0x44F600u}) {
    recomp_place_entry_routine(entry);
    EXPECT_EQ(recomp_dispatch_count(), before + 1);
    EXPECT_EQ(recomp_lookup(entry), recomp_get_entry_routine().fn);
    expect_sorted_and_unique();
  }
  EXPECT_EQ(recomp_lookup(0x401000u), nullptr);  // the earlier place is gone
}

}  // namespace
