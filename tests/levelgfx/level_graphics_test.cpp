// Tile and object graphics: pixel blocks placed once at the reservation cursor, their lists
// resolved in place, the member released, and pictures tied to the places in order.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "game/flow/loader.h"
#include "game/platform/crt.h"
#include "game/render/object_graphics.h"
#include "game/render/tiles.h"
#include "graphics/video_memory.h"
#include "level_fixture.h"
#include "runtime/recomp.h"

namespace {

using levelgfx_test::LevelTest;
using levelgfx_test::released_items;

class LevelGraphics : public LevelTest {
 protected:
  // A pixel block of width x height units whose pixels count up from `first`.
  u32 pixel_block(u16 width, u16 height, u16 first = 1) {
    const u32 b = item_alloc(4 + 2u * width * height);
    wr16(b, width);
    wr16(b + 2, height);
    for (u32 i = 0; i < 1u * width * height; ++i) wr16(b + 4 + 2 * i, static_cast<u16>(first + i));
    return b;
  }
  // A list of references to the addresses (0 words as given), 0-ended.
  u32 list(const std::vector<u32>& addresses) {
    const u32 l = item_alloc(4 * static_cast<u32>(addresses.size() + 1));
    for (size_t i = 0; i < addresses.size(); ++i)
      wr32(l + 4 * static_cast<u32>(i), addresses[i] ? ref(addresses[i]) : 0);
    wr32(l + 4 * static_cast<u32>(addresses.size()), 0);
    return l;
  }
  static u16 vram_at(u32 x, u32 y) { return rd16(video_memory_pointer + 2 * x + kVramLineBytes * y); }
  static tile_placement place(u32 table, u32 n) { return guest_read<tile_placement>(table + 8 * n); }
};

TEST_F(LevelGraphics, TileBlocksArePlacedAndPicturesTiedInOrder) {
  item();
  const u32 b1 = pixel_block(8, 4, 100), empty = pixel_block(0, 4), b2 = pixel_block(16, 2, 200);
  const u32 g1 = list({b1, empty}), g2 = list({b2});
  const u32 root = list({g1, g2});
  tile_placement_base = 0;
  tile_graphics_load(item_, ref(root));
  EXPECT_EQ(tile_placement_base.get(), tile_placement_table);
  EXPECT_EQ(rd32(root), g1);  // resolved in place
  EXPECT_EQ(rd32(g1 + 4), empty);
  EXPECT_EQ(released_items(), std::vector<u32>{item_});
  EXPECT_EQ(tile_placement_next.get(), 0u);
  // Empty blocks take no place: b2 follows b1 at the cursor.
  EXPECT_EQ(place(tile_placement_table, 0).x, 320);
  EXPECT_EQ(place(tile_placement_table, 0).y, 0);
  EXPECT_EQ(place(tile_placement_table, 1).x, 320);
  EXPECT_EQ(place(tile_placement_table, 1).y, 4);
  EXPECT_EQ(vram_at(320, 0), 100);
  EXPECT_EQ(vram_at(327, 3), 100 + 31);
  EXPECT_EQ(vram_at(335, 5), 200 + 31);

  // A 4-bit picture at (1000, 300): page 0x1F, u 160, v 44; relocating again changes nothing.
  wr16(tile_placement_table + 4, 1000);
  wr16(tile_placement_table + 6, 300);
  const u32 p = picture(0, {{8, 8, 0, 0}}), q = picture(1, {{8, 8, 0, 0}});
  const u32 none = picture(0, {{8, 8, 0, 0}});
  wr16(none + 20, 0);
  tile_graphics_relocate(none);
  tile_graphics_relocate(p);
  tile_graphics_relocate(p);
  tile_graphics_relocate(q);
  EXPECT_EQ(slot_field(none), -1);
  EXPECT_EQ(slot_field(p), 0);
  EXPECT_EQ(slot_field(q), 1);
  EXPECT_EQ(tile_placement_next.get(), 2u);
  const tile_placement a = place(tile_placement_table, 0), c = place(tile_placement_table, 1);
  EXPECT_EQ(a.page, 0x1F);
  EXPECT_EQ(a.u, 160);
  EXPECT_EQ(a.v, 44);
  EXPECT_EQ(c.page, (320 >> 6) | 1 << 7);
  EXPECT_EQ(c.u, 0);
  EXPECT_EQ(c.v, 4);
  // Past the placed entries: unplaced.
  const u32 late = picture(0, {{8, 8, 0, 0}});
  tile_graphics_relocate(late);
  EXPECT_EQ(slot_field(late), -1);
  tile_graphics_free();
  EXPECT_EQ(tile_placement_base.get(), 0u);
}

// Lists are resolved in place: one the member names inside its item's block table (which the
// loader lays at the start of block 0) would overwrite the table, so the member is refused.
TEST_F(LevelGraphics, AListInTheBlockTableIsRefused) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  const auto as_loaded = [this] {
    item();
    item_ = item_base_;
    wr32(item_, item_base_);
    wr32(item_ + 4, 0);
  };
  const char* line = "\\[data\\] a loaded item member 0 at .*: a list names the item's block table";
  EXPECT_EXIT(
      {
        as_loaded();
        const u32 root = list({list({pixel_block(4, 2)}), item_base_ + 2});
        tile_graphics_load(item_, ref(root));
        std::exit(0);
      },
      testing::ExitedWithCode(10), line);
  EXPECT_EXIT(
      {
        as_loaded();
        sprite_graphics_load(item_, ref(item_base_ + 2));
        std::exit(0);
      },
      testing::ExitedWithCode(10), line);
  // A table laid out apart from the data (as here elsewhere) leaves every list alone.
  item();
  const u32 root = list({list({pixel_block(4, 2)})});
  tile_graphics_load(item_, ref(root));
  EXPECT_EQ(released_items(), std::vector<u32>{item_});
}

