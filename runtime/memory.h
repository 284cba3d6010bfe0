// Guest address space (ranges) and the guest heap with its per-thread scratch arena.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The host reservation: the 4 GB of guest memory, then a guard of as much again that is never
// committed, so an access running past the top of guest memory (a guest address plus any 32-bit
// offset) faults inside the reservation and the crash report can name it.
inline constexpr u64 kGuestReservationBytes = 0x200000000ull;

// Address ranges.
u32 hle_vm_reserve(u32 address, u32 size);
void hle_vm_release(u32 start);
void hle_vm_zero(u32 address, u32 length);

// Heap. Pointers are host pointers to payloads inside guest memory.
void* hle_heap_alloc(u32 length, int zero);
void* hle_alloc(int length);
void hle_heap_free(void* p);
void hle_free(void* p);
void* hle_heap_realloc(void* p, u32 length, int zero);
int hle_heap_ok(const void* p);
u32 hle_heap_size(const void* p);
void hle_heap_resize(void* p, u32 length);
void* tov_host_guest_alloc(int length, u32* guest_address);
void tov_host_guest_free(void* p);

// Guest-address conveniences over the heap (0 on failure / for null).
inline u32 hle_alloc_guest(u32 length) {
  void* p = hle_heap_alloc(length, 1);
  return p ? guest_addr(p) : 0;
}
inline void hle_free_guest(u32 a) {
  if (a) hle_free(guest_host(a));
}

// Scratch arena of the calling thread.
u32 hle_scratch(u32 size);
u32 hle_scratch_copy(const void* src, u32 length);
u32 hle_scratch_mark();
u32 hle_scratch_release(u32 mark);
