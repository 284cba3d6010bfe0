// Level files and the tile map: the members of a level bundle, the level map member's fix-ups
// (packed references made addresses, every bound checked) and the per-frame tile animation.
#pragma once

#include "graphics/game_words.h"  // object_definitions
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Bundle members of a level.
enum : u32 { kMemberSound = 1, kMemberTiles = 2, kMemberSprites = 3, kMemberMap = 4 };
// Members 1-3 this small are skipped.
inline constexpr u32 kSmallMember = 2047;

#pragma pack(push, 1)
// The level record: one per loaded level.
struct level_data {
  u32 source;         // the bundle the members come from
  u32 map;            // 0 while loading, then the item's data, then the map header
  u32 map_blocks;     // the map item's block table
  u32 attribute_set;  // the tile attribute set
  u32 tile_set;       // not written here; published for the tile drawing
  u32 tile_pages;     // list of tile pages
  u32 reserved;
  u32 tile_timers;  // tile timer records
  u32 anim_tiles;   // the animated-tile table
};
struct level_map_header {
  u32 words[1];
  u32 width;   // 16.16 px
  u32 height;  // 16.16 px
  u32 width_blocks;
  u32 height_blocks;
  u32 word20;
  u32 tile_descriptor;  // {tile page list, tile timer list}
  u32 attribute_set;    // {one word, then a list}
  u32 object_groups;    // list of groups; each a list of {sprite set, placement list}
  u32 tracks;           // list of activation tracks {key count, keys of 16 bytes}
  u32 anim_sets;        // list of animated-tile sets
};
struct tile_timer {
  u32 frames;  // 16-byte frames, ended by one whose first half is 0xFFFF
  u32 tile;    // page tile >> 5, entry tile & 31
  u32 frame;
  i32 phase;  // 16.16 frames
  i32 rate;
};
struct anim_tile_entry {
  u32 graphics;
  u32 second;
  u32 value;
};
struct tile_animator {
  u32 frames;  // 12-byte frames {graphics, second, value}, ended by a first word of 0
  u32 target;  // animated-tile entry
  u32 frame;
  i32 phase;
  i32 rate;
};
#pragma pack(pop)
static_assert(sizeof(level_data) == 36 && offsetof(level_data, tile_pages) == 20 &&
              offsetof(level_data, tile_timers) == 28 && offsetof(level_data, anim_tiles) == 32);
static_assert(sizeof(level_map_header) == 44 && offsetof(level_map_header, width_blocks) == 12);
static_assert(sizeof(tile_timer) == 20 && sizeof(anim_tile_entry) == 12 && sizeof(tile_animator) == 20);

inline constexpr u32 kMapBlockPixels = 256;
inline constexpr u32 kMapBlockBytes = 8 + 8 * 8 * 2;  // header, then 8 x 8 cells
inline constexpr u32 kTilePageBytes = 32 * 16;
inline constexpr u32 kTileFrameBytes = 16;
inline constexpr u32 kAnimTiles = 700;
inline constexpr u32 kAnimTileSets = 64;
inline constexpr u32 kPhaseStep = 0x10000;

inline constexpr u32 anim_tile_table = 0x4A02F0;  // 700 entries
inline constexpr guest_array<u32, kAnimTileSets> anim_tile_slots{0x463740};

void level_queue_chunks(u32 source, u32 record, u32 member);
u32 level_open_chunk(u32 source, u32 member, u32 table_word, u32 completion_word);
void level_setup_map(u32 record);
void level_free_map(u32 record);
void level_step_tile_timers(u32 record);
void level_step_anim_tiles();
