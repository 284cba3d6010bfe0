// The actor tests' fixture: a world over the fake image, test handlers at addresses of their
// own that log what reaches them, and the collision and renderer doubles' log.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "game/actors/pool.h"
#include "support/actor_neighbours.h"
#include "support/actor_world.h"
#include "support/game_kit.h"

namespace actor_test {

// Test handler addresses (no game code lives there).
inline constexpr u32 kNotify = 0x0E100000;
inline constexpr u32 kUpdate = 0x0E100010;
inline constexpr u32 kDraw = 0x0E100020;
inline constexpr u32 kTrackHandler = 0x0E100030;  // logs (key, track), marks the key spawned

struct event {
  std::string what;  // "notify", "update", "draw", "key"
  u32 actor;
  u32 code;  // notify code; the track for "key"
  bool operator==(const event&) const = default;
};

std::vector<event>& events();
// Runs inside the update handler, after it logged (empty: nothing).
std::function<void(u32)>& on_update();
std::function<void(u32, u32)>& on_notify();

class ActorTest : public tov_test::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  tov_test::actor_world& world() { return *world_; }
  // Head word of list n.
  static u32 head(u32 n) { return actor_lists.get(n).head; }
  // The actors of list n in order.
  static std::vector<u32> members(u32 n);
  static std::vector<event> of(const std::string& what);

  std::unique_ptr<tov_test::actor_world> world_;
};

}  // namespace actor_test
