// Guest address space (the 4 GB reservation and its table of ranges), the guest heap and the
// per-thread scratch arena.
#include "runtime/memory.h"

#include <atomic>
#include <bit>
#include <cstdio>
#include <cstring>

#include "platform/runtime.h"
#include "platform/virtual_memory.h"
#include "runtime/guest_string.h"
#include "runtime/hle.h"
#include "runtime/machine.h"
#include "runtime/reset.h"

u8* g_mem_base = nullptr;
u32 g_host_page = 0;
tov_mutex_cell g_mem_lock = nullptr;
// Never the count of a fresh reservation: nothing is known before the first lookup.
thread_local constinit guest_known_ranges g_known_spans = {{0, 0}, {0, 0}, ~0u};

thread_local u32 g_scr_top = 0;
thread_local u32 g_scr_lo = 0;
// Changed under g_mem_lock, before the pages go, so no reader trusts a range being released.
std::atomic<u32> g_vm_releases{0};

namespace {

struct tov_vm_range {
  u64 start;  // inclusive
  u64 end;    // exclusive
};

constexpr u32 kMaxRanges = 8192;
constexpr u64 kGuestSpan = 0x100000000ull;
constexpr u64 kGranule = 0x10000;
constexpr u64 kFirstFitLo = 0x10000000;
constexpr u64 kFirstFitHi = 0x7F000000;

tov_vm_range g_rng[kMaxRanges];
u32 g_nrng = 0;

constexpr u32 kHeapMagic = 0x48454150;
constexpr u32 kHeaderSize = 16;
constexpr u32 kClassCount = 39;
constexpr u32 kOwnRegion = 255;
constexpr u32 kLargestClass = 32768;
constexpr u32 kRegionSize = 0x100000;
constexpr u32 kMaxLength = 0xFFFEFFEF;
constexpr u32 kScratchSize = 0x40000;

u32 g_free[64];
u32 g_carve = 0;
u32 g_carve_end = 0;
u32 g_mem_once = 0;

constexpr u64 round_up(u64 v, u64 g) { return (v + g - 1) & ~(g - 1); }

void mem_init_once() {
  g_host_page = tov_vm_page_size();
  void* base = tov_vm_reserve(nullptr, kGuestReservationBytes, 0, 0);
  if (!base) hle_fatal("cannot reserve guest address space");
  g_mem_base = static_cast<u8*>(base);
}

// Places [start, end) and commits it; 0 when refused. Caller holds g_mem_lock.
u32 vm_reserve_locked(u32 address, u32 size) {
  if (size == 0) return 0;
  u64 start, end;
  if (address != 0) {
    start = address & ~(kGranule - 1);
    end = round_up(static_cast<u64>(address) + size, kGranule);
    if (start < kGuestFirstRange || end > kGuestSpan) return 0;
    for (u32 i = 0; i < g_nrng; ++i)
      if (start < g_rng[i].end && g_rng[i].start < end) return 0;
  } else {
    const u64 len = round_up(size, kGranule);
    if (len >= kGuestSpan) return 0;
    u64 cand = kFirstFitLo;
    bool found = false;
    for (u32 i = 0; i < g_nrng && cand + len <= kFirstFitHi; ++i) {
      const tov_vm_range& r = g_rng[i];
      if (cand < r.start && r.start - cand >= len) {
        found = true;
        break;
      }
      if (r.end > cand) cand = r.end;
    }
    if (!found && cand + len > kFirstFitHi) return 0;
    start = cand;
    end = cand + len;
  }
  if (g_nrng >= kMaxRanges) return 0;
  if (tov_vm_replace(g_mem_base + start, end - start, 1) != 0) return 0;
  u32 pos = g_nrng;
  while (pos > 0 && g_rng[pos - 1].start > start) {
    g_rng[pos] = g_rng[pos - 1];
    --pos;
  }
  g_rng[pos] = {start, end};
  ++g_nrng;
  return static_cast<u32>(start);
}

void vm_release_locked(u32 start) {
  for (u32 i = 0; i < g_nrng; ++i) {
    if (g_rng[i].start != start) continue;
    g_vm_releases.fetch_add(1, std::memory_order_acq_rel);
    if (tov_vm_replace(g_mem_base + g_rng[i].start, g_rng[i].end - g_rng[i].start, 0) != 0)
      hle_fatal("cannot release guest reservation");
    for (u32 j = i + 1; j < g_nrng; ++j) g_rng[j - 1] = g_rng[j];
    --g_nrng;
    return;
  }
}

// The range holding [a, a + n), or null. Caller holds g_mem_lock.
const tov_vm_range* range_holding(u64 a, u64 n) {
  u32 lo = 0, hi = g_nrng;
  while (lo < hi) {
    const u32 mid = (lo + hi) / 2;
    if (g_rng[mid].start <= a)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == 0) return nullptr;
  const tov_vm_range& r = g_rng[lo - 1];
  return a + n <= r.end ? &r : nullptr;
}

constexpr u32 class_size(u32 n) {
  if (n < 7) return 32 + 16 * n;
  const u32 b = 128u << ((n - 7) / 4);
  return b + ((n - 7) % 4 + 1) * b / 4;
}

// Smallest class holding total bytes (header included), total in [16, 32768].
u32 class_for(u32 total) {
  if (total <= 32) return 0;
  if (total <= 128) return (total - 32 + 15) / 16;
  const u32 k = static_cast<u32>(std::bit_width(total - 1)) - 8;  // 128 << k < total <= 256 << k
  const u32 b = 128u << k;
  const u32 step = b / 4;
  return 7 + 4 * k + (total - b + step - 1) / step - 1;
}

enum class where { ours, foreign, outside };

// Where the header of payload p lies; *h gets its guest address. Caller holds g_mem_lock.
// Checking the range table first keeps a stray pointer from faulting on an uncommitted page.
where locate_header(const void* p, u32* h) {
  const intptr_t d = static_cast<const u8*>(p) - g_mem_base;
  if (!g_mem_base || d < 0 || static_cast<u64>(d) >= kGuestSpan) return where::outside;
  if (d < static_cast<intptr_t>(kHeaderSize)) return where::foreign;
  const u32 a = static_cast<u32>(d) - kHeaderSize;
  if (!range_holding(a, kHeaderSize)) return where::foreign;
  const u32 cls = rd32(a + 8);
  if (rd32(a + 4) != kHeapMagic || (cls >= kClassCount && cls != kOwnRegion)) return where::foreign;
  *h = a;
  return where::ours;
}

// Header of one of our blocks, or 0.
u32 header_of(const void* p) {
  if (!p) return 0;
  tov_mutex_guard g(&g_mem_lock);
  u32 h = 0;
  return locate_header(p, &h) == where::ours ? h : 0;
}

u32 capacity_of(u32 h) {
  const u32 cls = rd32(h + 8);
  if (cls != kOwnRegion) return class_size(cls) - kHeaderSize;
  return static_cast<u32>(round_up(static_cast<u64>(rd32(h)) + kHeaderSize, kGranule) - kHeaderSize);
}

}  // namespace

