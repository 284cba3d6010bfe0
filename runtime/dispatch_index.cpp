#include "runtime/dispatch_index.h"

#include "runtime/recomp.h"

namespace {

// Odd multipliers tried in turn; the one that keeps every address closest to its home wins.
constexpr u32 kMultipliers[] = {
    0x9E3779B1u, 0x85EBCA77u, 0xC2B2AE3Du, 0x27D4EB2Fu, 0x165667B1u, 0xD3A2646Du,
    0xFD7046C5u, 0xB55A4F09u, 0x7FEB352Du, 0x846CA68Bu, 0x2C1B3C6Du, 0x297A2D39u,
};

// Fills the slots with multiplier mul; answers the longest probe sequence a lookup needs.
u32 fill(tov_dispatch_index* x, u32 mul, const tov_dispatch_entry* entries, u32 n) {
  x->slots.assign(x->mask + 1, tov_dispatch_index::slot{0, nullptr});
  x->mul = mul;
  u32 longest = 0;
  for (u32 k = 0; k < n; ++k) {
    u32 i = (entries[k].va * mul) >> x->shift;
    u32 probes = 1;
    while (x->slots[i].va != 0) {
      i = (i + 1) & x->mask;
      ++probes;
    }
    x->slots[i] = tov_dispatch_index::slot{entries[k].va, entries[k].fn};
    if (probes > longest) longest = probes;
  }
  // A miss also examines the empty slot that ends its run.
  u32 run = 0;
  for (u32 pass = 0; pass < 2; ++pass) {
    for (const tov_dispatch_index::slot& s : x->slots) {
      run = s.va != 0 ? run + 1 : 0;
      if (run + 1 > longest) longest = run + 1;
    }
  }
  return longest;
}

}  // namespace

void tov_dispatch_index_build(tov_dispatch_index* x, const tov_dispatch_entry* entries, u32 n) {
  if (n == 0) {
    *x = tov_dispatch_index{};
    return;
  }
  u32 bits = 3;
  while ((1u << bits) < 2 * n) ++bits;
  for (;; ++bits) {
    x->mask = (1u << bits) - 1;
    x->shift = 32 - bits;
    u32 best_mul = 0, best = ~0u;
    for (u32 mul : kMultipliers) {
      const u32 probes = fill(x, mul, entries, n);
      if (probes < best) best = probes, best_mul = mul;
    }
    if (best <= kDispatchProbeLimit) {
      x->probes = fill(x, best_mul, entries, n);
      x->first = x->slots.data();
      return;
    }
  }
}
