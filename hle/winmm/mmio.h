// Emulated mmio (reading only): a file is read whole into guest memory at open and walked by
// RIFF chunks; memory files ("MEM ") are served over the guest's own buffer.
#pragma once

#include "runtime/types.h"

inline constexpr u32 kMMIOERR_FILENOTFOUND = 257;

u32 m_mmioOpenA(u32 name, u32 info, u32 flags);
u32 m_mmioClose(u32 handle, u32 flags);
i32 m_mmioRead(u32 handle, u32 buffer, i32 count);
i32 m_mmioWrite(u32 handle, u32 buffer, i32 count);
i32 m_mmioSeek(u32 handle, i32 offset, i32 origin);
u32 m_mmioDescend(u32 handle, u32 ck, u32 parent, u32 flags);
u32 m_mmioAscend(u32 handle, u32 ck, u32 flags);
u32 m_mmioGetInfo(u32 handle, u32 info, u32 flags);
u32 m_mmioSetInfo(u32 handle, u32 info, u32 flags);
u32 m_mmioAdvance(u32 handle, u32 info, u32 flags);
u32 m_mmioSetBuffer(u32 handle, u32 buffer, u32 size, u32 flags);
u32 m_mmioStringToFOURCCA(u32 text, u32 flags);
