// Reads of script bytes that the level data supplies: a span is checked against committed
// guest memory once, and a window of two pages that passed is trusted for the rest of a step.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

class script_reader {
 public:
  bool readable(u32 a, u32 n) {
    const u64 end = static_cast<u64>(a) + n;
    if (a >= lo_ && end <= hi_) return true;
    const u64 page = a & ~0xFFFull, window = page + 0x2000;
    if (window <= (1ull << 32) && guest_span_ok(static_cast<u32>(page), 0x2000)) {
      lo_ = page;
      hi_ = window;
      if (end <= hi_) return true;
    }
    return guest_span_ok(a, n);
  }
  // After a call out of the step (memory may have changed).
  void forget() { lo_ = hi_ = 0; }

  static i16 s16(u32 a) { return static_cast<i16>(rd16(a)); }
  static u32 u32v(u32 a) { return rd32(a); }
  static i32 i32v(u32 a) { return static_cast<i32>(rd32(a)); }

 private:
  u64 lo_ = 0, hi_ = 0;
};
