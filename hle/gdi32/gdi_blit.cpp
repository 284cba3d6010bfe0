// The blit engine: span converters for every pair of store formats and the clipped block copy.
#include "hle/gdi32/gdi_blit.h"

#include <algorithm>
#include <array>
#include <climits>
#include <utility>

namespace {

// Converts pixels between store formats and copies rectangles with clipping and nearest-neighbour
// scaling. gdi_blt cuts the rectangle, picks one span function for the format pair, and calls it
// per row, or per pixel when the width is stretched. The kSpans table is built at compile time
// from read_rgb and write_rgb, which meet at 0x00RRGGBB; raw_span and mapped_span are shortcuts
// around it. The enumerators index that table, so kFormats must stay last as their count.
enum fmt { kF1, kF4, kF8, kF8Grey, kF565, kF555, kF24, kF32, kFormats };

fmt format_of(const gdi_store& s) {
  switch (s.bpp) {
    case 1:
      return kF1;
    case 4:
      return kF4;
    case 16:
      return s.is555 ? kF555 : kF565;
    case 24:
      return kF24;
    case 32:
      return kF32;
    default:
      // Without a table 8-bit pixels read as grey; 1-bit and 4-bit sources have no such fallback
      // and need a table.
      return s.colours ? kF8 : kF8Grey;
  }
}

// Repeating the top bits below makes full scale exact: 31 gives 248 | 7 = 255, and 0 stays 0.
inline u32 widen5(u32 v) { return v << 3 | v >> 2; }
inline u32 widen6(u32 v) { return v << 2 | v >> 4; }

template <fmt F>
inline u32 read_rgb(const u8* row, i32 x, const u32* colours) {
  if constexpr (F == kF1) {
    // The leftmost pixel is the highest bit: x = 10 reads byte 1 with a shift of 5.
    return colours[(row[x >> 3] >> (7 - (x & 7))) & 1];
  } else if constexpr (F == kF4) {
    return colours[(row[x >> 1] >> (x & 1 ? 0 : 4)) & 15];
  } else if constexpr (F == kF8) {
    return colours[row[x]];
  } else if constexpr (F == kF8Grey) {
    return row[x] * 0x010101u;
  } else if constexpr (F == kF565 || F == kF555) {
    u16 v;
    std::memcpy(&v, row + 2 * static_cast<intptr_t>(x), 2);
    if constexpr (F == kF565) return widen5(v >> 11) << 16 | widen6((v >> 5) & 63) << 8 | widen5(v & 31);
    // Green is first widened to 6 bits so that it takes the same path as 5-6-5: 16 becomes 33 and
    // then 134, where widen5 alone would give 132.
    const u32 g5 = (v >> 5) & 31;
    return widen5((v >> 10) & 31) << 16 | widen6(g5 << 1 | g5 >> 4) << 8 | widen5(v & 31);
  } else if constexpr (F == kF24) {
    const u8* p = row + 3 * static_cast<intptr_t>(x);
    return static_cast<u32>(p[2]) << 16 | static_cast<u32>(p[1]) << 8 | p[0];
  } else {
    u32 v;
    std::memcpy(&v, row + 4 * static_cast<intptr_t>(x), 4);
    return v & 0xFFFFFF;
  }
}

// Index of the nearest table entry (first on ties); grey levels without a table.
inline u32 nearest_index(u32 rgb, const u32* colours, u32 n, int bits) {
  const i32 r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  // The weights add up to 256, so white stays 255 and its 4-bit level is 255 >> 4 = 15.
  if (!colours) return ((77 * r + 151 * g + 28 * b) >> 8) >> (8 - bits);
  u32 best = 0;
  i32 best_d = INT32_MAX;
  for (u32 i = 0; i < n; ++i) {
    const u32 e = colours[i];
    const i32 dr = static_cast<i32>((e >> 16) & 255) - r, dg = static_cast<i32>((e >> 8) & 255) - g,
              db = static_cast<i32>(e & 255) - b;
    const i32 d = dr * dr + dg * dg + db * db;
    if (d < best_d) {
      best_d = d;
      best = i;
    }
  }
  return best;
}

template <fmt F>
inline void write_rgb(u8* row, i32 x, u32 rgb, const u32* colours) {
  const u32 r = (rgb >> 16) & 255, g = (rgb >> 8) & 255, b = rgb & 255;
  if constexpr (F == kF1) {
    u8& byte = row[x >> 3];
    const u8 m = static_cast<u8>(0x80 >> (x & 7));
    // Only this pixel's bit changes; the other seven belong to its neighbours.
    byte = static_cast<u8>(nearest_index(rgb, colours, 2, 1) ? byte | m : byte & ~m);
  } else if constexpr (F == kF4) {
    u8& byte = row[x >> 1];
    const u32 v = nearest_index(rgb, colours, 16, 4);
    byte = static_cast<u8>(x & 1 ? (byte & 0xF0) | v : (byte & 0x0F) | v << 4);
  } else if constexpr (F == kF8 || F == kF8Grey) {
    // An 8-bit destination receives the weighted grey level, and its table is not consulted: pure
    // red gives 77 * 255 >> 8 = 76.
    row[x] = static_cast<u8>((77 * r + 151 * g + 28 * b) >> 8);
  } else if constexpr (F == kF565 || F == kF555) {
    const u16 v = static_cast<u16>(F == kF565 ? (r >> 3) << 11 | (g >> 2) << 5 | b >> 3
                                              : (r >> 3) << 10 | (g >> 3) << 5 | b >> 3);
    std::memcpy(row + 2 * static_cast<intptr_t>(x), &v, 2);
  } else if constexpr (F == kF24) {
    u8* p = row + 3 * static_cast<intptr_t>(x);
    p[0] = static_cast<u8>(b);
    p[1] = static_cast<u8>(g);
    p[2] = static_cast<u8>(r);
  } else {
    std::memcpy(row + 4 * static_cast<intptr_t>(x), &rgb, 4);
  }
}

template <fmt S, fmt D>
void convert_span(u8* drow, i32 dx, const u8* srow, i32 sx, i32 n, const gdi_store& s, const gdi_store& d) {
  const u32* sc = s.colours;
  const u32* dc = d.colours;
  if constexpr (S == kF8 && D == kF32) {
    // The table word as stored (its top byte included).
    for (i32 i = 0; i < n; ++i) std::memcpy(drow + 4 * static_cast<intptr_t>(dx + i), &sc[srow[sx + i]], 4);
  } else {
    for (i32 i = 0; i < n; ++i) write_rgb<D>(drow, dx + i, read_rgb<S>(srow, sx + i, sc), dc);
  }
}

// Same depth and layout of 16 bits and more: values move unchanged.
void raw_span(u8* drow, i32 dx, const u8* srow, i32 sx, i32 n, const gdi_store& s, const gdi_store&) {
  const intptr_t bytes = s.bpp / 8;
  // memmove, because source and destination may be the same row with overlapping columns.
  std::memmove(drow + dx * bytes, srow + sx * bytes, static_cast<size_t>(n * bytes));
}

template <fmt S, size_t... D>
constexpr std::array<gdi_span_fn, kFormats> row_of(std::index_sequence<D...>) {
  return {&convert_span<S, static_cast<fmt>(D)>...};
}
template <size_t... S>
constexpr std::array<std::array<gdi_span_fn, kFormats>, kFormats> table_of(std::index_sequence<S...>) {
  return {row_of<static_cast<fmt>(S)>(std::make_index_sequence<kFormats>{})...};
}
// The first index is the source format and the second the destination, both in enum order.
constexpr auto kSpans = table_of(std::make_index_sequence<kFormats>{});

// 8-bit indices through a table of prepared destination values (16 or 32 bits).
template <int Bytes>
void mapped_span(u8* drow, i32 dx, const u8* srow, i32 sx, i32 n, const gdi_store& s, const gdi_store&) {
  // The table holds finished destination values here, not colours; gdi_blt prepares it.
  const u32* map = s.colours;
  u8* out = drow + Bytes * static_cast<intptr_t>(dx);
  const u8* in = srow + sx;
  for (i32 i = 0; i < n; ++i) {
    if constexpr (Bytes == 2) {
      const u16 v = static_cast<u16>(map[in[i]]);
      std::memcpy(out + 2 * i, &v, 2);
    } else {
      std::memcpy(out + 4 * static_cast<intptr_t>(i), &map[in[i]], 4);
    }
  }
}

// Below this many pixels preparing the 256 values costs more than it saves.
constexpr i64 kMapMinPixels = 2048;

// Stretched columns and rows: source index of destination index i (truncating division).
inline i64 stretch_index(i64 s0, i64 i, i64 sn, i64 dn) { return sn == dn ? s0 + i : s0 + (i * sn) / dn; }

}  // namespace

