// Activation tracks: the placement keys of a level, sorted by x with a y order threaded
// through them, and a window that follows the camera and fires the keys that enter it.
#pragma once

#include <cstddef>

#include "runtime/guest_mem.h"
#include "runtime/types.h"

#pragma pack(push, 1)
struct activation_track {
  u32 keys;     // count x 16 bytes, ascending x
  u32 handler;  // (key, track)
  i32 count;
  i32 word12;  // given at creation, not read
  i32 word16;
  i32 left;    // x-order index at the window's left edge
  i32 right;   // ... right edge
  i32 top;     // y-order index at the top edge
  i32 bottom;  // ... bottom edge
  i32 last_x;  // position of the previous update
  i32 last_y;
  i32 width;  // window size, 16.16
  i32 height;
  i32 margin;        // added on all four sides
  i32 spawn_margin;  // cull margin of the spawned actors
};
// A placement key of the level data.
struct activation_key {
  u32 position;   // x pixels in the high half, y pixels in the low half
  u32 order;      // y order (high half), spawned, start key, type
  u32 placement;  // flips, list nibble, definition number
  u32 children;   // 8-byte entries up to a zero word 0
};
#pragma pack(pop)
static_assert(sizeof(activation_track) == 60);
static_assert(offsetof(activation_track, left) == 20);
static_assert(offsetof(activation_track, last_x) == 36);
static_assert(offsetof(activation_track, spawn_margin) == 56);
static_assert(sizeof(activation_key) == 16);

// activation_key.order bits.
inline constexpr u32 kKeySpawned = 0x8000;
inline constexpr u32 kKeyStart = 0x4000;
inline constexpr u32 kKeyTypeMask = 0x3FFF;
// activation_key.placement bits.
inline constexpr u32 kKeyFlips = 0xC0000000;
inline constexpr u32 kKeyDefinitionMask = 0xFFFF;
// A children entry whose word 0 has this bit names another key (track << 16 | index).
inline constexpr u32 kChildIsKey = 0x10000000;

inline constexpr guest_word<i32> level_track_count{0x4626FC};
inline constexpr guest_word<u32> level_tracks{0x4A2A78};  // array of track addresses
// 1 while the level-start spawn runs.
inline constexpr guest_word<u32> activation_spawning_start_keys{0x4A27D4};

// Key i of a track (no checks).
inline u32 activation_key_at(u32 track, u32 i) { return guest_rec<activation_track>(track)->keys + 16 * i; }

u32 activation_track_create(u32 keys, i32 count, u32 handler, i32 width, i32 height, i32 word12, i32 word16,
                            i32 margin, i32 spawn_margin);
void activation_track_init(u32 track, u32 handler, i32 width, i32 height, i32 word12, i32 word16, i32 margin,
                           i32 spawn_margin);
void activation_track_update(u32 track, i32 x, i32 y, u32 reset);
void activation_track_spawn_start_keys(u32 track);
// True when key is one of the keys of track and track one of the level's. An actor's spawn key
// and track are words a script may write: only a key of the level is re-armed through them.
bool activation_key_of_level(u32 key, u32 track);