void hle_mem_init() {
  // Every allocation passes here: skip the once's compare-and-swap when the work is done.
  if (std::atomic_ref<u32>(g_mem_once).load(std::memory_order_acquire) == 2) return;
  tov_call_once(&g_mem_once, mem_init_once);
}

[[noreturn]] void hle_va_bad(const void* host) {
  hle_fatal("host pointer %p handed to the guest (not in guest memory at %p)", host,
            static_cast<void*>(g_mem_base));
}

void guest_array_refused(u32 addr, u32 index, u32 entries, bool write) {
  std::fprintf(stderr, "[guest] the table at 0x%08X has %u entries: index %u %s\n", addr, entries, index,
               write ? "not written" : "read as 0");
}

bool guest_span_lookup(u32 addr, u32 len) {
  if (len == 0) return true;
  const u64 end = static_cast<u64>(addr) + len;
  if (end > kGuestSpan || !g_mem_base) return false;
  tov_mutex_guard g(&g_mem_lock);
  // Ranges are sorted and disjoint; a span may run across ranges that touch.
  u64 a = addr;
  while (const tov_vm_range* r = range_holding(a, 1)) {
    if (end <= r->end) {
      // Hot readers check spans inside the same few ranges again and again.
      if (a == addr) {
        guest_known_ranges& k = g_known_spans;
        const u32 now = g_vm_releases.load(std::memory_order_relaxed);
        if (k.releases == now) {
          k.start[1] = k.start[0], k.end[1] = k.end[0];
        } else {
          k.start[1] = k.end[1] = 0;
        }
        k.start[0] = r->start, k.end[0] = r->end, k.releases = now;
      }
      return true;
    }
    a = r->end;
  }
  return false;
}

