#include "level_fixture.h"

#include "game/render/fade.h"
#include "graphics/video_memory.h"
#include "runtime/reset.h"

namespace levelgfx_test {

std::vector<u32>& released_items() {
  static std::vector<u32> items;
  return items;
}
namespace {
void clear_released() { released_items().clear(); }
TOV_ON_RESET(clear_released);
}  // namespace

void LevelTest::SetUp() {
  RenderTest::SetUp();
  screen_tint = 0x408090;
  table_ = scratch(kTileEntries * sizeof(tile_entry));
  records_ = scratch(32 * sizeof(tile_cell_record));
  groups_ = scratch(16);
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
  item_used_ += (bytes + 3) & ~3u;
  return a;
}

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

extern "C" void __wrap__Z21loader_release_blocksj(u32 item) {
  levelgfx_test::released_items().push_back(item);
}
