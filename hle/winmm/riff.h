// Walking RIFF chunks over bytes in memory: the descend and ascend steps of mmio, with every
// position and size computed in 64 bits so that no chunk size can wrap the position.
#pragma once

#include "runtime/types.h"
#include "runtime/win32_records.h"

inline constexpr u32 kFourccRiff = 0x46464952;  // "RIFF"
inline constexpr u32 kFourccList = 0x5453494C;  // "LIST"
inline constexpr u32 kMMIOERR_CHUNKNOTFOUND = 265;
inline constexpr u32 kMmioFindChunk = 0x10;
inline constexpr u32 kMmioFindRiff = 0x20;
inline constexpr u32 kMmioFindList = 0x40;

// Descends into the chunk at *position (or the first matching one after it, with a search
// flag) within the parent's data (the whole of `data` without a parent). 0 with the chunk in
// *ck and *position at its data; MMIOERR_CHUNKNOTFOUND when none lies wholly inside.
u32 tov_riff_descend(const u8* data, u32 size, u32* position, MMCKINFO* ck, const MMCKINFO* parent,
                     u32 flags);
// The position after a chunk and its pad byte (at most size); false when the chunk's end
// lies beyond 4 GB.
bool tov_riff_ascend(u32 size, const MMCKINFO& ck, u32* position);
