// Emulated kernel32 memory functions over the guest heap and the guest ranges.
#include "runtime/kernel32_memory.h"

#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "runtime/win32_errors.h"
#include "runtime/win32_records.h"

namespace {

// Guest memory requests are served from two sources. Heap, Local and Global calls share one heap
// and ignore any heap handle, translating between guest addresses and host pointers at the border.
// Virtual calls reserve page-rounded guest ranges and record them in g_region, where freeing and
// querying look up the range that contains an address; a reset empties that table. Page protection
// is not tracked, so queries report committed, read-write memory.
constexpr u32 kHeapZeroMemory = 0x08;
constexpr u32 kHeapReallocInPlaceOnly = 0x10;
constexpr u32 kZeroInit = 0x40;  // LMEM_ZEROINIT and GMEM_ZEROINIT
constexpr u32 kMemDecommit = 0x4000;
constexpr u32 kMemRelease = 0x8000;

constexpr u32 kPage = 0x1000;
constexpr u32 kGranule = 0x10000;
constexpr u32 kPageReadWrite = 4;
constexpr u32 kMemCommit = 0x1000;
constexpr u32 kMemPrivate = 0x20000;

// Null is translated by hand in both directions, so a failed allocation reaches the guest as 0 and
// a null block reaches the heap as nullptr.
void* host_of(u32 a) { return a ? guest_host(a) : nullptr; }
u32 guest_of(void* p) { return p ? guest_addr(p) : 0; }

u32 alloc_block(u32 bytes, int zero) { return guest_of(hle_heap_alloc(bytes, zero)); }

u32 realloc_block(u32 memory, u32 bytes, int zero) {
  return guest_of(hle_heap_realloc(host_of(memory), bytes, zero));
}

// Zero is the success answer of LocalFree and GlobalFree; k_HeapFree drops it and answers 1.
u32 free_block(u32 memory) {
  hle_heap_free(host_of(memory));
  return 0;
}

u32 block_size(u32 memory) { return memory ? hle_heap_size(guest_host(memory)) : 0; }

struct region {
  u32 base;
  u32 size;  // 0: free entry
};

constexpr u32 kRegions = 1024;

// Ranges made by VirtualAlloc; serialised by the machine.
region g_region[kRegions];

region* find_region(u32 address) {
  for (region& r : g_region) {
    // Comparing the distance from the base avoids forming base + size, which could wrap at the top
    // of the address space. For base 0x20000 and size 0x3000, 0x22FFF matches and 0x23000 does
    // not.
    if (r.size != 0 && address >= r.base && address - r.base < r.size) return &r;
  }
  return nullptr;
}

void record_region(u32 base, u32 size) {
  for (region& r : g_region) {
    if (r.size == 0) {
      r = {base, size};
      return;
    }
  }
  // A full table leaves the range unrecorded.
}

}  // namespace

namespace {
// Clears the records alone; no range is released here.
void virtual_reset() {
  for (region& r : g_region) r = {0, 0};
}
}  // namespace
TOV_ON_RESET(virtual_reset);

// --- Heap family ----------------------------------------------------------------------------

u32 k_HeapCreate(u32, u32, u32) { return 1; }
u32 k_HeapDestroy(u32) { return 1; }
u32 k_GetProcessHeap() { return 1; }

u32 k_HeapAlloc(u32, u32 flags, u32 bytes) {
  const u32 block = alloc_block(bytes, (flags & kHeapZeroMemory) != 0);
  if (!block) hle_set_last_error(kErrorNotEnoughMemory);
  return block;
}

u32 k_HeapFree(u32, u32, u32 memory) {
  free_block(memory);
  return 1;
}

u32 k_HeapReAlloc(u32, u32 flags, u32 memory, u32 bytes) {
  if (flags & kHeapReallocInPlaceOnly) {
    // A block never grows in place here; shrinking only lowers the recorded length.
    void* p = host_of(memory);
    // The block is checked before its recorded size is trusted. A 100-byte block can become 60
    // bytes at the same address, but a request for 101 fails and leaves it as it was.
    if (p && hle_heap_ok(p) && hle_heap_size(p) >= bytes) {
      hle_heap_resize(p, bytes);
      return memory;
    }
    hle_set_last_error(kErrorNotEnoughMemory);
    return 0;
  }
  return realloc_block(memory, bytes, (flags & kHeapZeroMemory) != 0);
}

u32 k_HeapSize(u32, u32, u32 memory) {
  void* p = host_of(memory);
  // HeapSize signals failure with 0xFFFFFFFF, unlike block_size, which answers 0 for a null block.
  return p && hle_heap_ok(p) ? hle_heap_size(p) : 0xFFFFFFFFu;
}

u32 k_HeapValidate(u32, u32, u32) { return 1; }

// --- Local and Global families ----------------------------------------------------------------

u32 k_LocalAlloc(u32 flags, u32 bytes) { return alloc_block(bytes, (flags & kZeroInit) != 0); }
u32 k_LocalReAlloc(u32 memory, u32 bytes, u32 flags) {
  return realloc_block(memory, bytes, (flags & kZeroInit) != 0);
}
u32 k_LocalFree(u32 memory) { return free_block(memory); }
u32 k_LocalLock(u32 memory) { return memory; }
u32 k_LocalUnlock(u32) { return 1; }
u32 k_LocalSize(u32 memory) { return block_size(memory); }

