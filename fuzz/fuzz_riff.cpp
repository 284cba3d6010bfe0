// The RIFF walker on arbitrary bytes: every chunk it enters lies inside what holds it, every
// ascent moves forward, and it never reads outside the data (the sanitizers judge).
#include <cstdlib>
#include <vector>

#include "hle/winmm/riff.h"

namespace {
// Walks every chunk below `parent` (null: the whole data), depth first, to a bounded depth.
void walk(const u8* data, u32 size, const MMCKINFO* parent, int depth, u32* budget) {
  u32 position =
      parent ? parent->dwDataOffset + ((parent->ckid == kFourccRiff || parent->ckid == kFourccList) ? 4 : 0)
             : 0;
  while ((*budget)-- > 0) {
    MMCKINFO ck{};
    const u32 at = position;
    if (tov_riff_descend(data, size, &position, &ck, parent, 0) != 0) return;
    const u64 end = static_cast<u64>(ck.dwDataOffset) + ck.cksize;
    if (ck.dwDataOffset != at + 8 || end > size) std::abort();
    if (parent && end > static_cast<u64>(parent->dwDataOffset) + parent->cksize) std::abort();
    if ((ck.ckid == kFourccRiff || ck.ckid == kFourccList) && depth < 16)
      walk(data, size, &ck, depth + 1, budget);
    if (!tov_riff_ascend(size, ck, &position) || position <= at) std::abort();
  }
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  u32 budget = 10000;
  walk(data, static_cast<u32>(size), nullptr, 0, &budget);
  // The searches: a chunk id from the input's first bytes, looked for at every level.
  if (size >= 4) {
    MMCKINFO ck{};
    ck.ckid = static_cast<u32>(data[0]) | static_cast<u32>(data[1]) << 8 | static_cast<u32>(data[2]) << 16 |
              static_cast<u32>(data[3]) << 24;
    ck.fccType = ck.ckid;
    for (const u32 flags : {kMmioFindChunk, kMmioFindRiff, kMmioFindList}) {
      u32 position = 0;
      MMCKINFO found = ck;
      if (tov_riff_descend(data, static_cast<u32>(size), &position, &found, nullptr, flags) == 0 &&
          static_cast<u64>(found.dwDataOffset) + found.cksize > size)
        std::abort();
    }
  }
  return 0;
}
