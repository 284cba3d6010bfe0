// The power-up tests' fixture: an actor world with the player, the tables the power-ups, the
// attack and the drawing read, and recording doubles (--wrap) of their neighbours: every sprite
// drawn is kept as a snapshot of the record handed over.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/actors/actor.h"
#include "runtime/types.h"
#include "support/actor_world.h"
#include "support/game_kit.h"
#include "support/recorded_calls.h"

namespace powerups_test {

// The recording doubles: call, calls, calls_of, count_of and the scripted answers.
using namespace tov_test::recording;

// A sprite handed to the host's drawing, as it stood.
struct sprite {
  u32 record;
  actor a;
};
std::vector<sprite>& sprites();

// Scripted neighbours.
struct script {
  std::map<std::pair<u32, u32>, std::pair<i32, i32>> hot_spots;  // (set, index) -> offset
  u32 frame = 0;                                                 // actor_current_frame(_or_null)
  bool placed = false;                                           // placed_frame_build answers 1
  i32 box_x0 = 0, box_x1 = 0, box_y0 = 0, box_y1 = 0;
  std::vector<u32> random_below;  // answers in turn, then 0
  std::vector<u32> random_bit;
  bool spawn_fails = false;
};
script& scripted();

inline constexpr i32 px(i32 n) { return n * 0x10000; }

class PowerupTest : public tov_test::GameTest {
 protected:
  void SetUp() override;
  void TearDown() override;
  tov_test::actor_world& world() { return *world_; }
  static actor* at(u32 a) { return actor_at(a); }
  // The player at (100, 200) px in state `s` (list 4, flags of the state as given).
  u32 player(i32 s = 0, u32 state_flags = 0);
  static void state_flags(i32 s, u32 flags);
  // An item actor of this type.
  u32 item(u32 type);
  // A frame record whose palette has these colours (header word `header` before them).
  u32 frame_with_palette(const std::vector<u16>& colours, u32 header);

  std::unique_ptr<tov_test::actor_world> world_;
  u32 player_ = 0;
};

}  // namespace powerups_test