// At the game's exit after a refusal: the refused item's blocks given back, and the pool's free
// count told (every block comes back only while the item's table stands).
u32 g_refused_item = 0;
void give_back_refused() {
  loader_release_blocks(g_refused_item);
  std::fprintf(stderr, "[test] %u of %u blocks free\n", pool_free_count.get(), levelgfx_test::kPoolBlocks);
}
constexpr u32 kGiveBackRefused = 0x0E310000;
RECOMP_CDECL(kGiveBackRefused, give_back_refused);

// A list ends with its 0 word inside its own block and the item: one that runs on, here from
// the end of block 1 into block 0 (its block table) lying right after it in memory, or past
// the member's last byte, is refused by name before a word past it is fixed, for both loaders;
// the table stands and every block comes back.
TEST_F(LevelGraphics, AListRunningOffItsBlockIsRefusedAndTheTableStands) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  using levelgfx_test::member_bytes;
  constexpr u32 kRoot = 16, kTable = 32, kBlock = 64;
  // {member bytes, the list's offset, whether its 0 word is inside}
  struct shape {
    u32 bytes, list;
    bool closed;
  };
  const shape shapes[] = {{2 * kBlockBytes, 2 * kBlockBytes - 8, false},
                          {kBlockBytes + 100, kBlockBytes + 92, false},
                          {2 * kBlockBytes, 2 * kBlockBytes - 8, true}};
  for (const shape& sh : shapes) {
    for (const bool tiles : {true, false}) {
      SCOPED_TRACE(testing::Message()
                   << sh.bytes << " bytes, list at " << sh.list << (tiles ? ", tiles" : ", objects"));
      member_bytes m(sh.bytes);
      m.put(kRoot, member_bytes::ref(sh.list)).put(kTable, member_bytes::ref(sh.list));
      m.put(kBlock, 4 | 2 << 16);
      m.put(sh.list, member_bytes::ref(kBlock)).put(sh.list + 4, sh.closed ? 0 : member_bytes::ref(kBlock));
      serve({std::vector<u8>(64, 0), m.data});
      reverse_pool();
      const u32 item = load(2);
      ASSERT_EQ(rd32(item + 4) + kBlockBytes, rd32(item));
      const auto run = [&] {
        if (tiles)
          tile_graphics_load(item, member_bytes::ref(kRoot));
        else
          sprite_graphics_load(item, member_bytes::ref(kTable));
      };
      if (sh.closed) {
        run();
        EXPECT_EQ(released_items(), std::vector<u32>{item});
        EXPECT_EQ(pool_free_count.get(), levelgfx_test::kPoolBlocks);
        continue;
      }
      const std::string line =
          "\\[data\\] the resident file member 2 at offset " + std::to_string(sh.list) +
          ": a record or list runs past the end of its block\n\\[test\\] 2 of 2 blocks free";
      EXPECT_EXIT(
          {
            g_refused_item = item;
            crt_atexit(kGiveBackRefused);
            run();
            std::exit(0);
          },
          testing::ExitedWithCode(10), line);
    }
  }
}

