// GDI test fixture: fresh guest memory and gdi tables, host pixel stores with sentinel guards.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "hle/gdi32/gdi.h"
#include "runtime/memory.h"
#include "runtime/win32_records.h"
#include "support/guest.h"

namespace gdi_test {

using GdiTest = tov_test::GuestTest;

// A host pixel store of w x h pixels with guard bytes before and after the block and, unless
// it has the DIB layout (rows 4-byte aligned, nothing between them), around every row.
struct guarded_store {
  static constexpr int kGuard = 16;
  static constexpr u8 kSentinel = 0xA5;
  int w, h, bpp, row_guard, pitch;
  std::vector<u8> bytes;
  guarded_store(int w_, int h_, int bpp_, bool dib_layout = false) : w(w_), h(h_), bpp(bpp_) {
    row_guard = dib_layout ? 0 : kGuard;
    const int stride = dib_layout ? (w * bpp + 31) / 32 * 4 : (w * bpp + 7) / 8;
    pitch = row_guard + stride + row_guard;
    bytes.assign(static_cast<size_t>(pitch) * h + 2 * kGuard, kSentinel);
    for (int y = 0; y < h; ++y) std::memset(row(y), 0, static_cast<size_t>(row_bytes()));
  }
  int row_bytes() const { return (w * bpp + 7) / 8; }
  u8* row(int y) { return bytes.data() + kGuard + static_cast<size_t>(y) * pitch + row_guard; }
  u8* pixels() { return row(0); }
  u32 at(int x, int y) {
    u8* r = row(y);
    switch (bpp) {
      case 1:
        return (r[x >> 3] >> (7 - (x & 7))) & 1;
      case 4:
        return (r[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
      case 16:
        return static_cast<u32>(r[2 * x] | r[2 * x + 1] << 8);
      case 24:
        return static_cast<u32>(r[3 * x] | r[3 * x + 1] << 8 | r[3 * x + 2] << 16);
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
    switch (bpp) {
      case 1:
        r[x >> 3] = static_cast<u8>((r[x >> 3] & ~(0x80 >> (x & 7))) | (v & 1) << (7 - (x & 7)));
        break;
      case 4:
        r[x >> 1] =
            static_cast<u8>(x & 1 ? (r[x >> 1] & 0xF0) | (v & 15) : (r[x >> 1] & 0x0F) | (v & 15) << 4);
        break;
      case 16:
        r[2 * x] = static_cast<u8>(v);
        r[2 * x + 1] = static_cast<u8>(v >> 8);
        break;
      case 24:
        for (int i = 0; i < 3; ++i) r[3 * x + i] = static_cast<u8>(v >> (8 * i));
        break;
      case 32:
        std::memcpy(r + 4 * x, &v, 4);
        break;
      default:
        r[x] = static_cast<u8>(v);
    }
  }
  // True when every byte outside the rows' pixels still holds the sentinel.
  bool guards_intact() const {
    for (size_t i = 0; i < bytes.size(); ++i) {
      const long off = static_cast<long>(i) - kGuard;
      bool inside = false;
      if (off >= 0 && off / pitch < h) {
        const long col = off % pitch - row_guard;
        inside = col >= 0 && col < row_bytes();
      }
      if (!inside && bytes[i] != kSentinel) return false;
    }
    return true;
  }
  // A DC on the store (16 bits in 5-6-5, 8 bits grey).
  u32 dc() { return hle_gdi_surface_dc(pixels(), w, h, pitch, bpp); }
  // A memory DC with the store selected as a top-down DIB (needs the DIB layout).
  u32 dib_dc(const u32* colours = nullptr, int ncolours = 0, int is555 = 0) {
    const u32 dc = g_CreateCompatibleDC(0);
    g_SelectObject(dc, hle_gdi_make_dib(w, h, bpp, pixels(), 1, colours, ncolours, is555));
    return dc;
  }
};

// A guest copy of a record.
template <class T>
u32 guest_record(const T& v) {
  const u32 a = hle_alloc_guest(sizeof(T));
  guest_write(a, v);
  return a;
}

}  // namespace gdi_test
