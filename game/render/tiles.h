// The level's scenery: the map of 256-pixel blocks of 32-pixel cells, the four side chains the
// tile layers are written into and spliced around the actors, the map probes, and the tile
// pictures' placements in the video memory reserved for the level.
#pragma once

#include <cstddef>

#include "game/collision/tile_map.h"  // tile_cell_record
#include "game/flow/frame.h"          // tile_group_table, which the frame step copies every frame
#include "graphics/game_words.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Level map header (fields read here); the block table follows at +44, rows of block addresses.
struct __attribute__((packed)) level_map {
  u32 unused0;
  i32 right, bottom;  // 16.16
  i32 width, height;  // in blocks
  u8 unused20[24];
};
static_assert(sizeof(level_map) == 44);
static_assert(offsetof(level_map, width) == 12);
static_assert(offsetof(level_map, height) == 16);
inline constexpr u32 kMapBlocks = sizeof(level_map);
// A block: an 8-byte header, then 8 rows of 8 u16 cells.
inline constexpr u32 kBlockCells = 8, kBlockRowBytes = 16;
inline constexpr i32 kBlockPixels = 256, kCellPixels = 32;

// Tile words: tile number, front layer, mirrors.
inline constexpr u32 kTileNumber = 0x0FFF, kTileFront = 0x2000, kTileMirrorX = 0x4000, kTileMirrorY = 0x8000;
inline constexpr u32 kTileEntries = 700;

struct __attribute__((packed)) tile_entry {
  u32 picture;  // 0 = nothing drawn
  u32 palette;  // palette_handle
  u32 flags;    // any bit of 0x8080: semi-transparent
};
static_assert(sizeof(tile_entry) == 12);

static_assert(offsetof(tile_cell_record, second) == 8);

// The four side chains: a head cell and a tail word each.
struct tile_side_chain {
  u32 head, tail;
};
inline constexpr tile_side_chain kFrontCurrent{tile_layer_heads + 0, tile_layer_tails + 4};
inline constexpr tile_side_chain kFrontInbetween{tile_layer_heads + 4, tile_layer_tails + 0};
inline constexpr tile_side_chain kBackInbetween{tile_layer_heads + 8, tile_layer_tails + 8};
inline constexpr tile_side_chain kBackCurrent{tile_layer_heads + 12, tile_layer_tails + 12};

// Where a tile picture's texels are: page word, u, v, then its rectangle in video memory.
struct __attribute__((packed)) tile_placement {
  u16 page;
  u8 u, v;
  i16 x, y;
};
static_assert(sizeof(tile_placement) == 8);
inline constexpr u32 tile_placement_table = 0x46A678;  // 700 entries, up to the side chains
static_assert(tile_placement_table + 8 * kTileEntries == tile_layer_heads);
inline constexpr guest_word<u32> tile_placement_base{0x460E08};  // the table, 0 while unloaded
inline constexpr guest_word<u32> tile_placement_next{0x46BC78};

// A placed rectangle's page word, u and v at video-memory (x, y) for a texel depth.
inline u16 placement_page_word(i32 x, i32 y, u32 depth) {
  return static_cast<u16>(((x >> 6) & 15) | ((y & 256) >> 4) | (depth << 7));
}
inline u8 placement_u(i32 x, u32 depth) {
  return static_cast<u8>(depth == 1 ? (x & 63) * 2 : depth == 2 ? x & 63 : (x & 63) * 4);
}

void tile_draw_layer(u32 map, u32 table, u32 x, u32 y);
void tile_draw_block(u32 block, u32 table, u32 x, u32 y);
void tile_chains_splice_back();
void tile_chains_splice_front();
// Address of the 16-byte cell record under the 16.16 point (map header, cell group table).
u32 tile_attribute_at(u32 map, u32 groups, i32 x, i32 y);

