// A world for the level objects: the tile world's map and actors, the effect type and a common
// sprite set, cell records with replacement chains, the game's tables the objects read, and
// recorders of draws, fades, sounds, voices, item takes and the other neighbours the objects
// call (linked in their place with --wrap by the objects tests).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "runtime/types.h"
#include "support/tile_world.h"

namespace tov_test {

// What a draw saw of the actor record.
struct object_draw {
  std::string how;  // "rotated" (sprite_draw_actor) or "simple"
  u32 actor;
  i32 anim, frame, x, y, effect, colours, angle, scale_x, scale_y;
};

struct objects_log {
  std::vector<object_draw> draws;
  std::vector<std::vector<u32>> fades;        // frame count, six colours
  std::vector<std::pair<u32, i32>> sounds;    // sfx_play (effect, level)
  std::vector<std::pair<u32, u32>> at_actor;  // sfx_play_at_actor_fixed (actor, effect)
  std::vector<u32> voices_played, voices_queued;
  std::vector<std::pair<u32, i32>> items_taken;  // (actor, its type word at the call)
  std::vector<std::pair<u32, u32>> proximity;    // (actor, group)
  std::vector<u32> unregistered;
  u32 hurts = 0;             // player_hurt
  std::vector<u32> printed;  // crt_printf: the format's guest address
  u32 camera_motions = 0;
  i32 camera_shift = 0;  // added to x by camera_apply_projection
  std::function<void(u32)> on_draw;
  std::function<void()> on_cell_lookup;  // inside tile_cell_at
};
objects_log& objects_calls();

class objects_world {
 public:
  static constexpr u32 kFramesPerAnimation = 6;
  static constexpr u32 kAnimations = 40;

  explicit objects_world(u32 w_blocks = 4, u32 h_blocks = 4);

  tile_world& tiles() { return tiles_; }
  actor_world& actors() { return tiles_.actors(); }
  // The common sprite set: kAnimations animations of kFramesPerAnimation frames.
  u32 common_set() const { return common_; }

  // An actor of `type` at (x, y) px with the common set (its entry made when missing).
  u32 actor(u32 type, i32 x_px, i32 y_px);
  // Cell record `index` of the group table, and the map cell (cx, cy) showing it.
  objects_world& record(u16 index, u16 shape_word, u16 attribute, u16 replacement);
  objects_world& map_cell(u32 cx, u32 cy, u16 index);
  u16 map_cell(u32 cx, u32 cy) const;
  // Attribute entry n with the first two words.
  objects_world& attribute(u32 n, u32 flags, u32 word1 = 0);
  // A guest word array in the image.
  objects_world& table(u32 va, const std::vector<i32>& words);

  // Seeds both random words.
  static void seed(u32 first, u32 second);

 private:
  tile_world tiles_;
  u32 common_ = 0;
};

}  // namespace tov_test
