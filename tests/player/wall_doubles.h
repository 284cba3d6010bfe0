// What the wall states' doubles answer (tests/player/wall_doubles.cpp).
#pragma once

#include <functional>
#include <set>
#include <vector>

#include "game/collision/placed_frame.h"
#include "runtime/types.h"

namespace player_test {

struct wall_doubles {
  bool active = false;        // off: every double calls its real routine
  std::set<i32> real_states;  // hand-overs that run the real ENTER while active
  // Tile flags: the first calls take the sequence's values in order, later ones the function.
  std::vector<u32> flag_sequence;
  size_t flag_calls = 0;
  std::function<u32(i32 x, i32 y)> flags;
  std::function<u32(i32 x, i32 y)> shape;       // the cell's shape word
  std::function<i32(u32 shape, i32 x)> height;  // tile_shape_height
  u32 cell = 0;                                 // guest scratch of the cell record
  // The tube's neighbours: a side's sensors full (0 left, 1 right, 2 top, 3 bottom; unset: all
  // full) with the player at (x, y), and the map attribute at a point.
  std::function<bool(u32 side, i32 x, i32 y)> side_full;
  std::function<u32(i32 x, i32 y)> attribute;
  bool carrier_built = false;  // the carrier's placed frame, else none
  placed_frame carrier_frame{};
  void reset();
};
wall_doubles& wall();

}  // namespace player_test
