// The gameplay check of verified autoplay runs and the frame hash the harness compares frames
// with: a stay in the first graveyard level passes once the player moved at least 16 px
// across and 8 px up or down over at least 120 frames, 60 of them changed.
#pragma once

#include "runtime/types.h"

inline constexpr u32 kGameplayLevel = 3;  // the first graveyard level
inline constexpr u64 kFrameHashBasis = 0x14650FB0739D0383ull;

// 64-bit FNV-1a from the harness's basis over the first width x 2 bytes of each row.
u64 tov_frame_hash(const u16* pixels, u32 width, u32 height, u32 pitch);

// The record of one stay in the level; zero outside it.
struct tov_gameplay_record_state {
  u32 frames, changes;
  u64 last_hash;
  u32 player;                      // the player actor, 0 none
  i32 x_min, x_max, y_min, y_max;  // 16.16 pixels
};

void tov_gameplay_record(tov_gameplay_record_state* record, u32 level, u64 hash, u32 player, i32 x, i32 y);
int tov_gameplay_passed(const tov_gameplay_record_state* record, u32 level, u32 player);
