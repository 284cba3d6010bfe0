// A small world for the actor engine over the game kit's fake image: type table entries, the
// quarter wave, sprite sets with frames and hot spots, object definitions, placement keys
// and their tracks, and a tile map, all built in guest memory. Level data goes into an area
// of its own outside the image.
#pragma once

#include <memory>
#include <utility>
#include <vector>

#include "game/actors/actor.h"
#include "runtime/types.h"
#include "support/game_kit.h"

namespace tov_test {

// One placement key as the level data holds it.
struct key_spec {
  i32 x_px = 0, y_px = 0;
  u32 type = 0;
  u32 list_nibble = 0;
  u32 definition = 0;
  u32 flips = 0;       // kActorFlipX / kActorFlipY
  bool start = false;  // spawn at level start
  u32 y_order = 0;     // the index of the key that is this index-th in y order
  u32 children = 0;    // children list address; 0: an empty list is made
};

class actor_world {
 public:
  static constexpr u32 kDataBase = 0x20000000;
  static constexpr u32 kDataSize = 0x200000;

  // Installs the image, writes the quarter wave and runs actor_pool_init. The image ends at
  // 0x4B0000 (its resource area holds the game's words there, so it has no resources): types
  // from 14,227 on lie outside it, as high key types may in the real one.
  explicit actor_world(u32 image_size = 0xB0000);

  // Zeroed bytes of the level data area.
  u32 alloc(u32 bytes);
  // A copy of the words in the data area.
  u32 words(const std::vector<u32>& w);
  // Entry n of the type table.
  actor_world& type(u32 n, u32 list_nibble, u32 notify = 0, u32 update = 0, u32 draw = 0, u32 contact = 0,
                    u32 extra_flags = 0, i32 points = 0);
  // A frame record whose hot-spot table holds these sets (none: no table).
  u32 frame(const std::vector<std::vector<std::pair<i32, i32>>>& hot_spot_sets = {});
  // A sprite set: per animation its frames (each slot array gets its zero end slot).
  u32 sprite_set(const std::vector<std::vector<u32>>& animations, bool range_check);
  // The level's object definitions (first group): {sprite set, {field index, value} pairs}.
  void definitions(const std::vector<std::pair<u32, std::vector<std::pair<u32, u32>>>>& defs);
  // A children list: {word 0, word 1} entries, a zero word appended.
  u32 children(const std::vector<std::pair<u32, u32>>& entries);
  // A key array (count x 16 bytes).
  u32 keys(const std::vector<key_spec>& specs);
  // A track record over a key array (spawn margin as given, everything else 0 or -1), entered
  // into level_tracks at the next index.
  u32 track(u32 keys, i32 count, u32 handler, i32 spawn_margin = 0);

  // A map of w x h blocks of 256 px, every cell record and shape table given by the caller's
  // level record; returns the level record (also stored as the current level).
  u32 level(u32 w_blocks, u32 h_blocks);
  // Sets cell (cx, cy) of the current level's map (32-px cells) to a cell record with this
  // shape word and attribute.
  void cell(u32 cx, u32 cy, u16 shape_word, u16 attribute);
  // Shape number n: 32 height bytes.
  void shape(u32 n, const std::vector<u8>& heights);

  game_image& image() { return *image_; }

 private:
  std::unique_ptr<game_image> image_;
  std::unique_ptr<fake_image> data_;
  u32 next_ = kDataBase;
  std::vector<u32> tracks_;
  u32 level_ = 0, map_ = 0, groups_ = 0, shapes_ = 0;
  u32 records_used_ = 0;
};

}  // namespace tov_test