gdi_span_fn gdi_span_for(const gdi_store& s, const gdi_store& d) {
  // Equal depth is enough only from 16 bits up: below that, the same index can mean another colour
  // in the other store's table.
  if (s.bpp == d.bpp && s.bpp >= 16 && (s.bpp != 16 || s.is555 == d.is555)) return &raw_span;
  return kSpans[format_of(s)][format_of(d)];
}

void gdi_fill_span(const gdi_store& s, u8* row, i32 x, i32 n, u32 v) {
  switch (s.bpp) {
    case 8:
      std::memset(row + x, static_cast<int>(v & 255), static_cast<size_t>(n));
      break;
    case 16: {
      const u16 w = static_cast<u16>(v);
      u8* p = row + 2 * static_cast<intptr_t>(x);
      for (i32 i = 0; i < n; ++i) std::memcpy(p + 2 * i, &w, 2);
      break;
    }
    case 32: {
      u8* p = row + 4 * static_cast<intptr_t>(x);
      for (i32 i = 0; i < n; ++i) std::memcpy(p + 4 * static_cast<intptr_t>(i), &v, 4);
      break;
    }
    default:
      // At 1 and 4 bits several pixels share a byte, so gdi_put merges them in one by one.
      for (i32 i = 0; i < n; ++i) gdi_put(s, row, x + i, v);
  }
}

