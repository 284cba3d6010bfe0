// Emulated kernel32 memory functions: the Heap, Local, Global and Virtual families, the pointer
// probes and the memory status. There is one heap (handle 1); Local and Global handles are the
// blocks themselves.
#pragma once

#include "runtime/types.h"

u32 k_HeapCreate(u32 options, u32 initial, u32 maximum);
u32 k_HeapDestroy(u32 heap);
u32 k_GetProcessHeap();
u32 k_HeapAlloc(u32 heap, u32 flags, u32 bytes);
u32 k_HeapFree(u32 heap, u32 flags, u32 memory);
u32 k_HeapReAlloc(u32 heap, u32 flags, u32 memory, u32 bytes);
u32 k_HeapSize(u32 heap, u32 flags, u32 memory);
u32 k_HeapValidate(u32 heap, u32 flags, u32 memory);

u32 k_LocalAlloc(u32 flags, u32 bytes);
u32 k_LocalReAlloc(u32 memory, u32 bytes, u32 flags);
u32 k_LocalFree(u32 memory);
u32 k_LocalLock(u32 memory);
u32 k_LocalUnlock(u32 memory);
u32 k_LocalSize(u32 memory);

u32 k_GlobalAlloc(u32 flags, u32 bytes);
u32 k_GlobalReAlloc(u32 memory, u32 bytes, u32 flags);
u32 k_GlobalFree(u32 memory);
u32 k_GlobalLock(u32 memory);
u32 k_GlobalUnlock(u32 memory);
u32 k_GlobalSize(u32 memory);
u32 k_GlobalHandle(u32 pointer);
u32 k_GlobalFlags(u32 memory);

u32 k_VirtualAlloc(u32 address, u32 size, u32 type, u32 protect);
u32 k_VirtualFree(u32 address, u32 size, u32 type);
u32 k_VirtualProtect(u32 address, u32 size, u32 new_protect, u32 old_protect);
u32 k_VirtualQuery(u32 address, u32 record, u32 length);

u32 k_IsBadReadPtr(u32 pointer, u32 size);
u32 k_IsBadWritePtr(u32 pointer, u32 size);
u32 k_IsBadCodePtr(u32 pointer);
u32 k_GlobalMemoryStatus(u32 record);
u32 k_FlushInstructionCache(u32 process, u32 address, u32 size);
