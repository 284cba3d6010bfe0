/*
 * Hands out zeroed GlobalAlloc blocks and records each address in a 32-word guest table, where 0
 * marks a free slot. alloc_count has to equal the number of occupied slots: mem_alloc tests it
 * before it looks for a slot, and both release routines bring it down as they clear slots.
 */
#include "game/platform/memory.h"

#include <cstdio>

#include "game/platform/error_box.h"
#include "game/platform/ui_strings.h"
#include "runtime/recomp.h"

namespace {
constexpr u32 kGmemFixedZeroed = 0x40;
u32 slot(u32 i) { return alloc_table + 4 * i; }
}  // namespace

u32 mem_alloc(u32 size) {
  u32 block = 0;
  for (u32 attempt = 0; (block = win32_call<"GlobalAlloc">(kGmemFixedZeroed, size)) == 0; ++attempt) {
    char what[64];
    std::snprintf(what, sizeof what, "allocating %u bytes", size);
    app_error_box_retry(attempt, what, ui_out_of_memory);
  }
  if (alloc_count >= kAllocSlots) {
    win32_call<"OutputDebugStringA">(alloc_full_text);
    // The block can be neither registered nor returned: give it back rather than lose it.
    win32_call<"GlobalFree">(block);
    return 0;
  }
  for (u32 i = 0; i < kAllocSlots; ++i) {
    if (rd32(slot(i)) == 0) {
      wr32(slot(i), block);
      break;
    }
  }
  alloc_count = alloc_count + 1;
  return block;
}

void mem_free(u32 address) {
  for (u32 i = 0; i < kAllocSlots; ++i) {
    // Address 0 is ruled out because it would match an empty slot; like an unregistered address,
    // it only produces the debug text.
    if (address != 0 && rd32(slot(i)) == address) {
      wr32(slot(i), 0);
      alloc_count = alloc_count - 1;
      win32_call<"GlobalFree">(address);
      return;
    }
  }
  win32_call<"OutputDebugStringA">(alloc_unknown_text);
}

void mem_free_all() {
  for (u32 i = 0; i < kAllocSlots; ++i) {
    const u32 block = rd32(slot(i));
    if (block == 0) continue;
    win32_call<"GlobalFree">(block);
    wr32(slot(i), 0);
  }
  alloc_count = 0;
}
