// Tile layers: sprite and quad tiles in the four side chains with their shifted second copies,
// cell culling, the blocks a layer visits, the splices around the actors, and the map probes.
#include "game/render/tiles.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

#include "game/render/arena.h"
#include "game/render/vram_cache.h"
#include "level_fixture.h"

namespace {

using levelgfx_test::LevelTest;

constexpr u32 px(i32 p) { return static_cast<u32>(p) << 16; }

class Tiles : public LevelTest {
 protected:
  void SetUp() override {
    LevelTest::SetUp();
    view_half_step_x = 0;
    view_half_step_y = 0;
  }
  static u8 code(u32 p) { return rd8(p + 7); }
  static std::vector<u8> codes(const std::vector<u32>& ps) {
    std::vector<u8> out;
    for (u32 p : ps) out.push_back(code(p));
    return out;
  }
  static void reset_sides() {
    for (tile_side_chain c : {kFrontCurrent, kFrontInbetween, kBackInbetween, kBackCurrent}) {
      wr32(c.head, kChainEnd);
      wr32(c.tail, c.head);
    }
  }
  std::vector<sprite_packet> sprites(tile_side_chain c) {
    std::vector<sprite_packet> out;
    for (u32 p : side(c))
      if (code(p) == kPacketSprite || code(p) == (kPacketSprite | kPacketSemi))
        out.push_back(guest_read<sprite_packet>(p));
    return out;
  }
};

TEST_F(Tiles, SpriteTilesGoToTheirLayersWithShiftedSecondCopies) {
  view_half_step_x = 3;
  view_half_step_y = -2;
  tile(5, tile_picture(0, 10, 12, 2, 3, 0x1F, 40, 60));
  tile(6, tile_picture(1, 16, 16, 0, 0, 0x1F, 80, 0), 0x80);
  record(3, 0x2000 | 5, 6);  // bit 13 in the first word only: one tile in each layer
  record(4, 6, 0);           // tile 0 as a second word: its entry has no picture
  const u32 m = map(1, 1), b = block(m, 0, 0);
  cell(b, 1, 2, 3);
  cell(b, 2, 2, 4);
  reset_sides();
  tile_draw_block(b, table_, 0, 0);
  const u16 palette = static_cast<u16>(vram_cache_fetch_palette(palette_));
  EXPECT_EQ(codes(side(kFrontCurrent)), (std::vector<u8>{kPacketDrawMode, kPacketSprite}));
  EXPECT_EQ(codes(side(kFrontInbetween)), (std::vector<u8>{kPacketDrawMode, kPacketSprite}));
  // The same page twice in one block: one draw-mode pair.
  EXPECT_EQ(codes(side(kBackCurrent)), (std::vector<u8>{kPacketDrawMode, 0x66, 0x66}));
  EXPECT_EQ(codes(side(kBackInbetween)), (std::vector<u8>{kPacketDrawMode, 0x66, 0x66}));
  EXPECT_EQ(rd32(side(kFrontCurrent)[0] + 4), 0xE1000000u | 1u << 9 | 0x1F);
  const sprite_packet f = sprites(kFrontCurrent)[0], f2 = sprites(kFrontInbetween)[0];
  EXPECT_EQ(rd32(side(kFrontCurrent)[1] + 4), 0x64408090u);
  EXPECT_EQ(f.x, 32 + 2);
  EXPECT_EQ(f.y, 64 + 3);
  EXPECT_EQ(f.u, 40);
  EXPECT_EQ(f.v, 60);
  EXPECT_EQ(f.width, 10);
  EXPECT_EQ(f.height, 12);
  EXPECT_EQ(f.palette, palette);
  EXPECT_EQ(f2.x, f.x + 3);
  EXPECT_EQ(f2.y, f.y - 2);
  EXPECT_EQ(sprites(kBackCurrent)[1].x, 64);
}

TEST_F(Tiles, MirroredTilesAreQuads) {
  struct row {
    u16 word;
    i16 x0, x1, y0, y2;
  };
  // A 20 x 10 rectangle at (4, 6) of a cell at (32, 0).
  for (const row& r : {row{0x4000 | 7, 32 + 28, 32 + 8, 6, 16}, row{0x8000 | 7, 32 + 4, 32 + 24, 26, 16},
                       row{0xC000 | 7, 32 + 28, 32 + 8, 26, 16}}) {
    SCOPED_TRACE(r.word);
    view_half_step_x = 3;
    view_half_step_y = 0;
    tile(7, tile_picture(2, 20, 10, 4, 6, 0x9A, 100, 50), 0x8000);
    record(1, r.word, 0);
    const u32 m = map(1, 1), b = block(m, 0, 0);
    cell(b, 1, 0, 1);
    reset_sides();
    tile_draw_block(b, table_, 0, 0);
    ASSERT_EQ(codes(side(kBackCurrent)), (std::vector<u8>{0x2E}));
    const quad_packet q = guest_read<quad_packet>(side(kBackCurrent)[0]);
    const quad_packet q2 = guest_read<quad_packet>(side(kBackInbetween)[0]);
    EXPECT_EQ(q.x0, r.x0);
    EXPECT_EQ(q.x2, r.x0);
    EXPECT_EQ(q.x1, r.x1);
    EXPECT_EQ(q.x3, r.x1);
    EXPECT_EQ(q.y0, r.y0);
    EXPECT_EQ(q.y1, r.y0);
    EXPECT_EQ(q.y2, r.y2);
    EXPECT_EQ(q.y3, r.y2);
    EXPECT_EQ(q.u0, 100);
    EXPECT_EQ(q.u1, 119);
    EXPECT_EQ(q.v0, 50);
    EXPECT_EQ(q.v2, 59);
    EXPECT_EQ(q.page, 0x9A);
    EXPECT_EQ(rd32(side(kBackCurrent)[0] + 4), 0x2E408090u);
    // The second copy: x moved by the half-step, y (a zero component) unchanged.
    EXPECT_EQ(q2.x0, q.x0 + 3);
    EXPECT_EQ(q2.x3, q.x3 + 3);
    EXPECT_EQ(q2.y0, q.y0);
    EXPECT_EQ(q2.y3, q.y3);
  }
}

// Runs of one cell (zeros between) are drawn as one cell at a time would: every chain in
// order, its last packet's link 0, with the layers' tiles interleaved and two tiles of one
// layer in a cell linked to each other.
TEST_F(Tiles, RunsOfOneCellKeepEveryChainInOrder) {
  view_half_step_x = 1;
  view_half_step_y = 2;
  tile(5, tile_picture(0, 10, 12, 0, 0, 0x1F, 40, 60));
  tile(6, tile_picture(1, 16, 16, 0, 0, 0x1F, 80, 0));
  tile(7, tile_picture(2, 8, 8, 0, 0, 0x1F, 0, 0));
  record(1, 5, 0x2000 | 6);  // one tile in each layer
  record(2, 5, 7);           // two in the back layer, on one page
  const u32 m = map(1, 1), b = block(m, 0, 0);
  for (const u32 c : {0u, 1u, 3u}) cell(b, c, 0, 1);
  for (const u32 c : {0u, 1u, 2u}) cell(b, c, 1, 2);
  reset_sides();
  tile_draw_block(b, table_, 0, 0);
  auto xy = [&](tile_side_chain c) {
    std::vector<std::pair<i16, i16>> out;
    for (const sprite_packet& p : sprites(c)) out.push_back({p.x, p.y});
    return out;
  };
  using corners = std::vector<std::pair<i16, i16>>;
  EXPECT_EQ(xy(kBackCurrent),
            (corners{{0, 0}, {32, 0}, {96, 0}, {0, 32}, {0, 32}, {32, 32}, {32, 32}, {64, 32}, {64, 32}}));
  EXPECT_EQ(xy(kBackInbetween),
            (corners{{1, 2}, {33, 2}, {97, 2}, {1, 34}, {1, 34}, {33, 34}, {33, 34}, {65, 34}, {65, 34}}));
  EXPECT_EQ(xy(kFrontCurrent), (corners{{0, 0}, {32, 0}, {96, 0}}));
  EXPECT_EQ(xy(kFrontInbetween), (corners{{1, 2}, {33, 2}, {97, 2}}));
  EXPECT_EQ(sprites(kBackCurrent)[4].width, 8);  // tile 7 after tile 5 in one cell
  for (tile_side_chain c : {kFrontCurrent, kFrontInbetween, kBackInbetween, kBackCurrent})
    EXPECT_EQ(rd32(rd32(c.tail)), 0u);
}

TEST_F(Tiles, TilesWithoutPicturesDrawNothing) {
  const u32 empty = tile_picture(3, 8, 8, 0, 0, 0x1F, 0, 0);
  wr16(empty + 20, 0);  // first data offset 0
  const u32 left = tile_picture(4, 8, 8, 0, 0, 0x1F, 0, 0);
  guest_rec<sprite_picture>(left)->origin_x = -1;
  const u32 unplaced = tile_picture(5, 8, 8, 0, 0, 0x1F, 0, 0);
  guest_rec<sprite_picture>(unplaced)->slot = -1;
  tile(1, empty);
  tile(2, left);
  tile(3, unplaced);
  record(1, 1, 2);
  record(2, 3, 0xFFF);  // past the 700 entries
  record(3, 0, 0);      // tile 0: no picture
  const u32 m = map(1, 1), b = block(m, 0, 0);
  cell(b, 0, 0, 1);
  cell(b, 1, 0, 2);
  cell(b, 2, 0, 3);
  reset_sides();
  const u32 next = packet_arena_next;
  tile_draw_block(b, table_, 0, 0);
  EXPECT_EQ(packet_arena_next.get(), next);
  for (tile_side_chain c : {kFrontCurrent, kFrontInbetween, kBackInbetween, kBackCurrent})
    EXPECT_TRUE(side(c).empty());
}

TEST_F(Tiles, CellsAreCulledToTheWidenedView) {
  struct row {
    i32 x, y;
    i16 half_x;
    size_t count;
    i16 first_x;
  };
  tile(1, tile_picture(0, 32, 32, 0, 0, 0x1F, 0, 0));
  record(1, 1, 0);
  const u32 m = map(1, 1), b = block(m, 0, 0);
  for (u32 r = 0; r < 8; ++r)
    for (u32 c = 0; c < 8; ++c) cell(b, c, r, 1);
  for (const row& r : {row{-100, 0, 0, 5 * 8, -4}, row{100, 100, 0, 7 * 5, 100}, row{100, 0, 5, 8 * 8, 100},
                       row{-300, 0, 0, 0, 0}, row{320, 0, 0, 0, 0}}) {
    SCOPED_TRACE(r.x);
    view_half_step_x = r.half_x;
    reset_sides();
    tile_draw_block(b, table_, px(r.x), px(r.y));
    const std::vector<sprite_packet> s = sprites(kBackCurrent);
    ASSERT_EQ(s.size(), r.count);
    if (r.count) EXPECT_EQ(s[0].x, r.first_x);
  }
}

// Half-steps of 16,384 px and more make the margins wrap negative: the clip would start before
// the block's first cell. Nothing of the block is drawn, and no cell before it is read.
TEST_F(Tiles, AMarginPastTheWordDrawsNothingOfTheBlock) {
  tile(1, tile_picture(0, 32, 32, 0, 0, 0x1F, 0, 0));
  record(1, 1, 0);
  const u32 m = map(1, 1), b = block(m, 0, 0);
  for (u32 r = 0; r < 8; ++r)
    for (u32 c = 0; c < 8; ++c) cell(b, c, r, 1);
  view_half_step_x = -30584;
  view_half_step_y = 17476;
  reset_sides();
  tile_draw_block(b, table_, 2290649224u, 2290649224u);
  EXPECT_TRUE(sprites(kBackCurrent).empty());
  view_half_step_x = view_half_step_y = 0;
}

TEST_F(Tiles, ALayerVisitsAtMostTwoRowsOfThreeBlocks) {
  // Every cell of block (c, r) of a 5 x 3 map shows a tile whose u names the block.
  const u32 m = map(5, 3);
  for (i32 r = 0; r < 3; ++r)
    for (i32 c = 0; c < 5; ++c) {
      const u32 n = 1 + 5 * static_cast<u32>(r) + static_cast<u32>(c);
      tile(n, tile_picture(n, 8, 8, 0, 0, 0x1F, static_cast<u8>(n), 0));
      record(n, static_cast<u16>(n), 0);
      const u32 b = block(m, c, r);
      for (u32 y = 0; y < 8; ++y)
        for (u32 x = 0; x < 8; ++x) cell(b, x, y, static_cast<u16>(n));
    }
  struct row {
    i32 ox, oy;
    i16 half;
    std::set<u32> blocks;  // 5 r + c
  };
  for (const row& r : {row{300, 300, 100, {0, 1, 2, 5, 6, 7}}, row{0, 522, 0, {10, 11}},
                       row{300, 522, 100, {5, 6, 7}}, row{1100, 0, 0, {4}}}) {
    SCOPED_TRACE(testing::Message() << r.ox << "," << r.oy);
    view_half_step_x = r.half;
    view_half_step_y = r.half;
    tile_draw_layer(m, table_, px(r.ox), px(r.oy));
    std::set<u32> seen;
    for (const sprite_packet& s : sprites(kBackCurrent)) seen.insert(s.u - 1u);
    EXPECT_EQ(seen, r.blocks);
  }
  // A negative width has no columns: its difference to the first column must not wrap to 2^31
  // columns to walk.
  view_half_step_x = 0;
  view_half_step_y = 0;
  for (const i32 width : {-1, std::numeric_limits<i32>::min()}) {
    wr32(m + offsetof(level_map, width), static_cast<u32>(width));
    tile_draw_layer(m, table_, px(1100), 0);
    EXPECT_TRUE(sprites(kBackCurrent).empty()) << width;
  }
}

TEST_F(Tiles, SplicesPutTheActorsBetweenTheLayers) {
  tile(1, tile_picture(0, 8, 8, 0, 0, 0x1F, 0, 0));
  tile(2, tile_picture(1, 8, 8, 0, 0, 0x2F, 0, 0));
  record(1, 1, 0x2000 | 2);
  const u32 m = map(1, 1), b = block(m, 0, 0);
  cell(b, 0, 0, 1);
  tile_draw_layer(m, table_, 0, 0);
  tile_chains_splice_back();
  EXPECT_EQ(draw_mode_cache.get(), 0xFFFF);
  const u32 actor = packet_alloc(2 * sizeof(rect_packet));
  wr32(actor + 4, 0x60000000);
  wr32(actor + 16 + 4, 0x60000000);
  chain_append_pair(actor, actor + 16);
  tile_chains_splice_front();
  for (u32 head : {current_chain_head(0), inbetween_chain_head(0)}) {
    const std::vector<u32> c = chain(head);
    ASSERT_EQ(codes(c),
              (std::vector<u8>{kPacketDrawMode, kPacketSprite, kPacketRect, kPacketDrawMode, kPacketSprite}));
    EXPECT_EQ(rd32(c[0] + 4) & 0x1FF, 0x1Fu);
    EXPECT_EQ(rd32(c[3] + 4) & 0x1FF, 0x2Fu);
  }
  // The tails are the front layer's last packets.
  EXPECT_EQ(current_tail.get(), side(kFrontCurrent).back());
  EXPECT_EQ(inbetween_tail.get(), side(kFrontInbetween).back());
  // Empty layers splice nothing.
  const u32 tail = current_tail;
  tile_draw_layer(map(1, 1), table_, 0, 0);
  tile_chains_splice_back();
  tile_chains_splice_front();
  EXPECT_EQ(current_tail.get(), tail);
}

TEST_F(Tiles, MapProbes) {
  const u32 m = map(2, 1), b = block(m, 0, 0);
  const u32 records1 = scratch(32 * sizeof(tile_cell_record));
  wr32(groups_ + 4, records1);
  cell(b, 1, 2, 32 + 5);  // group 1, record 5
  struct row {
    i32 x, y;
    u32 record, cell;
  };
  const u32 in_cell = b + 8 + 2 * 16 + 1 * 2;
  for (const row& r : {row{px(40), px(70), records1 + 5 * 16, in_cell}, row{px(0), px(0), records_, b + 8},
                       row{px(300), px(10), records_, 0}, row{-1, px(10), records_, 0},
                       row{px(600), px(10), records_, 0}, row{px(10), px(256), records_, 0}}) {
    SCOPED_TRACE(testing::Message() << r.x << "," << r.y);
    EXPECT_EQ(tile_attribute_at(m, groups_, r.x, r.y), r.record);
    EXPECT_EQ(tile_cell_at(m, r.x, r.y), r.cell);
  }
  // A first record that cannot be read is no record; the cell's own record is still found.
  wr32(groups_, 0xFFFFFFF8);
  EXPECT_EQ(tile_attribute_at(m, groups_, px(300), px(10)), 0u);
  EXPECT_EQ(tile_attribute_at(m, groups_, px(0), px(0)), 0u);
  EXPECT_EQ(tile_attribute_at(m, groups_, px(40), px(70)), records1 + 5 * 16);
  wr32(groups_, records_);
}

TEST_F(Tiles, PacketsPastTheArenasEndWrapAsOneAllocationEachWould) {
  vram_cache_fetch_palette(palette_);  // resident: the look-up allocates nothing
  tile(5, tile_picture(0, 10, 12, 0, 0, 0x1F, 40, 60));
  record(1, 5, 0);
  const u32 m = map(1, 1), b = block(m, 0, 0);
  cell(b, 0, 0, 1);
  cell(b, 1, 0, 1);
  reset_sides();
  const u32 end = packet_arena_end;
  packet_arena_next = end - 70;
  tile_draw_block(b, table_, 0, 0);
  // A sprite pair, its draw-mode pair, then a sprite pair that would pass the end.
  EXPECT_EQ(side(kBackCurrent), (std::vector<u32>{end - 30, end - 70, packet_block_start}));
  EXPECT_EQ(side(kBackInbetween), (std::vector<u32>{end - 18, end - 50, packet_block_start + 20}));
  EXPECT_EQ(packet_arena_next.get(), packet_block_start + 40);
}

TEST_F(Tiles, ARecordOnTheArenasNextWordIsReadAfterTheTilesBeforeIt) {
  vram_cache_fetch_palette(palette_);
  tile(5, tile_picture(0, 10, 12, 0, 0, 0x1F, 40, 60));
  record(1, 5, 0);
  wr32(groups_ + 4, packet_arena_next.addr);  // cell 32's record begins on the arena's next word
  wr32(packet_arena_next.addr + 8, 0);        // its second word
  const u32 m = map(1, 1), b = block(m, 0, 0);
  cell(b, 0, 0, 1);
  cell(b, 1, 0, 32);
  cell(b, 2, 0, 32);
  reset_sides();
  // After the first cell's sprite and draw-mode pairs, next ends in 0xE005: tile 5 mirrored on
  // both axes, in the front layer (before them it would be 0xDFC5, past the tile table). After
  // that quad pair it ends in 0xE055: tile 85, which has no picture.
  packet_arena_next = 0x46E005 - 64;
  tile_draw_block(b, table_, 0, 0);
  EXPECT_EQ(codes(side(kFrontCurrent)), (std::vector<u8>{kPacketQuad}));
}

}  // namespace