TEST_F(LevelGraphics, ObjectTablesStopAtTheirSecondZero) {
  item();
  const u32 g1 = pixel_block(4, 2, 10), g0 = pixel_block(0, 2), g2 = pixel_block(4, 1, 20);
  const u32 l1 = list({g1, g0}), l2 = list({g2});
  const u32 table = item_alloc(20);
  wr32(table, ref(l1));
  wr32(table + 4, 0);
  wr32(table + 8, ref(l2));
  wr32(table + 12, 0);
  wr32(table + 16, 0xDEADBEEE);  // after the second 0: never read
  sprite_graphics_load(item_, ref(table));
  EXPECT_EQ(sprite_fixed_slot_base.get(), sprite_fixed_slot_table);
  EXPECT_EQ(rd32(table + 8), l2);
  EXPECT_EQ(rd32(table + 16), 0xDEADBEEEu);
  EXPECT_EQ(released_items(), std::vector<u32>{item_});
  EXPECT_EQ(place(sprite_fixed_slot_table, 0).y, 0);
  EXPECT_EQ(place(sprite_fixed_slot_table, 1).y, 2);  // g0 took no entry
  EXPECT_EQ(vram_at(320, 2), 20);

  // {0, 0}: nothing placed, the base still set and the member still released.
  item();
  const u32 nothing = item_alloc(8);
  sprite_fixed_slot_base = 0;
  sprite_graphics_load(item_, ref(nothing));
  EXPECT_EQ(sprite_fixed_slot_base.get(), sprite_fixed_slot_table);
  EXPECT_EQ(released_items().size(), 2u);
  const u32 p = picture(0, {{8, 8, 0, 0}}, {}, false, kPictureFixed);
  sprite_graphics_relocate(p);
  EXPECT_EQ(slot_field(p), -1);  // no places
}

TEST_F(LevelGraphics, FixedPicturesTakeOneEntryPerRectangle) {
  item();
  const u32 l = list({pixel_block(4, 2), pixel_block(4, 2), pixel_block(4, 2)});
  const u32 table = item_alloc(12);
  wr32(table, ref(l));
  sprite_graphics_load(item_, ref(table));
  // Entries 0 and 1 at (700, 300): the picture's two rectangles at depths 0 and 1.
  for (u32 n : {0u, 1u}) {
    wr16(sprite_fixed_slot_table + 8 * n + 4, 700);
    wr16(sprite_fixed_slot_table + 8 * n + 6, 300);
  }
  const u32 cached = picture(0, {{8, 8, 0, 0}});
  const u32 two = picture(0, {{8, 8, 0, 0}, {8, 8, 8, 0}}, {}, false, kPictureFixed);
  const u32 deep = picture(1, {{8, 8, 0, 0}}, {}, false, kPictureFixed);
  const u32 late = picture(1, {{8, 8, 0, 0}}, {}, false, kPictureFixed);
  sprite_graphics_relocate(cached);
  sprite_graphics_relocate(two);
  sprite_graphics_relocate(two);
  EXPECT_EQ(slot_field(cached), -1);
  EXPECT_EQ(slot_field(two), 0);
  EXPECT_EQ(sprite_fixed_slot_next.get(), 2u);
  EXPECT_EQ(place(sprite_fixed_slot_table, 0).page, 0x1A);
  EXPECT_EQ(place(sprite_fixed_slot_table, 0).u, 240);
  EXPECT_EQ(place(sprite_fixed_slot_table, 0).v, 44);
  EXPECT_EQ(place(sprite_fixed_slot_table, 1).page, 0x1A);
  wr16(sprite_fixed_slot_table + 8 * 2 + 4, 700);
  wr16(sprite_fixed_slot_table + 8 * 2 + 6, 300);
  sprite_graphics_relocate(deep);
  EXPECT_EQ(slot_field(deep), 2);
  EXPECT_EQ(place(sprite_fixed_slot_table, 2).page, 0x9A);
  EXPECT_EQ(place(sprite_fixed_slot_table, 2).u, 120);
  sprite_graphics_relocate(late);  // three graphics, three rectangles placed
  EXPECT_EQ(slot_field(late), -1);
  sprite_graphics_free();
  EXPECT_EQ(sprite_fixed_slot_base.get(), 0u);
}

}  // namespace
