// The objects tests' fixture: an objects world per test, the recorded neighbours, and a test
// draw handler standing for an actor type's own.
#pragma once

#include <memory>
#include <vector>

#include "support/game_kit.h"
#include "support/objects_world.h"

namespace objects_test {

using tov_test::fx;
using tov_test::objects_calls;

// A type draw handler at a test address (no game code lives there); logs the actor.
inline constexpr u32 kTypeDraw = 0x0E300000;
std::vector<u32>& type_draws();

class ObjectsTest : public tov_test::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  tov_test::objects_world& world() { return *world_; }
  // The actors of list n in order.
  static std::vector<u32> members(u32 n);
  // The live actors of a type, in pool list order of every list.
  static std::vector<u32> of_type(i32 type);
  std::unique_ptr<tov_test::objects_world> world_;
};

}  // namespace objects_test
