/*
 * Builds the level data the actor engine reads, piece by piece in guest memory. The constructor
 * installs the image, maps a separate data area, writes the sine table and starts the actor pool.
 * Builders take zeroed memory from alloc(), which never gives any back, and return guest addresses
 * for the next builder: frames go into sprite sets, sets into definitions, keys into tracks. The
 * map builders share the addresses kept by level(), so it must run before cell() and shape().
 */
#include "support/actor_world.h"

#include <cmath>

#include "game/actors/frames.h"
#include "game/actors/pool.h"
#include "game/actors/tracks.h"
#include "graphics/game_words.h"
#include "runtime/guest_mem.h"

namespace tov_test {

namespace {
// Each group holds 32 records, so a record number splits into group (number >> 5) and place
// (number & 31).
constexpr u32 kGroups = 64;  // 2,048 cell records
constexpr u32 kShapes = 1024;
}  // namespace

actor_world::actor_world(u32 image_size) {
  image_ = std::make_unique<game_image>(0x400000, image_size);
  image_->install();
  // This area must be mapped before the first alloc(), which zero-fills what it hands out.
  data_ = std::make_unique<fake_image>(kDataBase, kDataSize);
  // Entry k is sin(k * pi / 128) in 16.16 fixed point, rounded: k = 32, or 45 degrees, gives
  // 46341.
  for (u32 k = 0; k < kQuarterWaveEntries; ++k)
    wr32(sine_quarter_wave + 4 * k, static_cast<u32>(std::lround(std::sin(k * M_PI / 128.0) * 65536.0)));
  // Room for 64 track addresses, the most that track() may enter in one world.
  level_tracks = alloc(4 * 64);
  level_track_count = 0;
  actor_pool_init();
}

u32 actor_world::alloc(u32 bytes) {
  const u32 at = next_;
  // Sizes are rounded up to 16, so each block starts 16-byte aligned: 36 bytes take 48.
  next_ += (bytes + 15) & ~15u;
  EXPECT_LE(next_, kDataBase + kDataSize) << "actor world data area full";
  guest_fill(at, 0, bytes);
  return at;
}

u32 actor_world::words(const std::vector<u32>& w) {
  // An empty list takes no space, so its address is also that of the next allocation.
  const u32 at = alloc(static_cast<u32>(4 * w.size()));
  for (size_t i = 0; i < w.size(); ++i) wr32(at + 4 * static_cast<u32>(i), w[i]);
  return at;
}

actor_world& actor_world::type(u32 n, u32 list_nibble, u32 notify, u32 update, u32 draw, u32 contact,
                               u32 extra_flags, i32 points) {
  // The low four flag bits come only from list_nibble: extra flags 0x13 with nibble 2 give 0x12.
  const actor_type_entry e{notify, update, draw, contact, points, (extra_flags & ~15u) | (list_nibble & 15)};
  guest_write(actor_type_table + 24 * n, e);
  return *this;
}

u32 actor_world::frame(const std::vector<std::vector<std::pair<i32, i32>>>& sets) {
  const u32 rec = alloc(36);
  // Without sets the record's hot-spot pointer stays 0 from the zero fill.
  if (sets.empty()) return rec;
  const u32 table = alloc(8);
  const u32 array = alloc(static_cast<u32>(4 * sets.size()));
  // The table stores the highest set index, not the count: three sets store 2.
  wr32(table, static_cast<u32>(sets.size()) - 1);
  wr32(table + 4, array);
  for (size_t s = 0; s < sets.size(); ++s) {
    // A set is its point count followed by x, y pairs, so the single point (5, 7) becomes 1, 5, 7.
    std::vector<u32> w{static_cast<u32>(sets[s].size())};
    for (const auto& [x, y] : sets[s]) w.push_back(static_cast<u32>(x)), w.push_back(static_cast<u32>(y));
    wr32(array + 4 * static_cast<u32>(s), words(w));
  }
  wr32(rec + kFrameHotSpots, table);
  return rec;
}

u32 actor_world::sprite_set(const std::vector<std::vector<u32>>& animations, bool range_check) {
  std::vector<u32> table, counts;
  for (const std::vector<u32>& frames : animations) {
    std::vector<u32> slots = frames;
    // The closing zero slot is not included in the animation's count.
    slots.push_back(0);
    table.push_back(words(slots));
    counts.push_back(static_cast<u32>(frames.size()));
  }
  table.push_back(0);
  // The method's name hides the record type, hence the leading colons.
  const u32 set = alloc(sizeof(::sprite_set));
  const ::sprite_set s{words(table), 0, range_check ? 1u : 0u, static_cast<i32>(animations.size()),
                       words(counts)};
  guest_write(set, s);
  return set;
}

void actor_world::definitions(const std::vector<std::pair<u32, std::vector<std::pair<u32, u32>>>>& defs) {
  std::vector<u32> pairs;
  for (const auto& [set, inits] : defs) {
    std::vector<u32> list;
    for (const auto& [field, value] : inits) list.push_back(field), list.push_back(value);
    // A pair of zeros ends each field list, and another ends the outer list.
    list.push_back(0), list.push_back(0);
    pairs.push_back(set), pairs.push_back(words(list));
  }
  pairs.push_back(0), pairs.push_back(0);
  object_definitions = words(pairs);
}

u32 actor_world::children(const std::vector<std::pair<u32, u32>>& entries) {
  std::vector<u32> w;
  for (const auto& [w0, w1] : entries) w.push_back(w0), w.push_back(w1);
  w.push_back(0), w.push_back(0);
  return words(w);
}

u32 actor_world::keys(const std::vector<key_spec>& specs) {
  // The whole array is reserved first, so child lists made in the loop cannot land between keys.
  const u32 at = alloc(static_cast<u32>(16 * specs.size()));
  for (size_t i = 0; i < specs.size(); ++i) {
    const key_spec& k = specs[i];
    // The mask keeps a negative y out of the x half: x 2 and y -1 pack to 0x0002FFFF.
    const activation_key key{
        (static_cast<u32>(k.x_px) << 16) | (static_cast<u32>(k.y_px) & 0xFFFF),
        (k.y_order << 16) | (k.start ? kKeyStart : 0) | (k.type & kKeyTypeMask),
        (k.flips & kKeyFlips) | ((k.list_nibble & 15) << 24) | (k.definition & 0xFFFF),
        k.children != 0 ? k.children : children({}),
    };
    guest_write(at + 16 * static_cast<u32>(i), key);
  }
  return at;
}

u32 actor_world::track(u32 keys, i32 count, u32 handler, i32 spawn_margin) {
  const u32 t = alloc(sizeof(activation_track));
  activation_track r{};
  r.keys = keys, r.count = count, r.handler = handler;
  r.left = r.right = r.top = r.bottom = r.last_x = r.last_y = -1;
  r.spawn_margin = spawn_margin;
  guest_write(t, r);
  const i32 n = level_track_count;
  wr32(level_tracks + 4 * static_cast<u32>(n), t);
  level_track_count = n + 1;
  return t;
}

u32 actor_world::level(u32 w_blocks, u32 h_blocks) {
  level_ = alloc(32);
  map_ = alloc(44 + 4 * w_blocks * h_blocks);
  // Map sizes are pixels in 16.16: two blocks are 512 pixels, stored as 0x02000000. The word holds
  // at most 255 blocks.
  wr32(map_ + 4, (w_blocks * 256) << 16);
  wr32(map_ + 8, (h_blocks * 256) << 16);
  wr32(map_ + 12, w_blocks);
  wr32(map_ + 16, h_blocks);
  // A block is 8 bytes of header and 8 x 8 cells of two bytes.
  for (u32 b = 0; b < w_blocks * h_blocks; ++b) wr32(map_ + 44 + 4 * b, alloc(8 + 128));
  groups_ = alloc(4 * kGroups);
  for (u32 g = 0; g < kGroups; ++g) wr32(groups_ + 4 * g, alloc(32 * 16));
  shapes_ = alloc(4 * kShapes);
  records_used_ = 1;  // record 0 of group 0: the default, no shape and attribute 0
  wr32(level_ + 4, map_);
  wr32(level_ + 12, shapes_);
  wr32(level_ + 20, groups_);
  level_record = level_;
  return level_;
}

void actor_world::cell(u32 cx, u32 cy, u16 shape_word, u16 attribute) {
  const u32 width = rd32(map_ + 12);
  const u32 block = rd32(map_ + 44 + 4 * ((cy / 8) * width + cx / 8));
  // With a map two blocks wide, cell (10, 3) lies in block 1 at 8 + 2 * 2 + 3 * 16 = 60.
  const u32 at = block + 8 + (cx % 8) * 2 + (cy % 8) * 16;
  u32 index = rd16(at);
  // Index 0 is the default record shared by untouched cells, so a cell gets its own before it is
  // written. Setting the same cell again reuses that record.
  if (index == 0) {
    index = records_used_++;
    EXPECT_LT(index, kGroups * 32) << "actor world out of cell records";
    wr16(at, static_cast<u16>(index));
  }
  const u32 rec = rd32(groups_ + 4 * (index >> 5)) + 16 * (index & 31);
  wr16(rec + 2, shape_word);
  wr16(rec + 6, attribute);
}

void actor_world::shape(u32 n, const std::vector<u8>& heights) {
  const u32 at = alloc(32);
  // Missing heights stay 0, and those past 32 are ignored.
  for (size_t i = 0; i < heights.size() && i < 32; ++i) wr8(at + static_cast<u32>(i), heights[i]);
  wr32(shapes_ + 4 * n, at);
}

}  // namespace tov_test
