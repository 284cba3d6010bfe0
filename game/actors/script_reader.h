// Reads of bytes that the level data supplies (scripts, paths, streams): a span is checked
// against committed guest memory, and the 64 KB windows found committed are kept until a
// range of guest memory is released, so a hot loop pays for a check only on a new window.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

struct committed_windows {
  static constexpr u32 kWindows = 8;
  static constexpr u64 kWindowBytes = 0x10000;
  u32 releases = ~0u;
  u64 lo[kWindows] = {}, hi[kWindows] = {};
  u32 next = 0;
};
inline thread_local committed_windows g_committed_windows;

// Whether [a, a + n) lies inside committed guest memory, and the committed window holding it
// (an empty one when there is none).
struct span_window {
  bool ok;
  u64 lo, hi;
};
inline span_window guest_span_window(u32 a, u32 n) {
  committed_windows& w = g_committed_windows;
  const u32 releases = guest_release_count();
  if (w.releases != releases) {
    w = committed_windows{};
    w.releases = releases;
  }
  const u64 end = static_cast<u64>(a) + n;
  for (u32 i = 0; i < committed_windows::kWindows; ++i) {
    if (a >= w.lo[i] && end <= w.hi[i]) return {true, w.lo[i], w.hi[i]};
  }
  // Keep the two windows around the span when they are committed whole.
  const u64 lo = a & ~(committed_windows::kWindowBytes - 1), hi = lo + 2 * committed_windows::kWindowBytes;
  if (end <= hi && hi <= (1ull << 32) && guest_span_ok(static_cast<u32>(lo), static_cast<u32>(hi - lo))) {
    w.lo[w.next] = lo;
    w.hi[w.next] = hi;
    w.next = (w.next + 1) % committed_windows::kWindows;
    return {true, lo, hi};
  }
  if (!guest_span_ok(a, n)) return {false, 0, 0};
  // A committed range too small for the two windows (a 64 KB block, the edge of memory): keep
  // the range itself, or every opcode in it would be looked up again.
  const guest_known_ranges& k = g_known_spans;
  if (k.releases == releases)
    for (u32 j = 0; j < 2; ++j)
      if (a >= k.start[j] && end <= k.end[j]) {
        w.lo[w.next] = k.start[j];
        w.hi[w.next] = k.end[j];
        w.next = (w.next + 1) % committed_windows::kWindows;
        return {true, k.start[j], k.end[j]};
      }
  return {true, 0, 0};
}

// True when [a, a + n) lies inside committed guest memory; the committed window holding it
// goes to *lo_out and *hi_out when they are given (an empty one when there is none).
inline bool guest_span_cached(u32 a, u32 n, u64* lo_out = nullptr, u64* hi_out = nullptr) {
  const span_window w = guest_span_window(a, n);
  if (lo_out) *lo_out = w.lo, *hi_out = w.hi;
  return w.ok;
}

// The window the last reader used, kept while no memory is released.
struct last_window {
  u32 releases = ~0u;
  u64 lo = 0, hi = 0;
};
inline thread_local last_window g_last_script_window;

// The reader of one step: it starts from the last reader's window and checks the window it
// holds with two comparisons.
class script_reader {
 public:
  script_reader() {
    const last_window& w = g_last_script_window;
    if (w.releases == guest_release_count()) lo_ = w.lo, hi_ = w.hi;
  }
  bool readable(u32 a, u32 n) {
    if (holds(a, n)) return true;
    const span_window w = guest_span_window(a, n);
    lo_ = w.lo, hi_ = w.hi;
    if (lo_ < hi_) g_last_script_window = {guest_release_count(), lo_, hi_};
    return w.ok;
  }
  // True when the window the reader holds covers [a, a + n): no look-up, no refill.
  bool holds(u32 a, u32 n) const { return a >= lo_ && static_cast<u64>(a) + n <= hi_; }
  // After a call out of the step, which may release memory.
  void forget() { lo_ = hi_ = 0; }

  static i16 s16(u32 a) { return static_cast<i16>(rd16(a)); }
  static u32 u32v(u32 a) { return rd32(a); }
  static i32 i32v(u32 a) { return static_cast<i32>(rd32(a)); }

 private:
  u64 lo_ = 0, hi_ = 0;
};