// The Global family is the Local family under other names.
u32 k_GlobalAlloc(u32 flags, u32 bytes) { return k_LocalAlloc(flags, bytes); }
u32 k_GlobalReAlloc(u32 memory, u32 bytes, u32 flags) { return k_LocalReAlloc(memory, bytes, flags); }
u32 k_GlobalFree(u32 memory) { return k_LocalFree(memory); }
u32 k_GlobalLock(u32 memory) { return k_LocalLock(memory); }
u32 k_GlobalUnlock(u32 memory) { return k_LocalUnlock(memory); }
u32 k_GlobalSize(u32 memory) { return k_LocalSize(memory); }
u32 k_GlobalHandle(u32 pointer) { return pointer; }
u32 k_GlobalFlags(u32) { return 0; }

// --- Virtual family ---------------------------------------------------------------------------

u32 k_VirtualAlloc(u32 address, u32 size, u32, u32) {
  // An address inside a recorded range is taken as memory already reserved, so the call returns
  // the start of its page: 0x21234 gives 0x21000.
  if (address != 0 && find_region(address)) return address & ~(kPage - 1);
  // Rounding in 64 bits keeps a huge size from wrapping to a small one. 0x1001 becomes 0x2000,
  // while 0xFFFFF001 becomes 0x100000000 and fails below as out of memory.
  const u64 rounded = (static_cast<u64>(size) + kPage - 1) & ~static_cast<u64>(kPage - 1);
  if (rounded == 0) {
    hle_set_last_error(kErrorInvalidParameter);
    return 0;
  }
  const u32 start = rounded > 0xFFFFFFFFull ? 0 : hle_vm_reserve(address, static_cast<u32>(rounded));
  if (start == 0) {
    hle_set_last_error(kErrorNotEnoughMemory);
    return 0;
  }
  record_region(start, static_cast<u32>(rounded));
  return start;
}

u32 k_VirtualFree(u32 address, u32 size, u32 type) {
  region* r = find_region(address);
  if (!r) {
    hle_set_last_error(kErrorInvalidParameter);
    return 0;
  }
  if (type & kMemRelease) {
    // The whole range goes, whichever address inside it was passed, and the cleared entry can be
    // used again.
    hle_vm_release(r->base);
    *r = {0, 0};
  } else if (type & kMemDecommit) {
    const u64 range_end = static_cast<u64>(r->base) + r->size;
    // Decommitting zeroes the pages and keeps the range recorded, so memory committed again reads
    // as zeros. Partial pages widen outwards: address 0x21800 with size 0x1000 clears 0x21000 up
    // to 0x23000. A size of 0 clears to the end of the range.
    const u32 lo = address & ~(kPage - 1);
    u64 hi =
        size == 0 ? range_end : (static_cast<u64>(address) + size + kPage - 1) & ~static_cast<u64>(kPage - 1);
    if (hi > range_end) hi = range_end;  // never past the recorded range
    hle_vm_zero(lo, static_cast<u32>(hi - lo));
  }
  return 1;
}

u32 k_VirtualProtect(u32, u32, u32, u32 old_protect) {
  // Reports the same protection as k_VirtualQuery, whatever was requested earlier.
  if (old_protect) wr32(old_protect, kPageReadWrite);
  return 1;
}

u32 k_VirtualQuery(u32 address, u32 record, u32 length) {
  if (record == 0 || length < sizeof(MEMORY_BASIC_INFORMATION)) return 0;
  const u32 page = address & ~(kPage - 1);
  const region* r = find_region(address);
  // The region size runs from the queried page to the end of the range: 0x3000 bytes at 0x20000,
  // queried at 0x21004, give 0x2000. An address without a record is described as a single page
  // whose allocation base is rounded down to 64 KB.
  const MEMORY_BASIC_INFORMATION info{
      page,           r ? r->base : address & ~(kGranule - 1),
      kPageReadWrite, r ? r->base + r->size - page : kPage,
      kMemCommit,     kPageReadWrite,
      kMemPrivate,
  };
  guest_write(record, info);
  return sizeof info;
}

// --- probes and status ----------------------------------------------------------------------

u32 k_IsBadReadPtr(u32 pointer, u32 size) { return pointer < 0x10000 && size != 0; }
// Judges the start address alone: anything below 64 KB is bad unless the size is 0.
u32 k_IsBadWritePtr(u32 pointer, u32 size) { return pointer < 0x10000 && size != 0; }
u32 k_IsBadCodePtr(u32 pointer) { return pointer < 0x10000; }

u32 k_GlobalMemoryStatus(u32 record) {
  if (record) {
    // Fixed figures in MEMORYSTATUS order: length, load in percent, then total and available bytes
    // of physical memory, page file and address space.
    const u32 fields[8] = {32, 50, 0x40000000, 0x20000000, 0x40000000, 0x20000000, 0x7FFE0000, 0x60000000};
    guest_copy_in(record, fields, sizeof fields);
  }
  return 0;
}

u32 k_FlushInstructionCache(u32, u32, u32) { return 1; }
