// The game's registry of its larger memory blocks: every block from mem_alloc is kept in a
// table of 32 so that mem_free_all can release whatever is left at the end of a run.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 alloc_table = 0x47EF80;
inline constexpr u32 kAllocSlots = 32;
inline constexpr guest_word<u32> alloc_count{0x47EF70};
inline constexpr u32 alloc_full_text = 0x455A34;
inline constexpr u32 alloc_unknown_text = 0x455A54;

// A zeroed block, registered; 0 when the table is full (the debug text says so).
u32 mem_alloc(u32 size);
void mem_free(u32 address);
void mem_free_all();
// The module's empty routine, which nothing calls.
inline void mem_nothing() {}
