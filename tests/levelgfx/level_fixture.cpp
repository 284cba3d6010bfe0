/*
 * Builds small levels in guest memory and gives tests a loader to run against. SetUp points the
 * game's tile globals at scratch tables, which the helpers then fill with pictures, tiles, cell
 * records, maps and blocks. For tests that load data, serve has to come before load and
 * reverse_pool, since it opens the bundle and sets up the pool. Releases pass through the wrapper
 * at the end, which logs them and reaches the real loader only once serve has succeeded.
 */
#include "level_fixture.h"

#include "game/flow/loader.h"
#include "game/platform/files.h"
#include "game/render/fade.h"
#include "graphics/video_memory.h"
#include "runtime/reset.h"

namespace levelgfx_test {

std::vector<u32>& released_items() {
  static std::vector<u32> items;
  return items;
}
namespace {
// Returns the wrapper to logging only, with an empty log.
void clear_released() {
  released_items().clear();
  g_real_loader = false;
}
TOV_ON_RESET(clear_released);
}  // namespace

void LevelTest::SetUp() {
  RenderTest::SetUp();
  screen_tint = 0x408090;
  table_ = scratch(kTileEntries * sizeof(tile_entry));
  records_ = scratch(32 * sizeof(tile_cell_record));
  groups_ = scratch(16);
  // Group 0 is the one group set up, and its 32 records limit the cell numbers record() may take.
  wr32(groups_, records_);
  tile_group_table = groups_;
  palette_ = palette(false);
  tile_placement_base = tile_placement_table;
  video_memory_pointer = scratch(kVramBytes);
}

u32 LevelTest::tile_picture(u32 place, u8 w, u8 h, i16 dx, i16 dy, u16 page, u8 u, u8 v, u32 depth) {
  const u32 p = picture(depth, {{w, h, dx, dy}});
  guest_rec<sprite_picture>(p)->slot = static_cast<i16>(place);
  guest_write(tile_placement_table + 8 * place, tile_placement{page, u, v, 0, 0});
  return p;
}

void LevelTest::tile(u32 n, u32 picture, u32 flags) {
  guest_write(table_ + n * sizeof(tile_entry), tile_entry{picture, palette_, flags});
}

void LevelTest::record(u32 cell, u16 first, u16 second) {
  tile_cell_record r{};
  r.first = first;
  r.second = second;
  guest_write(records_ + cell * sizeof(tile_cell_record), r);
}

u32 LevelTest::map(i32 width, i32 height) {
  const u32 m = scratch(kMapBlocks + 4 * static_cast<u32>(width * height));
  level_map h{};
  h.width = width;
  h.height = height;
  guest_write(m, h);
  return m;
}

u32 LevelTest::block(u32 m, i32 column, i32 row) {
  const u32 b = scratch(8 + 8 * kBlockRowBytes);
  // Blocks are indexed row by row, with the stride read back from the map's header. With a stride
  // of 4, column 1 of row 2 is entry 9, 36 bytes into the block list.
  wr32(m + kMapBlocks + 4 * static_cast<u32>(row * rd32(m + 12) + column), b);
  return b;
}

u32 LevelTest::item() {
  item_ = scratch(8);
  item_base_ = scratch(0x10000);
  item_used_ = 16;  // no reference of 0
  wr32(item_, item_base_);
  return item_;
}

u32 LevelTest::item_alloc(u32 bytes) {
  const u32 a = item_base_ + item_used_;
  // Rounds up to whole words, so 5 bytes take 8 and the next address stays aligned. The total has
  // to fit the 0x10000 bytes reserved.
  item_used_ += (bytes + 3) & ~3u;
  return a;
}

void LevelTest::serve(const std::vector<std::vector<u8>>& members) {
  // {count, 12 bytes, a 16-byte record {8 bytes, size, offset} each, 4 bytes, the members}
  std::vector<u8> file(16 + 16 * members.size() + 4, 0);
  auto put = [&file](size_t at, u32 v) {
    for (u32 b = 0; b < 4; ++b) file[at + b] = static_cast<u8>(v >> (8 * b));
  };
  put(0, static_cast<u32>(members.size()));
  for (size_t i = 0; i < members.size(); ++i) {
    put(16 + 16 * i + 8, static_cast<u32>(members[i].size()));
    // Read before the insert, while the file's size is still this member's offset. Members of 5
    // and 3 bytes start at 52 and 57.
    put(16 + 16 * i + 12, static_cast<u32>(file.size()));
    file.insert(file.end(), members[i].begin(), members[i].end());
  }
  const u32 image = scratch(static_cast<u32>(file.size()) + 16);
  guest_copy_in(image, file.data(), file.size());
  ASSERT_EQ(file_use_resident(image, static_cast<u32>(file.size())), 1u);
  bundle_ = scratch(64);
  ASSERT_EQ(file_open_bundle(0, bundle_, kResidentBundle), 1u);
  wr32(pool_total_bytes.addr, kPoolBlocks * kBlockBytes);
  wr32(pool_first_bytes.addr, kPoolBlocks * kBlockBytes);
  loader_init_pool();
  // Set last: a failed assertion above returns early and leaves releases logged only.
  g_real_loader = true;
}

u32 LevelTest::load(u32 member) {
  const u32 words = scratch(8);
  loader_queue(bundle_, member, words, words + 4);
  return rd32(words);
}

void LevelTest::reverse_pool() {
  // The free ring hands blocks out in the order it took them back: 1 before 0.
  const u32 a = load(1), b = load(1);
  loader_release_blocks(b);
  loader_release_blocks(a);
  released_items().clear();
}

// Follows the links from the head up to the entry the tail names. The head itself is left out, so
// a chain whose tail is its head gives an empty list. The cap ends the walk on a chain that never
// meets its tail.
std::vector<u32> LevelTest::side(tile_side_chain c) {
  std::vector<u32> out;
  const u32 tail = rd32(c.tail);
  for (u32 at = c.head; at != tail && out.size() < 10000;) {
    at = rd32(at);
    out.push_back(at);
  }
  return out;
}

}  // namespace levelgfx_test

extern "C" void __real__Z21loader_release_blocksj(u32 item);
// The linker's wrap option sends calls here and keeps the original under the __real_ name. Both
// spell out the mangled C++ name, so extern "C" is needed to stop it being mangled again.
extern "C" void __wrap__Z21loader_release_blocksj(u32 item) {
  levelgfx_test::released_items().push_back(item);
  if (levelgfx_test::g_real_loader) __real__Z21loader_release_blocksj(item);
}
