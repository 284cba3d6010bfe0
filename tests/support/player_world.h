// A small world for the player over the actor world: the nine per-state tables with one row
// per state, the type entries of the player and its hot-spot actors, the player's common sprite
// set (every animation has frames whose hot-spot set 0 holds two points), a level map, level
// attributes and the pad bytes.
#pragma once

#include <utility>
#include <vector>

#include "runtime/types.h"
#include "support/actor_world.h"

namespace tov_test {

struct state_row {
  u32 flags = 0;
  u32 enter = 0;   // guest address of the ENTER, 0: the world's recorder
  u32 update = 0;  // guest address of the UPDATE, 0: the world's recorder
  u32 body_offset = 0;
};

class player_world {
 public:
  static constexpr u32 kPlayerType = 10;
  static constexpr u32 kAnimations = 100, kFramesPerAnim = 40;
  // Hot spots of set 0 of every frame: (8, -16) and (-8, -32) px.
  static constexpr i32 kHotX0 = 8, kHotY0 = -16, kHotX1 = -8, kHotY1 = -32;
  // The recorder routines of state n (ENTER sets the state to n).
  static u32 recorder_enter(u32 n);
  static u32 recorder_update(u32 n);

  // The level is 4 x 2 blocks (1024 x 512 px); every state gets its real routines where they
  // exist and recorders elsewhere.
  player_world();
  actor_world& world() { return world_; }

  void state(u32 n, const state_row& row);
  // The real routines of the built states (0 when none).
  static std::pair<u32, u32> real_routines(u32 n);
  // A spawned player actor adopted by player_create, at (x, y) px, in state `s`.
  u32 player(i32 x_px = 100, i32 y_px = 200, i32 s = 0);
  // Byte 0 of level id's attribute record.
  void level_attr_byte(u32 id, u32 index, u8 value);

  static void pad(u32 n, bool on = true);
  static void pad_clear();

 private:
  actor_world world_;
  u32 set_ = 0;
};

// What the recorders saw: "enter N" / "update N".
std::vector<std::pair<std::string, u32>>& recorder_log();

}  // namespace tov_test
