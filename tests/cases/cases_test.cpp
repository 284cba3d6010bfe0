// The game's switches answer a table word by the case the routine-address file places there.
// This program is built with tests/cases/case_addresses.txt; the scratch executable's tables
// hold those addresses (and others the file does not name).
#include <gtest/gtest.h>

#include <string>

#include "game/actors/actor.h"
#include "game/flow/cycle.h"
#include "game/movement/movement.h"
#include "game/movement/surface.h"
#include "game/platform/switch_cases.h"
#include "game/player/player.h"
#include "graphics/game_words.h"
#include "support/game_kit.h"
#include "support/tile_world.h"

namespace {

using tov_test::fx;
namespace sc = switch_cases;

// The case bodies of the file, and a body it does not name.
constexpr u32 kFacing = 0x420800, kIndex16 = 0x420810, kQuadrant = 0x420820, kFastRight = 0x421120,
              kUnderside = 0x422100, kNoHurt = 0x409F00, kLives = 0x409F60, kUnnamed = 0x420830;

// Gives each test a small tile world on top of the game kit. The world places its actors and
// frames through the running kit, so it is built after the base SetUp and destroyed before the
// base TearDown.
class Cases : public tov_test::GameTest {
 protected:
  void SetUp() override {
    GameTest::SetUp();
    world_ = std::make_unique<tov_test::tile_world>(2, 2);
  }
  void TearDown() override {
    world_.reset();
    GameTest::TearDown();
  }
  u32 player(i32 x, i32 y) {
    // The actor also becomes player_actor, because player_orientation takes no argument and finds
    // its player there.
    const u32 a = world_->actor(x, y, {world_->frame({-8, -16, 8, 0})});
    player_actor = a;
    return a;
  }
  std::unique_ptr<tov_test::tile_world> world_;
};

TEST_F(Cases, TheFileGivesItsCasesTheirAddresses) {
  EXPECT_EQ(sc::given_address(sc::orientation_facing), kFacing);
  EXPECT_EQ(sc::given_address(sc::pause_lives), kLives);
  EXPECT_EQ(sc::given_address(sc::conveyor_fast_left), 0u) << "a case the file does not name";
  EXPECT_EQ(sc::case_of(sc::case_switch::conveyor_case_table, kFastRight), 2u);
  EXPECT_EQ(sc::case_of(sc::case_switch::stick_attribute_cases, kUnderside), sc::kNoCase)
      << "an address answers only its own switch";
}

TEST_F(Cases, TheCameraLooksByTheMethodTheFileNames) {
  const u32 a = player(100, 100);
  const u32 words[] = {kFacing, kIndex16, kQuadrant, kUnnamed};
  // One table word per camera mode: the first three hold bodies the file names, the fourth a body
  // it does not.
  for (u32 m = 0; m < 4; ++m) wr32(orientation_mode_table + 4 * m, words[m]);
  // The answers 20 to 23 cannot be mistaken for those of the other methods, so 21 proves that
  // entry 1 was read.
  for (u32 q = 0; q < 4; ++q) wr32(camera_quadrant_table + 4 * q, 20 + q);
  actor* p = actor_at(a);
  p->flags = kActorFlipX;
  // A full turn is 0x1000000 and a quarter 0x400000, so 0x600000 / 0x400000 gives quadrant 1.
  p->angle = 0x600000;  // three eighths, the second quarter
  const u32 want[] = {10, 11, 21};
  for (u32 m = 0; m < 3; ++m) {
    // The camera mode sits in the player's state flags from bit 28 up.
    wr32(player_state_flags, m << 28);
    EXPECT_EQ(player_orientation(), want[m]) << "camera mode " << m;
  }
  wr32(player_state_flags, 3u << 28);
  testing::internal::CaptureStderr();
  // An unknown body does not stop the game: the answer falls back to 6 and a line names the mode
  // and the word.
  EXPECT_EQ(player_orientation(), 6u);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "[movement] camera mode 3: orientation case word 0x00420830 is not a known method; it answers 6\n");
}

TEST_F(Cases, AConveyorMovesItsRiderByTheFilesAction) {
  const u32 a = player(100, 100);
  world_->cell(3, 3, 0, 50);
  // Two lookups follow each other: the attribute, less kConveyorFirst, picks a byte holding case
  // 2, and case 2 picks the word at offset 4 * 2 = 8. That word decides the action.
  wr8(conveyor_case_table + 50 - kConveyorFirst, 2);
  wr32(conveyor_case_words + 8, kFastRight);
  frame_counter = 1;
  EXPECT_EQ(tile_conveyor_step(a), 1u);
  EXPECT_EQ(actor_at(a)->x, fx(103));
  wr32(conveyor_case_words + 8, kUnnamed);
  frame_counter = 2;
  testing::internal::CaptureStderr();
  EXPECT_EQ(tile_conveyor_step(a), 0u);
  // The rider stays at the 103 reached by the first step, so an unknown action adds nothing.
  EXPECT_EQ(actor_at(a)->x, fx(103));
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "[movement] conveyor attribute 50: case word 0x00420830 is not a known action; it moves nothing\n");
}

TEST_F(Cases, AHoldOnTheCarrierTakesByTheFilesCase) {
  const u32 a = player(100, 110);
  actor_at(a)->angle = 0x400000;  // k = 2: on the underside
  player_carrier = world_->actor(50, 100, {world_->frame({0, 0, 100, 10})});
  // The byte at k = 2 names case 1, whose word lies at offset 4 * 1. Only that word changes
  // between the two halves of the test.
  wr8(stick_carrier_cases.bytes + 2, 1);
  wr32(stick_carrier_cases.words + 4, kUnderside);
  EXPECT_EQ(player_stick_to_surface(a), 1u) << "the underside hold";
  wr32(stick_carrier_cases.words + 4, kUnnamed);
  EXPECT_EQ(player_stick_to_surface(a), 0u) << "no known case: the hold is lost";
}

// The pause commands' bodies: the file puts "no hurt" lowest and "99 lives" highest, against the
// assumed order; the five between take their ranks.
TEST_F(Cases, ARankedSwitchFollowsTheFileWhereItsOrderDiffers) {
  // Commands 2 to 8 read entries 0 to 6. By address the bodies rank from 0x409F00 (0) to 0x409F60
  // (6), so the first and last entries are swapped against the file's meaning.
  const u32 table[7] = {kLives, 0x409F10, 0x409F20, 0x409F30, 0x409F40, 0x409F50, kNoHurt};
  for (u32 i = 0; i < 7; ++i) wr32(pause_command_cases + 4 * i, table[i]);
  EXPECT_EQ(pause_command_action(2), 0) << "99 lives, by the file";
  EXPECT_EQ(pause_command_action(8), 6) << "no hurt, by the file";
  // Command 3 reads 0x409F10, the second lowest of the seven addresses, hence rank 1.
  EXPECT_EQ(pause_command_action(3), 1) << "a body the file does not name keeps its rank";
  // Address 0 stands for a case that is not named. With both names gone the rank decides, and the
  // answers of commands 2 and 8 change places.
  sc::set_case_address(sc::pause_lives, 0);
  sc::set_case_address(sc::pause_no_hurt, 0);
  EXPECT_EQ(pause_command_action(2), 6) << "by the rank alone";
  EXPECT_EQ(pause_command_action(8), 0);
}

}  // namespace
