// The collision tests' fixture: a tile world, a recording tile handler and probe callback at
// test addresses of their own, and recording fakes of the player's hurt and death.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "support/game_kit.h"
#include "support/tile_world.h"

namespace collision_test {

using tov_test::box_px;
using tov_test::fx;

// Test routine addresses (no game code lives there).
inline constexpr u32 kHandler = 0x0E200000;
inline constexpr u32 kCallback = 0x0E200010;

struct probe_call {
  u32 actor, cell;
  i32 x, y;  // the actor's probe_x, probe_y when it ran
  bool operator==(const probe_call&) const = default;
};

struct log {
  std::vector<probe_call> handler, callback;
  std::function<u32(const probe_call&)> handler_answer = [](const probe_call&) { return 1u; };
  std::function<u32(const probe_call&)> callback_answer = [](const probe_call&) { return 1u; };
  u32 hurts = 0, deaths = 0;
};
log& calls();

class CollisionTest : public tov_test::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  tov_test::tile_world& world() { return *world_; }
  std::unique_ptr<tov_test::tile_world> world_;
};

}  // namespace collision_test