u32 hle_vm_reserve(u32 address, u32 size) {
  if (size == 0) return 0;
  hle_mem_init();
  tov_mutex_guard g(&g_mem_lock);
  return vm_reserve_locked(address, size);
}

void hle_vm_release(u32 start) {
  hle_mem_init();
  tov_mutex_guard g(&g_mem_lock);
  vm_release_locked(start);
}

void hle_vm_zero(u32 address, u32 length) {
  if (length == 0) return;
  const u64 page = g_host_page;
  const u64 a = address;
  const u64 e = a + length;
  const u64 lo = round_up(a, page);
  const u64 hi = e & ~(page - 1);
  if (lo >= hi) {
    std::memset(g_mem_base + a, 0, length);
    return;
  }
  std::memset(g_mem_base + a, 0, lo - a);
  if (tov_vm_replace(g_mem_base + lo, hi - lo, 1) != 0) hle_fatal("cannot decommit guest pages");
  std::memset(g_mem_base + hi, 0, e - hi);
}

void* hle_heap_alloc(u32 length, int zero) {
  hle_mem_init();
  if (length > kMaxLength) return nullptr;
  const u32 total = length + kHeaderSize;
  u32 h = 0, cls = kOwnRegion;
  if (total <= kLargestClass) {
    cls = class_for(total);
    const u32 size = class_size(cls);
    tov_mutex_guard g(&g_mem_lock);
    if (g_free[cls]) {
      h = g_free[cls];
      g_free[cls] = rd32(h + kHeaderSize);
    } else {
      if (g_carve == 0 || static_cast<u64>(g_carve) + size > g_carve_end) {
        const u32 region = vm_reserve_locked(0, kRegionSize);
        if (!region) return nullptr;
        g_carve = region;
        g_carve_end = region + kRegionSize;
      }
      h = g_carve;
      g_carve += size;
    }
  } else {
    tov_mutex_guard g(&g_mem_lock);
    h = vm_reserve_locked(0, total);
    if (!h) return nullptr;
  }
  wr32(h, length);
  wr32(h + 4, kHeapMagic);
  wr32(h + 8, cls);
  wr32(h + 12, 0);
  // A region of its own was mapped just now and is zero already: clearing it would commit
  // every page of a large block (a render target, video memory) whether or not it is used.
  if (zero && cls != kOwnRegion) std::memset(g_mem_base + h + kHeaderSize, 0, length);
  return g_mem_base + h + kHeaderSize;
}

void* hle_alloc(int length) { return hle_heap_alloc(static_cast<u32>(length), 1); }

