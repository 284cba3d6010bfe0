// The player tests' fixture: the player world, and recording fakes of every routine of the
// subsystems the player calls that are not built yet (and of the voice, sound, loader and
// debug routines), each with a scripted answer.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/actors/actor.h"
#include "game/collision/placed_frame.h"
#include "runtime/types.h"
#include "support/game_kit.h"
#include "support/player_world.h"
#include "support/recorded_calls.h"

namespace player_test {

// The recording doubles: call, calls, calls_of, count_of and the scripted answers.
using namespace tov_test::recording;
// Off (the default): entering state 46, 61 or 80 only records and takes the state number.
bool& real_family_states();
// A test's own placed frames (unset: the fake's default box, see player_fixture.cpp).
std::function<u32(u32 a, placed_frame* out)>& placed_frame_answer();

class PlayerTest : public tov_test::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  tov_test::player_world& pw() { return *world_; }
  tov_test::actor_world& world() { return world_->world(); }
  static actor* at(u32 a) { return actor_at(a); }
  // The player made by the world, in state s, with its frame step run n times.
  u32 make_player(i32 s = 0);
  void frames(u32 a, u32 n);

  std::unique_ptr<tov_test::player_world> world_;
};

inline constexpr i32 px(i32 n) { return n * 0x10000; }

}  // namespace player_test