// tile_attribute_at's lookup for a run of probes of one map while guest memory keeps its shape
// (within one routine, or while guest_release_count stands): the header and the group table
// are checked once, and a block table or group table found readable whole needs no check per
// word. The block and record a probe reaches are checked by `ok` (guest_span_ok, or a cache of
// its answers).
// The group table's first record (an empty block's attribute): 0 when the table's first word
// or the record it names cannot be read, as for a table with no records.
inline u32 tile_first_record(u32 groups) {
  if (!guest_span_ok(groups, 4)) return 0;
  const u32 record = rd32(groups);
  return guest_span_ok(record, sizeof(tile_cell_record)) ? record : 0;
}

struct tile_lookup {
  u32 map = 0, groups = 0;
  i32 width = 0, height = 0;  // in blocks, as read when checked; 0 x 0 when the header is unreadable
  bool first_ok = false, header_ok = false, blocks_whole = false, groups_whole = false;
  u32 first = 0;  // tile_first_record: no block, no record

  // whole: try the block and group tables as wholes (worth it for several probes).
  static tile_lookup of(u32 map, u32 groups, bool whole) {
    tile_lookup t;
    t.map = map, t.groups = groups;
    t.first_ok = guest_span_ok(groups, 4);
    t.first = t.first_ok ? tile_first_record(groups) : 0;
    t.header_ok = guest_span_ok(map, kMapBlocks);
    if (!t.header_ok) return t;
    // Only the two words are read: a copy of the whole header costs more than the lookup.
    t.width = guest_read<i32>(map + offsetof(level_map, width));
    t.height = guest_read<i32>(map + offsetof(level_map, height));
    if (whole && t.width > 0 && t.height > 0) {
      t.blocks_whole =
          guest_items_ok(map + kMapBlocks, static_cast<u64>(t.width) * static_cast<u64>(t.height), 4);
      t.groups_whole = guest_span_ok(groups, 4 * (0x10000 >> 5));  // every group a u16 cell names
    }
    return t;
  }

  // For the same map and groups, with no guest memory released since the checks: whether they
  // all still hold (what was found readable stays so; what was not may have become so) and the
  // header gives the size they were made for.
  bool holds_for(u32 map_now, u32 groups_now) const {
    return map_now == map && groups_now == groups && first_ok && header_ok &&
           guest_read<i32>(map + offsetof(level_map, width)) == width &&
           guest_read<i32>(map + offsetof(level_map, height)) == height;
  }
  // The group table's first record as its word reads now.
  void read_first() { first = first_ok ? tile_first_record(groups) : 0; }

  template <class Check>
  [[gnu::always_inline]] u32 at(i32 x, i32 y, Check&& ok) const {
    const i32 column = x >> 24, row = y >> 24;
    if (column < 0 || row < 0 || column >= width || row >= height) return first;
    const u32 word =
        map + kMapBlocks + 4 * (static_cast<u32>(row) * static_cast<u32>(width) + static_cast<u32>(column));
    if (!blocks_whole && !ok(word, 4)) return first;
    const u32 block = rd32(word);
    if (block == 0) return first;
    const u32 cell_word =
        block + 8 + ((static_cast<u32>(x) >> 21) & 7) * 2 + ((static_cast<u32>(y) >> 21) & 7) * 16;
    if (!ok(cell_word, 2)) return first;
    const u32 cell = rd16(cell_word);
    if (cell == 0) return first;
    const u32 group = groups + 4 * (cell >> 5);
    if (!groups_whole && !ok(group, 4)) return first;
    const u32 record = rd32(group) + (cell & 31) * static_cast<u32>(sizeof(tile_cell_record));
    return ok(record, sizeof(tile_cell_record)) ? record : first;
  }
};
// Address of the 16-byte record of a non-zero cell word; 0 when its group is not in the table.
u32 tile_cell_record_of(u32 groups, u32 cell);
// Address of the cell word under the point; 0 over an empty block.
u32 tile_cell_at(u32 map, i32 x, i32 y);

void tile_graphics_load(u32 item, u32 ref);
void tile_graphics_relocate(u32 picture);
void tile_graphics_free();
