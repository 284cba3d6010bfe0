// GDI test fixture: fresh guest memory and gdi tables, host pixel stores with sentinel guards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hle/gdi.h"
#include "hle/gdi_records.h"
#include "runtime/memory.h"
#include "support/guest.h"

namespace gdi_test {

class GdiTest : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    hle_gdi_reset();
  }
  void TearDown() override {
    hle_gdi_reset();
    GuestTest::TearDown();
  }
};

// A host pixel store of w x h pixels with guard bytes before and after every row.
struct guarded_store {
  static constexpr int kGuard = 16;
  static constexpr u8 kSentinel = 0xA5;
  int w, h, bpp, pitch;
  std::vector<u8> bytes;
  guarded_store(int w_, int h_, int bpp_, u8 fill = 0) : w(w_), h(h_), bpp(bpp_) {
    pitch = kGuard + (w * bpp + 7) / 8 + kGuard;
    bytes.assign(static_cast<size_t>(pitch) * h + 2 * kGuard, kSentinel);
    for (int y = 0; y < h; ++y) std::memset(row(y), fill, static_cast<size_t>((w * bpp + 7) / 8));
  }
  u8* row(int y) { return bytes.data() + kGuard + static_cast<size_t>(y) * pitch + kGuard; }
  u8* pixels() { return row(0); }
  u32 at(int x, int y) {
    u8* r = row(y);
    switch (bpp) {
      case 16:
        return static_cast<u32>(r[2 * x] | r[2 * x + 1] << 8);
      case 32: {
        u32 v;
        std::memcpy(&v, r + 4 * x, 4);
        return v;
      }
      default:
        return r[x];
    }
  }
  void set(int x, int y, u32 v) {
    u8* r = row(y);
    if (bpp == 16) {
      r[2 * x] = static_cast<u8>(v);
      r[2 * x + 1] = static_cast<u8>(v >> 8);
    } else if (bpp == 32) {
      std::memcpy(r + 4 * x, &v, 4);
    } else {
      r[x] = static_cast<u8>(v);
    }
  }
  // True when every byte outside the rows' pixels still holds the sentinel.
  bool guards_intact() const {
    const int row_bytes = (w * bpp + 7) / 8;
    for (size_t i = 0; i < bytes.size(); ++i) {
      const long off = static_cast<long>(i) - kGuard;
      bool inside = false;
      if (off >= 0 && off / pitch < h) {
        const long col = off % pitch - kGuard;
        inside = col >= 0 && col < row_bytes;
      }
      if (!inside && bytes[i] != kSentinel) return false;
    }
    return true;
  }
  u32 dc() { return hle_gdi_surface_dc(pixels(), w, h, pitch, bpp); }
};

template <class T>
u32 guest_record(const T& v) {
  const u32 a = hle_alloc_guest(sizeof(T));
  guest_write(a, v);
  return a;
}

}  // namespace gdi_test
