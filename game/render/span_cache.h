// Span checks for a renderer's walk over level data: guest memory does not change shape while
// one routine runs, so a 64 KB window found whole stays whole until it returns. A few windows
// are kept; anything they do not cover is asked of guest_span_ok.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

class span_cache {
 public:
  bool ok(u32 addr, u32 len) {
    const u64 end = static_cast<u64>(addr) + len;
    for (const window& w : windows_)
      if (addr >= w.lo && end <= w.hi) return true;
    const u32 lo = addr & ~(kWindow - 1);
    if (static_cast<u64>(lo) + kWindow >= end && guest_span_ok(lo, kWindow)) {
      windows_[next_] = {lo, static_cast<u64>(lo) + kWindow};
      next_ = (next_ + 1) % kWindows;
      return true;
    }
    return guest_span_ok(addr, len);
  }

 private:
  static constexpr u32 kWindow = 0x10000, kWindows = 4;
  struct window {
    u64 lo = 1, hi = 0;
  };
  window windows_[kWindows];
  u32 next_ = 0;
};
