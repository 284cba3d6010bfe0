// lz32: files that may be compressed in the SZDD format are read whole and expanded at open
// time; reads and seeks then work on the expanded bytes in host memory.
#pragma once

#include "runtime/types.h"

inline constexpr u32 kLzSlots = 64;
inline constexpr u32 kLzHandleBase = 1024;
inline constexpr i32 kLzErrorBadInHandle = -1;
inline constexpr i32 kLzErrorBadOutHandle = -2;
inline constexpr i32 kLzErrorRead = -3;
inline constexpr i32 kLzErrorBadValue = -7;

// SZDD header: signature (8 bytes), mode 'A', last name character, expanded size (u32 LE).
inline constexpr u32 kSzddHeaderSize = 14;

struct tov_lz_slot {
  u8* data;  // owned (malloc)
  u32 size;
  u32 position;
  u32 in_use;
};

extern tov_lz_slot g_lz[kLzSlots];

// Expands SZDD data: a new malloc'ed buffer (free() it) holding *produced bytes, or null when
// the data is not SZDD mode 'A' or the output cannot be allocated. A stream that ends early
// yields fewer bytes than the header announces.
u8* hle_szdd_expand(const u8* data, u32 length, u32* produced);

i32 z_LZOpenFileA(u32 name, u32 ofstruct, u32 style);
i32 z_LZRead(i32 handle, u32 buffer, i32 count);
i32 z_LZSeek(i32 handle, i32 offset, i32 origin);
u32 z_LZClose(i32 handle);
