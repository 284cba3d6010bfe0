// Guest memory: one 4 GB host reservation; a guest address is a u32 offset from g_mem_base.
// Every load and store of guest memory goes through the helpers below (little-endian,
// unaligned-safe). Guest records are packed structs reached through guest_rec<T>.
#pragma once

#include <atomic>
#include <cstring>
#include <type_traits>

#include "runtime/types.h"

extern u8* g_mem_base;

// Make the reservation if it does not exist yet (idempotent).
void hle_mem_init();

// True when [addr, addr + len) lies inside committed guest memory (reserved ranges, which are
// committed whole); len 0 is always inside; a span that wraps past 4 GB never is. Check a count
// of guest bytes with this before reading or writing it.
[[nodiscard]] inline bool guest_span_ok(u32 addr, u32 len);
// The lowest address a reserved range may start at.
inline constexpr u32 kGuestFirstRange = 0x10000;
// Grows whenever a range is released: a span found committed stays committed while the count
// is unchanged, so hot readers may keep what they checked.
extern std::atomic<u32> g_vm_releases;
// The last two ranges a thread found committed, known to it without the lock while the count
// of releases is the one they were found at.
struct guest_known_ranges {
  u64 start[2], end[2];
  u32 releases;
};
extern thread_local constinit guest_known_ranges g_known_spans;
// The span check through the range list, under the memory lock.
[[nodiscard]] bool guest_span_lookup(u32 addr, u32 len);
inline bool guest_span_ok(u32 addr, u32 len) {
  // No range starts in the first 64 KB: a null or small pointer is refused without the lock.
  if (addr < kGuestFirstRange) return len == 0;
  const u64 end = static_cast<u64>(addr) + len;
  const guest_known_ranges& k = g_known_spans;
  if (k.releases == g_vm_releases.load(std::memory_order_acquire) &&
      ((addr >= k.start[0] && end <= k.end[0]) || (addr >= k.start[1] && end <= k.end[1])))
    return true;
  return guest_span_lookup(addr, len);
}
// The span check for a size that data gives: `count` items of `item_bytes` after `head_bytes`
// at addr. The size is reckoned in 64 bits, so a count too large for guest memory (or a negative
// count passed in) is refused instead of wrapping to a small span. Every check of memory sized by
// guest words goes through this.
[[nodiscard]] inline bool guest_items_ok(u32 addr, u64 count, u32 item_bytes, u32 head_bytes = 0) {
  constexpr u64 kSpace = 0x100000000ull;
  if (item_bytes != 0 && count > (kSpace - head_bytes) / item_bytes) return false;
  const u64 len = head_bytes + count * item_bytes;
  return len < kSpace && guest_span_ok(addr, static_cast<u32>(len));
}
[[nodiscard]] inline u32 guest_release_count() { return g_vm_releases.load(std::memory_order_relaxed); }

// Fatal error for a host pointer outside the reservation that was about to reach the guest.
[[noreturn]] void hle_va_bad(const void* host);

inline u8* guest_host(u32 a) { return g_mem_base + a; }

template <class T>
inline T guest_read(u32 a) {
  static_assert(std::is_trivially_copyable_v<T>);
  T v;
  std::memcpy(&v, g_mem_base + a, sizeof v);
  return v;
}

template <class T>
inline void guest_write(u32 a, const T& v) {
  static_assert(std::is_trivially_copyable_v<T>);
  std::memcpy(g_mem_base + a, &v, sizeof v);
}

inline u8 rd8(u32 a) { return g_mem_base[a]; }
inline u16 rd16(u32 a) { return guest_read<u16>(a); }
inline u32 rd32(u32 a) { return guest_read<u32>(a); }
inline void wr8(u32 a, u8 v) { g_mem_base[a] = v; }
inline void wr16(u32 a, u16 v) { guest_write<u16>(a, v); }
inline void wr32(u32 a, u32 v) { guest_write<u32>(a, v); }

inline void guest_copy_in(u32 dst, const void* src, size_t n) { std::memcpy(g_mem_base + dst, src, n); }
inline void guest_copy_out(void* dst, u32 src, size_t n) { std::memcpy(dst, g_mem_base + src, n); }
inline void guest_fill(u32 dst, u8 value, size_t n) { std::memset(g_mem_base + dst, value, n); }

// Guest address of a host pointer into the reservation; hle_va_bad when it lies outside.
inline u32 guest_addr(const void* host) {
  const u64 d = static_cast<u64>(static_cast<const u8*>(host) - g_mem_base);
  if (host == nullptr || d > 0xFFFFFFFFull) hle_va_bad(host);
  return static_cast<u32>(d);
}

// Host view of a zero-terminated guest string (null for guest address 0).
inline const char* guest_str(u32 a) { return a ? reinterpret_cast<const char*>(g_mem_base + a) : nullptr; }
inline char* guest_str_mut(u32 a) { return a ? reinterpret_cast<char*>(g_mem_base + a) : nullptr; }

// A packed guest record at a guest address. Records must be declared packed (alignment 1)
// so that the compiler emits unaligned-safe field accesses.
template <class T>
inline T* guest_rec(u32 a) {
  static_assert(alignof(T) == 1, "guest records are packed structs");
  return reinterpret_cast<T*>(g_mem_base + a);
}

// A word of the game at a fixed guest address, declared once by name in its owner module:
//   inline constexpr guest_word<u32> player_idle_input_done{0x4A0240};
template <class T>
struct guest_word {
  u32 addr;
  T get() const { return guest_read<T>(addr); }
  void set(T v) const { guest_write<T>(addr, v); }
  operator T() const { return get(); }
  const guest_word& operator=(T v) const {
    set(v);
    return *this;
  }
};

// The line for an index a fixed table refuses (out of line and cold, off the accessors' path).
[[gnu::cold, gnu::noinline]] void guest_array_refused(u32 addr, u32 index, u32 entries, bool write);

// A fixed guest array of N elements of T starting at addr. Its index often comes from a word that
// data or a script sets, so get and set refuse one past N with a line: get answers T{}, set
// writes nothing.
template <class T, u32 N>
struct guest_array {
  u32 addr;
  static constexpr u32 size() { return N; }
  u32 at(u32 i) const { return addr + i * static_cast<u32>(sizeof(T)); }
  T get(u32 i) const {
    if (i >= N) [[unlikely]] {
      guest_array_refused(addr, i, N, false);
      return T{};
    }
    return guest_read<T>(at(i));
  }
  void set(u32 i, T v) const {
    if (i >= N) [[unlikely]]
      return guest_array_refused(addr, i, N, true);
    guest_write<T>(at(i), v);
  }
};
