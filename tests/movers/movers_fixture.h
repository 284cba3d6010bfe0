// The movers' fixture: an objects world per test and one ordered log of the neighbours the
// movers, attacks and weather call (linked in their place with --wrap).
#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "support/game_kit.h"
#include "support/objects_world.h"

namespace movers_test {

using tov_test::fx;
using tov_test::objects_calls;

struct call {
  std::string name;
  std::vector<u32> args;
};

struct neighbours {
  std::vector<call> log;
  std::set<u32> culled;     // camera_cull_actor removes these
  i32 ground_distance = 0;  // actor_ground_distance's answer
  u32 script_advance = 1;   // anim_script_execute: pc + this, 0 ends the thread
  u32 voice_idle = 1;       // voice_poll_playing answers it
};
neighbours& fakes();

// The names logged, only those among `names` when it is not empty.
std::vector<std::string> names(const std::vector<std::string>& only = {});
std::vector<call> calls(const std::string& name);

class MoversTest : public tov_test::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  tov_test::objects_world& world() { return *world_; }
  tov_test::actor_world& actors() { return world_->actors(); }
  // An actor of the type at (x, y) px with the common set.
  u32 spawn(u32 type, i32 x_px = 100, i32 y_px = 100) { return world_->actor(type, x_px, y_px); }
  std::unique_ptr<tov_test::objects_world> world_;
};

}  // namespace movers_test
