// Routines whose true address only the executable's data holds are bound from it at boot; a slot
// that holds nothing usable leaves the routine at its stand-in with one line.
#include "game/routine_addresses.h"

#include <gtest/gtest.h>

#include <string>

#include "game/actors/actor.h"
#include "runtime/recomp.h"
#include "support/game_kit.h"

namespace {

namespace ra = routine_address;

// Each test starts from its own installed game image, plants handler words in the actor type table
// through img_, and only then runs the boot placement that reads them.
class RoutineAddresses : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    img_ = std::make_unique<tov_test::game_image>();
    img_->install();
  }
  // The type table's handler word at `offset` of `type`.
  u32 type_word(u32 type, u32 offset) const {
    // Entries are kActorTypeEntryBytes apart and start at type 0, so type_word(215, kUpdateWord)
    // is the word 4 bytes into entry 215.
    return actor_type_table + kActorTypeEntryBytes * type + offset;
  }
  std::unique_ptr<tov_test::game_image> img_;
};

constexpr u32 kUpdateWord = 4, kDrawWord = 8;

TEST_F(RoutineAddresses, TypeTableSlotsGiveTheirRoutinesTrueAddresses) {
  // The draw word of type 1 gives player_draw_handler its address, and the update word of type 215
  // gives hud_floating_number its own.
  img_->u32_at(type_word(1, kDrawWord), 0x41B340).u32_at(type_word(215, kUpdateWord), 0x40AC10);
  recomp_place_boot_routines();
  EXPECT_EQ(recomp_true_address(ra::player_draw_handler), 0x41B340u);
  EXPECT_EQ(recomp_lookup(0x41B340), recomp_lookup(ra::player_draw_handler));
  EXPECT_EQ(recomp_true_address(ra::hud_floating_number), 0x40AC10u);
  EXPECT_EQ(recomp_lookup(0x40AC10), recomp_lookup(ra::hud_floating_number));
  // The stand-ins stay.
  EXPECT_NE(recomp_lookup(ra::player_draw_handler), nullptr);
}

TEST_F(RoutineAddresses, AnUnusableSlotLeavesTheStandInWithALine) {
  // This address lies inside the code but is already taken, so the third case tests a conflict,
  // not a range.
  constexpr u32 kSpawnPlaced = 0x419870;  // a routine the project registers at its true address
  ASSERT_NE(recomp_lookup(kSpawnPlaced), nullptr);
  struct slot_case {
    u32 word;
    const char* line;
  } cases[] = {
      {0, "[tov] the draw word of actor type 1 holds 0: player_draw_handler stays at its stand-in"},
      {0x460000,
       "[tov] the draw word of actor type 1 holds 0x00460000, outside the executable's code: "
       "player_draw_handler "
       "stays at its stand-in"},
      {kSpawnPlaced,
       "[tov] the draw word of actor type 1 holds 0x00419870, where actor_spawn_placed lives: "
       "player_draw_handler "
       "stays at its stand-in"},
  };
  // This slot stays valid in each round, which shows that one refused slot does not stop the other
  // from being bound.
  img_->u32_at(type_word(215, kUpdateWord), 0x40AC10);
  for (const slot_case& c : cases) {
    SCOPED_TRACE(c.line);
    img_->u32_at(type_word(1, kDrawWord), c.word);
    testing::internal::CaptureStderr();
    recomp_place_boot_routines();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string(c.line) + "\n"), std::string::npos) << err;
    // A true address of 0 means that none is bound.
    EXPECT_EQ(recomp_true_address(ra::player_draw_handler), 0u);
    EXPECT_EQ(recomp_true_address(ra::hud_floating_number), 0x40AC10u) << "the other slot is bound still";
  }
  // Were the conflicting slot bound after all, both lookups would give the same routine.
  EXPECT_NE(recomp_lookup(kSpawnPlaced), recomp_lookup(ra::player_draw_handler))
      << "the owner keeps its address";
}

TEST_F(RoutineAddresses, EveryStandInRoutineIsRegisteredAtItsStandIn) {
  // Walking the table itself means that a routine added there without a registration fails here
  // under its own name.
  for (const ra::stand_in_routine& r : ra::kStandInRoutines) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(ra::is_stand_in(r.address));
    EXPECT_NE(recomp_lookup(r.address), nullptr);
  }
}

TEST_F(RoutineAddresses, ATransferThroughATableSlotWithNoRoutineNamesTheSlot) {
  // Placement has not run here, so nothing is bound at 0x40AC10. The format and its two values
  // must come out as readable text in the fatal line; the transfer's source address may be any
  // eight hex digits.
  EXPECT_DEATH(
      recomp_icall_from({"the update word of actor 0x%08X (type %d)", 0x10002000, 215}, 0x40AC10, {}),
      "\\[tov\\] unresolved guest transfer 0x[0-9A-F]{8} -> 0x0040AC10, read from the update word of actor "
      "0x10002000 \\(type 215\\)");
}

}  // namespace
