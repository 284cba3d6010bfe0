// Reading texts and argument slots that the game hands over: memory that is not there reads as
// the text's end (or a 0 slot) instead of faulting. Committed memory is checked a window at a
// time, so a long text costs one check, not one per byte.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/memory.h"
#include "runtime/types.h"

class guest_reader {
 public:
  // The byte at a, 0 when it is not readable.
  u8 byte(u32 a) { return readable(a, 1) ? rd8(a) : 0; }
  // The 32-bit word at a, 0 when it is not readable.
  u32 word(u32 a) { return readable(a, 4) ? rd32(a) : 0; }

 private:
  static constexpr u32 kWindow = 256;
  bool readable(u32 a, u32 n) {
    if (a - from_ <= bytes_ && bytes_ - (a - from_) >= n) return true;
    if (guest_span_ok(a, kWindow)) {
      from_ = a;
      bytes_ = kWindow;
      return true;
    }
    if (!guest_span_ok(a, n)) return false;
    from_ = a;
    bytes_ = n;
    return true;
  }
  u32 from_ = 0, bytes_ = 0;
};
