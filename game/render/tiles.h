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
// Address of the 16-byte record of a non-zero cell word; 0 when its group is not in the table.
u32 tile_cell_record_of(u32 groups, u32 cell);
// Address of the cell word under the point; 0 over an empty block.
u32 tile_cell_at(u32 map, i32 x, i32 y);

void tile_graphics_load(u32 item, u32 ref);
void tile_graphics_relocate(u32 picture);
void tile_graphics_free();
