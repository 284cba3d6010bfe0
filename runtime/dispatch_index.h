// The lookup structure behind recomp_lookup: an open-addressing hash of the dispatch table's
// addresses, built once from the sorted table. A lookup is one multiply and a few probes of
// adjacent slots, never more than kDispatchProbeLimit, and it never allocates.
#pragma once

#include <vector>

#include "runtime/types.h"

struct tov_dispatch_entry;

inline constexpr u32 kDispatchProbeLimit = 11;

struct tov_dispatch_index {
  struct slot {
    u32 va;  // 0: empty (no function lives at the null address)
    tov_host_fn fn;
  };
  std::vector<slot> slots;  // a power of two, at most half full
  const slot* first = &kNoSlot;
  u32 mask = 0;
  u32 mul = 0;
  u32 shift = 0;
  u32 probes = 1;  // the most slots any lookup examines

  static constexpr slot kNoSlot{0, nullptr};  // the one slot of an empty index

  tov_dispatch_index() = default;
  // `first` points into the slots: moving keeps their buffer, copying would not.
  tov_dispatch_index(tov_dispatch_index&&) = default;
  tov_dispatch_index& operator=(tov_dispatch_index&&) = default;

  tov_host_fn find(u32 va) const {
    const slot* s = first;
    u32 i = (va * mul) >> shift;
    // Every address stored lies within `probes` slots of its home, so a miss stops there too.
    for (u32 n = 0; n < probes; ++n, i = (i + 1) & mask) {
      if (s[i].va == va) return s[i].fn;  // an empty slot's function is null
      if (s[i].va == 0) return nullptr;
    }
    return nullptr;
  }
};

// Builds the index of n entries with distinct non-zero addresses.
void tov_dispatch_index_build(tov_dispatch_index* x, const tov_dispatch_entry* entries, u32 n);