void hle_heap_free(void* p) {
  if (!p) return;
  hle_mem_init();
  where w;
  {
    tov_mutex_guard g(&g_mem_lock);
    u32 h = 0;
    w = locate_header(p, &h);
    if (w == where::ours) {
      // Clearing the magic under the lock makes a racing second free see a foreign block.
      wr32(h + 4, 0);
      const u32 cls = rd32(h + 8);
      if (cls == kOwnRegion) {
        vm_release_locked(h);
      } else {
        wr32(h + kHeaderSize, g_free[cls]);
        g_free[cls] = h;
      }
    }
  }
  if (w == where::outside) {
    // A host block outside guest memory is foreign unless it carries the magic.
    u32 magic;
    std::memcpy(&magic, static_cast<const u8*>(p) - kHeaderSize + 4, sizeof magic);
    if (magic == kHeapMagic) hle_va_bad(p);
    w = where::foreign;
  }
  if (w == where::foreign)
    std::fprintf(stderr, "[win32hle] free of a block this heap did not hand out: %p\n", p);
}

void hle_free(void* p) { hle_heap_free(p); }

void* hle_heap_realloc(void* p, u32 length, int zero) {
  if (!p) return hle_heap_alloc(length, zero);
  const u32 h = header_of(p);
  if (!h) return nullptr;
  const u32 old = rd32(h);
  if (capacity_of(h) >= length) {
    if (zero && length > old) std::memset(g_mem_base + h + kHeaderSize + old, 0, length - old);
    wr32(h, length);
    return p;
  }
  void* q = hle_heap_alloc(length, zero);
  if (!q) return nullptr;
  std::memcpy(q, p, old < length ? old : length);
  hle_heap_free(p);
  return q;
}

int hle_heap_ok(const void* p) { return header_of(p) != 0; }

u32 hle_heap_size(const void* p) {
  const u32 h = header_of(p);
  return h ? rd32(h) : 0;
}

void hle_heap_resize(void* p, u32 length) {
  const u32 h = header_of(p);
  if (h && length <= rd32(h)) wr32(h, length);
}

void* tov_host_guest_alloc(int length, u32* guest_address) {
  void* p = hle_alloc(length);
  if (guest_address) *guest_address = p ? guest_addr(p) : 0;
  return p;
}

void tov_host_guest_free(void* p) { hle_free(p); }

u32 hle_scratch(u32 size) {
  if (!g_scr_lo) {
    void* arena = hle_heap_alloc(kScratchSize, 1);
    if (!arena) hle_fatal("no guest memory for scratch");
    g_scr_lo = g_scr_top = guest_addr(arena);
  }
  const u32 start = static_cast<u32>(round_up(g_scr_top, 16));
  const u64 end = static_cast<u64>(start) + size;
  if (end > static_cast<u64>(g_scr_lo) + kScratchSize) hle_fatal("guest scratch exhausted (%u bytes)", size);
  g_scr_top = static_cast<u32>(end);
  std::memset(g_mem_base + start, 0, size);
  return start;
}

u32 hle_scratch_copy(const void* src, u32 length) {
  const u32 a = hle_scratch(length);
  if (length) std::memcpy(g_mem_base + a, src, length);
  return a;
}

u32 hle_scratch_mark() { return g_scr_top; }

u32 hle_scratch_release(u32 mark) {
  if (!g_scr_lo) return 0;
  const u32 top = mark ? mark : g_scr_lo;
  // A mark from another thread or a stale one would let the next request run outside the arena.
  if (top < g_scr_lo || top > g_scr_lo + kScratchSize)
    hle_fatal("scratch mark 0x%08X is not inside this thread's arena", top);
  g_scr_top = top;
  return top;
}

namespace {
void mem_reset() {
  hle_mem_init();
  {
    tov_mutex_guard g(&g_mem_lock);
    while (g_nrng > 0) vm_release_locked(static_cast<u32>(g_rng[g_nrng - 1].start));
    std::memset(g_free, 0, sizeof g_free);
    g_carve = g_carve_end = 0;
  }
  g_scr_top = g_scr_lo = 0;
  // The calling thread's guest stack and thread block are gone with the ranges.
  if (g_ms.depth == 0) g_ms = tov_machine_thread{};
}
}  // namespace
TOV_ON_RESET_LAST(mem_reset);
