// A small level for the level graphics: a map of blocks, a group table of cell records, a tile
// table whose pictures are placed by hand, and a loader item of pixel blocks.
#pragma once

#include <string>
#include <vector>

#include "game/render/tiles.h"
#include "graphics/display_packet.h"
#include "render/render_fixture.h"

namespace levelgfx_test {

// Calls of loader_release_blocks (recorded through --wrap).
std::vector<u32>& released_items();
// While set, the loader's queue and release are the real ones (still recorded).
inline bool g_real_loader = false;
inline constexpr u32 kPoolBlocks = 2;

class LevelTest : public render_test::RenderTest {
 protected:
  void SetUp() override;

  // One-rectangle tile picture of the depth, placed at placement `place` (page, u, v).
  u32 tile_picture(u32 place, u8 w, u8 h, i16 dx, i16 dy, u16 page, u8 u, u8 v, u32 depth = 0);
  // Tile table entry n: picture, a 16-colour palette, flags.
  void tile(u32 n, u32 picture, u32 flags = 0);
  // Cell record `cell` (group 0) with its two tile words.
  void record(u32 cell, u16 first, u16 second);
  // A map of width x height blocks; block (c, r) is made by block() and is 0 until then.
  u32 map(i32 width, i32 height);
  u32 block(u32 map, i32 column, i32 row);
  static void cell(u32 block, u32 column, u32 row, u16 value) {
    wr16(block + 8 + 16 * row + 2 * column, value);
  }

  // A loader item of one 64 KB block; ref(a) is the packed reference of its address a.
  u32 item();
  u32 ref(u32 address) const { return address - item_base_; }
  u32 item_alloc(u32 bytes);

  // The real loader over a resident bundle of the members, with a pool of kPoolBlocks blocks
  // that lie side by side; bundle_ names the bundle (a level record's first word).
  void serve(const std::vector<std::vector<u8>>& members);
  // Loads a member and gives its blocks back; the table of the item.
  u32 load(u32 member);
  // Leaves the pool so that the next two-block item's block 1 lies just before its block 0,
  // as a pool that has given blocks back in another order hands them out.
  void reverse_pool();

  // The packets of a side chain as far as its tail.
  static std::vector<u32> side(tile_side_chain c);

  u32 table_ = 0, groups_ = 0, records_ = 0, palette_ = 0;
  u32 item_ = 0, item_base_ = 0, item_used_ = 0;
  u32 bundle_ = 0;
};

// A member of the bundle format's items: `bytes` long, the block table's place zero, with
// words put at member offsets; ref() packs an offset as the loader resolves it.
struct member_bytes {
  std::vector<u8> data;
  explicit member_bytes(u32 bytes) : data(bytes, 0) {}
  member_bytes& put(u32 offset, u32 word) {
    for (u32 b = 0; b < 4; ++b) data.at(offset + b) = static_cast<u8>(word >> (8 * b));
    return *this;
  }
  static u32 ref(u32 offset) { return (offset / 8192) << 20 | (offset % 8192) | 1; }
};

}  // namespace levelgfx_test
