// The progress records: the pending list, the status of a target level, restart points.
#include "game/objects/progress.h"

#include <gtest/gtest.h>

#include "objects_fixture.h"

namespace objects_test {
namespace {

using Progress = ObjectsTest;

std::vector<u32> pending() {
  std::vector<u32> w;
  for (u32 i = 0; i < kPendingSlots; ++i) w.push_back(pending_collectibles.get(i));
  return w;
}
// The caller has to give a word for every slot, since a shorter list would be read past its end.
void set_pending(const std::vector<u32>& w) {
  for (u32 i = 0; i < kPendingSlots; ++i) pending_collectibles.set(i, w[i]);
}

TEST_F(Progress, PendingList) {
  struct step {
    const char* what;
    std::vector<u32> before;
    void (*op)();
    std::vector<u32> after;
  };
  // The operations are plain function pointers, so their lambdas cannot capture anything. A static
  // variable is how they hand the dropped word back.
  static u32 dropped = 0;
  const step steps[] = {
      {"clear", {1, 2, 3, 0x104, 0, 9}, [] { pending_collectible_clear(); }, {4, 4, 4, 4, 4, 4}},
      {"add takes the first free",
       {0x500, 4, 4, 4, 4, 4},
       [] { pending_collectible_add(0x0A0701); },
       {0x500, 0x0A0701, 4, 4, 4, 4}},
      {"seventh dropped", {0, 1, 2, 0, 1, 2}, [] { pending_collectible_add(0x100); }, {0, 1, 2, 0, 1, 2}},
      {"4 with id bits is not free",
       {0x104, 4, 0, 0, 0, 0},
       [] { pending_collectible_add(0x200); },
       {0x104, 0x200, 0, 0, 0, 0}},
      {"drop prefers other kinds to 3",
       {4, 3, 4, 0x0502, 0x0601, 4},
       [] { dropped = pending_collectible_drop(); },
       {4, 3, 4, 4, 0x0601, 4}},
      {"drop takes 3 when alone",
       {4, 4, 3, 4, 3, 4},
       [] { dropped = pending_collectible_drop(); },
       {4, 4, 4, 4, 3, 4}},
      {"drop with nothing",
       {4, 4, 4, 4, 4, 4},
       [] { dropped = pending_collectible_drop(); },
       {4, 4, 4, 4, 4, 4}},
  };
  // The answers of the three drop steps in their order. In the first, the 3 in slot 1 is passed
  // over for 0x0502, a word of kind 2 for level 5. A drop from an empty list gives 4, the word of
  // a free slot.
  const u32 drops[] = {0x0502, 3, 4};
  u32 d = 0;
  for (const step& s : steps) {
    set_pending(s.before);
    // The marker value tells a step that dropped something from one that did not, so the answers
    // are compared only where there is one. The count at the end proves that none was skipped.
    dropped = 0xDEAD;
    s.op();
    EXPECT_EQ(pending(), s.after) << s.what;
    if (dropped != 0xDEAD) EXPECT_EQ(dropped, drops[d++]) << s.what;
  }
  EXPECT_EQ(d, 3u);
}

// The status is 1 for a level recorded as collected or done, 2 for one that waits in the pending
// list and 0 otherwise.
TEST_F(Progress, StatusOfATargetLevel) {
  pending_collectible_clear();
  EXPECT_EQ(collectible_status(7), 0u);
  level_progress_values.set(7, 1);
  EXPECT_EQ(collectible_status(7), 1u);
  level_progress.set(8, kProgressDone);
  EXPECT_EQ(collectible_status(8), 1u);
  level_progress.set(9, kProgressGathered);  // bit 1 alone counts for nothing
  EXPECT_EQ(collectible_status(9), 0u);
  // Kinds 3 and 4 with matching ids are not collectibles.
  set_pending({pending_word(3, 9, 0), pending_word(4, 9, 0), 4, 4, 4, 4});
  EXPECT_EQ(collectible_status(9), 0u);
  pending_collectibles.set(4, pending_word(2, 9, 0xAB));
  EXPECT_EQ(collectible_status(9), 2u);
  // Ids past the 144 records give 0 rather than a read beyond the tables.
  EXPECT_EQ(collectible_status(300), 0u);
  EXPECT_EQ(collectible_status(144), 0u);
}

TEST_F(Progress, RestartPoints) {
  // The records start out as 5, so a cleared one can be told from one that was left alone.
  guest_fill(restart_points.addr, 5, kLevelIds);
  level_restart_id = 12;
  restart_point_clear();
  EXPECT_EQ(restart_points.get(12), 0);
  EXPECT_EQ(restart_points.get(11), 5);
  restart_point_clear_all();
  for (u32 i = 0; i < kLevelIds; ++i) EXPECT_EQ(restart_points.get(i), 0) << i;
  // The neighbours of the records are left alone.
  EXPECT_EQ(rd8(restart_points.addr - 1), 0);
}

TEST_F(Progress, LevelIdPastTheRecordsIsFatal) {
  // 144 is the first id past the records. The clear has to stop there, as it would otherwise write
  // into whatever follows them.
  level_restart_id = 144;
  EXPECT_DEATH(restart_point_clear(), "level_restart_id 144 is no level id");
}

}  // namespace
}  // namespace objects_test
