// Pixel formats of gdi stores and the span converters of the blit engine. A store is 1, 4 or 8
// bits per pixel (indices; 8 bits may have no table and reads as grey), 16 bits R5G6B5 or
// X1R5G5B5, 24 bits B, G, R bytes, or 32 bits 0x00RRGGBB words.
#pragma once

#include <cstring>

#include "hle/gdi32/gdi_internal.h"

inline u8* gdi_row(const gdi_store& s, i32 y) { return s.pixels + static_cast<intptr_t>(y) * s.pitch; }

// The stored value at column x (an index, a 16-bit value or 0x00RRGGBB).
inline u32 gdi_get(const gdi_store& s, const u8* row, i32 x) {
  switch (s.bpp) {
    case 1:
      return (row[x >> 3] >> (7 - (x & 7))) & 1;
    case 4:
      return (row[x >> 1] >> (x & 1 ? 0 : 4)) & 15;
    case 16: {
      u16 w;
      std::memcpy(&w, row + 2 * static_cast<intptr_t>(x), 2);
      return w;
    }
    case 24: {
      const u8* p = row + 3 * static_cast<intptr_t>(x);
      return static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[1]) << 8 | p[0];
    }
    case 32: {
      u32 w;
      std::memcpy(&w, row + 4 * static_cast<intptr_t>(x), 4);
      return w;
    }
    default:
      return row[x];
  }
}

inline void gdi_put(const gdi_store& s, u8* row, i32 x, u32 v) {
  switch (s.bpp) {
    case 1: {
      u8& b = row[x >> 3];
      const u8 m = static_cast<u8>(0x80 >> (x & 7));
      b = static_cast<u8>(v & 1 ? b | m : b & ~m);
      break;
    }
    case 4: {
      u8& b = row[x >> 1];
      b = static_cast<u8>(x & 1 ? (b & 0xF0) | (v & 15) : (b & 0x0F) | (v & 15) << 4);
      break;
    }
    case 16: {
      const u16 w = static_cast<u16>(v);
      std::memcpy(row + 2 * static_cast<intptr_t>(x), &w, 2);
      break;
    }
    case 24: {
      u8* p = row + 3 * static_cast<intptr_t>(x);
      p[0] = static_cast<u8>(v);
      p[1] = static_cast<u8>(v >> 8);
      p[2] = static_cast<u8>(v >> 16);
      break;
    }
    case 32:
      std::memcpy(row + 4 * static_cast<intptr_t>(x), &v, 4);
      break;
    default:
      row[x] = static_cast<u8>(v);
  }
}

// COLORREF 0x00BBGGRR to a stored value (indexed stores take the blue byte).
inline u32 gdi_colour_value(const gdi_store& s, u32 c) {
  const u32 r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
  switch (s.bpp) {
    case 16:
      return s.is555 ? (r >> 3) << 10 | (g >> 3) << 5 | b >> 3 : (r >> 3) << 11 | (g >> 2) << 5 | b >> 3;
    case 24:
    case 32:
      return r << 16 | g << 8 | b;
    default:
      return b & ((1u << s.bpp) - 1);
  }
}

// n pixels of value v from column x.
void gdi_fill_span(const gdi_store& s, u8* row, i32 x, i32 n, u32 v);

// Converts n pixels from source column sx to destination column dx.
using gdi_span_fn = void (*)(u8* drow, i32 dx, const u8* srow, i32 sx, i32 n, const gdi_store& s,
                             const gdi_store& d);
gdi_span_fn gdi_span_for(const gdi_store& s, const gdi_store& d);

// Block copy of source rectangle (sx, sy, sw, sh) onto destination (dx, dy, dw, dh) of dst, with
// nearest-neighbour stretching; cut to dst's store and clip and to the source. No origins.
// Answers whether any pixel was written.
bool gdi_blt(tov_gdi_dc* dst, i32 dx, i32 dy, i32 dw, i32 dh, const gdi_store& s, i32 sx, i32 sy, i32 sw,
             i32 sh);
