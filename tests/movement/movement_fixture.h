// The movement tests' fixture: a tile world with a player, and recording doubles (--wrap) of the
// neighbours the movement code calls, each with a scripted answer; routines of the actor engine
// that are recorded still run unless an answer is scripted.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "runtime/types.h"
#include "support/game_kit.h"
#include "support/recorded_calls.h"
#include "support/tile_world.h"

namespace movement_test {

using tov_test::box_px;
using tov_test::fx;

// The recording doubles: call, calls, calls_of, count_of and the scripted answers.
using namespace tov_test::recording;

// Attribute numbers of the fixture's table.
inline constexpr u16 kEmpty = 0, kSolid = 1, kWater = 80, kDeepWater = 82;

class MovementTest : public tov_test::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  tov_test::tile_world& world() { return *world_; }
  static actor* at(u32 a) { return actor_at(a); }
  // The player actor at (x, y) px with a frame of this box, in state 0.
  u32 player(i32 x_px, i32 y_px, box_px box = {-8, -16, 8, 0});
  // Row `state` of the per-state flag table.
  static void state_flags(i32 state, u32 flags);

  std::unique_ptr<tov_test::tile_world> world_;
};

}  // namespace movement_test
