/*
 * Steps over or into RIFF chunks in a byte buffer, with the caller's position as the only state
 * carried between calls. Descending stops at a chunk's data, and ascending uses the record filled
 * in there to move past it.
 */
#include "hle/winmm/riff.h"

#include <cstring>

namespace {
// Copies the bytes because a chunk header may be unaligned.
u32 ld32(const u8* p) {
  u32 v;
  std::memcpy(&v, p, 4);
  return v;
}
}  // namespace

u32 tov_riff_descend(const u8* data, u32 size, u32* position, MMCKINFO* ck, const MMCKINFO* parent,
                     u32 flags) {
  u64 end = size;
  if (parent) {
    const u64 parent_end = static_cast<u64>(parent->dwDataOffset) + parent->cksize;
    // A parent that claims more than the buffer holds is cut to the buffer's end.
    if (parent_end < end) end = parent_end;
  }
  u64 at = *position;
  if (at + 8 > end) return kMMIOERR_CHUNKNOTFOUND;
  const u32 search = flags & (kMmioFindChunk | kMmioFindRiff | kMmioFindList);
  for (;;) {
    if (at + 8 > end) return kMMIOERR_CHUNKNOTFOUND;
    const u32 id = ld32(data + at);
    const u32 length = ld32(data + at + 4);
    const bool form = id == kFourccRiff || id == kFourccList;
    const u32 type = form && at + 12 <= end ? ld32(data + at + 8) : 0;
    bool match = search == 0;
    if (search & kMmioFindChunk) match = id == ck->ckid;
    if (search & kMmioFindRiff) match = id == kFourccRiff && type == ck->fccType;
    if (search & kMmioFindList) match = id == kFourccList && type == ck->fccType;
    const u64 data_start = at + 8;
    const u64 data_end = data_start + length;
    if (match) {
      // The chunk must lie inside what holds it, its form type included.
      if (data_end > end || (form && (length < 4 || data_start + 4 > end))) return kMMIOERR_CHUNKNOTFOUND;
      ck->ckid = id;
      ck->cksize = length;
      ck->fccType = form ? type : 0;
      ck->dwDataOffset = static_cast<u32>(data_start);
      ck->dwFlags = 0;
      *position = static_cast<u32>(form ? data_start + 4 : data_start);
      return 0;
    }
    // Chunks start on even offsets: data at 20 with length 5 ends at 25, so the next header is at
    // 26. A failed search leaves *position at the last header reached.
    const u64 next = data_end + (length & 1);
    if (next + 8 > end) return kMMIOERR_CHUNKNOTFOUND;
    at = next;
    *position = static_cast<u32>(at);
  }
}

bool tov_riff_ascend(u32 size, const MMCKINFO& ck, u32* position) {
  const u64 end = static_cast<u64>(ck.dwDataOffset) + ck.cksize + (ck.cksize & 1);
  // On failure *position is unchanged.
  if (end > 0xFFFFFFFFull) return false;
  *position = static_cast<u32>(end < size ? end : size);
  return true;
}
