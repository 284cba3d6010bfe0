// The staging tests' world: the actor world over the fake image with the types the sequence's
// cast spawns, a prop builder, and recording doubles of the renderer, the player's hurt, the
// fades, the static effects and the standard script update.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/actors/actor.h"
#include "game/collision/fixed.h"
#include "support/actor_neighbours.h"
#include "support/actor_world.h"
#include "support/game_kit.h"

namespace staging_test {

inline u32 w32(i32 v) { return static_cast<u32>(v); }
using hot_spots = std::vector<std::pair<i32, i32>>;  // set 0 of a frame, 16.16

class StagingTest : public tov_test::GameTest {
 protected:
  static constexpr u32 kPropType = 9;  // list 3, no handlers
  void SetUp() override;
  void TearDown() override;
  tov_test::actor_world& world() { return *world_; }
  // A frame record with set 0 of these hot spots (none: no hot-spot table).
  u32 frame(const hot_spots& spots);
  // A prop of kPropType at (x, y) pixels showing frame 0 of animation 0 of its own set, whose
  // animations are the given frames (animation 0 first).
  u32 prop_of(i32 x_px, i32 y_px, const std::vector<std::vector<u32>>& animations);
  u32 prop(i32 x_px, i32 y_px, const hot_spots& spots = {}) { return prop_of(x_px, y_px, {{frame(spots)}}); }
  // Takes every free record of the pool.
  static void fill_pool();
  static std::vector<tov_test::neighbour_call> calls(const std::string& name) {
    return tov_test::neighbour_calls(name);
  }
  // The actors of list n in order.
  static std::vector<u32> members(u32 n);
  // Actors of this type in the lists.
  static std::vector<u32> of_type(i32 type);

  std::unique_ptr<tov_test::actor_world> world_;
};

}  // namespace staging_test