bool gdi_blt(tov_gdi_dc* dst, i32 dx, i32 dy, i32 dw, i32 dh, const gdi_store& s, i32 sx, i32 sy, i32 sw,
             i32 sh) {
  i32 vl, vt, vr, vb;
  if (!s.pixels || dw <= 0 || dh <= 0 || !gdi_visible(dst, &vl, &vt, &vr, &vb)) return false;
  const gdi_store& d = dst->store;
  // Destination indices [i0, i1) x [j0, j1) inside the visible rectangle.
  i64 i0 = std::max<i64>(0, static_cast<i64>(vt) - dy), i1 = std::min<i64>(dh, static_cast<i64>(vb) - dy);
  // With dx = -5 and a visible left edge of 0, j0 becomes 5, and the source start moves along with
  // it.
  i64 j0 = std::max<i64>(0, static_cast<i64>(vl) - dx), j1 = std::min<i64>(dw, static_cast<i64>(vr) - dx);
  const bool straight = sw == dw;
  if (straight) {  // unstretched: cut to the source as well
    j0 = std::max<i64>(j0, -static_cast<i64>(sx));
    j1 = std::min<i64>(j1, static_cast<i64>(s.width) - sx);
  }
  // Rows and columns are cut separately, since one axis can be stretched while the other is not. A
  // stretched axis is checked index by index in the loop instead.
  if (sh == dh) {
    i0 = std::max<i64>(i0, -static_cast<i64>(sy));
    i1 = std::min<i64>(i1, static_cast<i64>(s.height) - sy);
  }
  if (i0 >= i1 || j0 >= j1) return false;
  gdi_span_fn span = gdi_span_for(s, d);
  // Large copies from 8-bit indices convert each of the 256 values once.
  u32 map[256];
  gdi_store mapped = s;
  if (s.bpp == 8 && (d.bpp == 16 || d.bpp == 32) && (i1 - i0) * (j1 - j0) >= kMapMinPixels) {
    u8 one[4];
    for (u32 v = 0; v < 256; ++v) {
      const u8 index = static_cast<u8>(v);
      // One pixel goes through the normal converter into scratch, so the mapped copy gives the
      // same values as the direct one.
      span(one, 0, &index, 0, 1, s, d);
      map[v] = d.bpp == 16 ? static_cast<u32>(one[0] | one[1] << 8) : gdi_get(d, one, 0);
    }
    // mapped is a copy, so the caller's store keeps its own table; map must live as long as span
    // is used.
    mapped.colours = map;
    span = d.bpp == 16 ? &mapped_span<2> : &mapped_span<4>;
  }
  const gdi_store& src = mapped;
  // Overlapping rows of one store are copied from the far end first.
  const bool reverse = d.pixels == s.pixels && dy > sy;
  bool drawn = false;
  for (i64 n = 0; n < i1 - i0; ++n) {
    // Moving rows 0 to 9 down by 2 from the top would overwrite row 2 before it is read; starting
    // at the last row avoids that.
    const i64 i = reverse ? i1 - 1 - n : i0 + n;
    // Doubling 2 rows to 4 from sy = 0 reads rows 0, 0, 1, 1.
    const i64 srow = stretch_index(sy, i, sh, dh);
    if (srow < 0 || srow >= s.height) continue;
    u8* drow = gdi_row(d, static_cast<i32>(dy + i));
    const u8* sp = gdi_row(src, static_cast<i32>(srow));
    if (straight) {
      span(drow, static_cast<i32>(dx + j0), sp, static_cast<i32>(sx + j0), static_cast<i32>(j1 - j0), src, d);
      drawn = true;
    } else {
      for (i64 j = j0; j < j1; ++j) {
        const i64 scol = stretch_index(sx, j, sw, dw);
        if (scol < 0 || scol >= s.width) continue;
        span(drow, static_cast<i32>(dx + j), sp, static_cast<i32>(scol), 1, src, d);
        drawn = true;
      }
    }
  }
  return drawn;
}
