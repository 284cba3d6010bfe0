// A tile world for the collision tests: the actor world's map and actors, plus the tile
// attribute table, the default cells outside the map, frames with a box, a hitbox list and a
// top profile, and actors showing them. Positions and sizes are given in whole pixels.
#pragma once

#include <memory>
#include <vector>

#include "game/actors/actor.h"
#include "runtime/types.h"
#include "support/actor_world.h"

namespace tov_test {

constexpr i32 fx(i32 pixels) { return static_cast<i32>(static_cast<u32>(pixels) << 16); }

struct box_px {
  i32 x0, y0, x1, y1;
};

struct profile_spec {
  i32 x = 0;       // column 0, relative to the actor (px)
  i32 base_y = 0;  // px
  i32 count = 0;   // as stored (hostile values allowed)
  std::vector<u8> heights;
};

class tile_world {
 public:
  // The actor world and a map of w x h blocks of 256 px (the current level).
  explicit tile_world(u32 w_blocks = 2, u32 h_blocks = 2);

  actor_world& actors() { return world_; }
  u32 level() const { return level_; }
  u32 map() const;
  u32 groups() const;

  // Attribute entry n of the game's table.
  tile_world& entry(u32 n, u32 flags, u32 left, u32 right, u32 top, u32 bottom);
  // Cell (cx, cy) in 32-px cells.
  tile_world& cell(u32 cx, u32 cy, u16 shape_word, u16 attribute);
  tile_world& shape(u32 n, const std::vector<u8>& heights);
  // The default record at `address` (one of default_cell_left .. _below).
  tile_world& default_cell(u32 address, u16 shape_word, u16 attribute);

  // A frame record with this box and hitboxes (none: no list), and optionally a top profile.
  u32 frame(box_px box, const std::vector<box_px>& hitboxes = {}, const profile_spec* profile = nullptr);
  // A frame whose hitbox list is the given address.
  u32 frame_with_list(box_px box, u32 list);
  // An actor of type 1 at (x, y) px showing frames[0] (anim 0, frame 0); prev_x/prev_y = x/y.
  u32 actor(i32 x_px, i32 y_px, const std::vector<u32>& frames, u32 flags = 0);
  u32 actor_fixed(i32 x, i32 y, const std::vector<u32>& frames, u32 flags = 0);

 private:
  actor_world world_;
  u32 level_ = 0;
};

}  // namespace tov_test
