/*
 * Builds collision scenes in guest memory on top of the actor world. The constructor makes the
 * level and actor type 1, the setters fill in tiles and attributes, and frames are written as raw
 * records whose addresses are then passed to the actor builders. Pixel arguments become 16.16
 * fixed point on the way in.
 */
#include "support/tile_world.h"

#include "game/actors/pool.h"
#include "game/collision/tile_map.h"
#include "runtime/guest_mem.h"
#include "support/actor_neighbours.h"

namespace tov_test {

tile_world::tile_world(u32 w_blocks, u32 h_blocks) {
  // The tile lookup of the map model comes with the neighbours' doubles.
  neighbour_log().clear();
  level_ = world_.level(w_blocks, h_blocks);
  world_.type(1, 0);
}

// Read from the level record on each call, so a changed pointer there is followed.
u32 tile_world::map() const { return rd32(level_ + 4); }
u32 tile_world::groups() const { return rd32(level_ + 20); }

tile_world& tile_world::entry(u32 n, u32 flags, u32 left, u32 right, u32 top, u32 bottom) {
  const tile_attribute_entry e{flags, 0, 0, left, right, top, bottom, 0};
  guest_write(tile_attribute_entry_at(n), e);
  return *this;
}

tile_world& tile_world::cell(u32 cx, u32 cy, u16 shape_word, u16 attribute) {
  world_.cell(cx, cy, shape_word, attribute);
  return *this;
}

tile_world& tile_world::shape(u32 n, const std::vector<u8>& heights) {
  world_.shape(n, heights);
  return *this;
}

tile_world& tile_world::default_cell(u32 address, u16 shape_word, u16 attribute) {
  // Fields other than shape and attribute are written as zero, replacing the whole record.
  tile_cell_record r{};
  r.shape = shape_word, r.attribute = attribute;
  guest_write(address, r);
  return *this;
}

u32 tile_world::frame_with_list(box_px b, u32 list) {
  const u32 f = world_.frame();
  // Box edges are 16.16: 3 px is stored as 0x00030000.
  wr32(f + 0, static_cast<u32>(fx(b.x0)));
  wr32(f + 4, static_cast<u32>(fx(b.y0)));
  wr32(f + 8, static_cast<u32>(fx(b.x1)));
  wr32(f + 12, static_cast<u32>(fx(b.y1)));
  wr32(f + 16, list);
  return f;
}

u32 tile_world::frame(box_px b, const std::vector<box_px>& hitboxes, const profile_spec* profile) {
  u32 list = 0;
  if (!hitboxes.empty()) {
    std::vector<u32> w;
    for (const box_px& h : hitboxes)
      for (const i32 v : {h.x0, h.y0, h.x1, h.y1}) w.push_back(static_cast<u32>(fx(v)));
    // A closing row led by 0x80000000. fx(-32768) gives the same word, so no hitbox should use
    // that x0.
    w.insert(w.end(), {0x80000000u, 0, 0, 0});
    list = world_.words(w);
  }
  const u32 f = frame_with_list(b, list);
  if (profile != nullptr) {
    // Three header words (12 bytes), then one byte per height. The count is stored as given and
    // may differ from the number of heights.
    const u32 p = world_.alloc(12 + static_cast<u32>(profile->heights.size()) + 4);
    wr32(p, static_cast<u32>(fx(profile->x)));
    wr32(p + 4, static_cast<u32>(fx(profile->base_y)));
    wr32(p + 8, static_cast<u32>(profile->count));
    for (size_t i = 0; i < profile->heights.size(); ++i)
      wr8(p + 12 + static_cast<u32>(i), profile->heights[i]);
    wr32(f + 32, p);
    // Word 0 also holds the left edge, whose low 16 bits are zero for whole pixels: -8 px goes
    // from 0xFFF80000 to 0xFFF80002. This must follow frame_with_list, which overwrites the word.
    wr32(f, rd32(f) | 2);  // the frame's profile flag
  }
  return f;
}

u32 tile_world::actor_fixed(i32 x, i32 y, const std::vector<u32>& frames, u32 flags) {
  const u32 set = world_.sprite_set({frames}, false);
  const u32 a = actor_spawn(1, x, y, set);
  ::actor* r = actor_at(a);
  r->anim = 0, r->frame = 0;
  r->flags |= flags;
  // Equal previous and current positions mean the actor starts with no movement; scale 0x10000 is
  // 1.0.
  r->prev_x = x, r->prev_y = y;
  r->scale_x = r->scale_y = 0x10000;
  return a;
}

u32 tile_world::actor(i32 x_px, i32 y_px, const std::vector<u32>& frames, u32 flags) {
  return actor_fixed(fx(x_px), fx(y_px), frames, flags);
}

}  // namespace tov_test
