// The gameplay check and the frame hash.
#include "frontend/gameplay.h"

#include <algorithm>

// pitch is in bytes and may exceed 2 x width; the padding is stepped over and does not affect the
// hash.
u64 tov_frame_hash(const u16* pixels, u32 width, u32 height, u32 pitch) {
  u64 h = kFrameHashBasis;
  const u8* row = reinterpret_cast<const u8*>(pixels);
  for (u32 y = 0; y < height; ++y, row += pitch) {
    for (u32 i = 0; i < 2 * width; ++i) {
      h ^= row[i];
      h *= 0x100000001B3ull;
    }
  }
  return h;
}

void tov_gameplay_record(tov_gameplay_record_state* r, u32 level, u64 hash, u32 player, i32 x, i32 y) {
  if (level != kGameplayLevel) {
    *r = {};
    return;
  }
  // A first frame has no predecessor to differ from, so changes is at most frames - 1.
  if (r->frames > 0 && hash != r->last_hash) ++r->changes;
  r->last_hash = hash;
  ++r->frames;
  if (player == 0) {
    r->player = 0;
  } else if (player == r->player) {
    r->x_min = std::min(r->x_min, x);
    r->x_max = std::max(r->x_max, x);
    r->y_min = std::min(r->y_min, y);
    r->y_max = std::max(r->y_max, y);
  } else {
    // A different actor restarts the ranges at its own position, but frames and changes carry on.
    r->player = player;
    r->x_min = r->x_max = x;
    r->y_min = r->y_max = y;
  }
}

int tov_gameplay_passed(const tov_gameplay_record_state* r, u32 level, u32 player) {
  // In 16.16, 16 px is 0x100000, so "> 0xFFFFF" means at least 16 px. The i64 differences cannot
  // overflow.
  return level == kGameplayLevel && player != 0 && player == r->player && r->frames >= 120 &&
         r->changes >= 60 && i64{r->x_max} - r->x_min > 0xFFFFF && i64{r->y_max} - r->y_min > 0x7FFFF;
}
