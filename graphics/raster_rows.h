// Row kernels of the CPU rasterizer (internal to the rasterizer): the texel colours of one
// target row gathered into a colour run, and colour runs written into the target by write
// mode. Each has a portable form and, where the host has AVX2, a vector form chosen once at
// run time; both give the same pixels.
#pragma once

#include <type_traits>

#include "graphics/video_memory.h"
#include "runtime/types.h"

// How a non-zero texel is written: as it is, blended when marked, or modulated (a depth-2
// opaque sprite whose colour bytes all differ from 128; never blended).
enum : int { kWriteOpaque = 0, kWriteSemi = 1, kWriteModulate = 2 };

// What a textured CPU pixel needs: the prepared CLUT or the depth-2 sprite modulation.
struct shading {
  const u8* vram;
  const u8* table;
  u32 page, depth;
  u32 rgb;  // red | green << 8 | blue << 16
  u16 clut[256];
  bool modulate15;  // depth-2 opaque sprite whose colour bytes all differ from 128
  bool semi;
  bool sprite15;  // depth-2 sprite: blends only when semi, never modulated when semi
};

inline int write_mode(const shading& sh) {
  if (sh.sprite15 && !sh.semi) return sh.modulate15 ? kWriteModulate : kWriteOpaque;
  return sh.semi ? kWriteSemi : kWriteOpaque;
}

// Calls f with the texel depth (4-bit, 8-bit, else 15-bit) as a constant of its type.
template <class F>
inline decltype(auto) by_depth(u32 depth, F&& f) {
  if (depth == kDepth4) return f(std::integral_constant<u32, kDepth4>{});
  if (depth == kDepth8) return f(std::integral_constant<u32, kDepth8>{});
  return f(std::integral_constant<u32, kDepth15>{});
}

// The page's part of a texel row address (page x in 128-byte steps, page y at 0x80000).
inline u32 texel_page_bits(u32 page) { return ((page & 15) << 7) | ((page >> 4) & 1) << 19; }

// Byte offset of texel row vv of the page.
inline u32 texel_row(const shading& sh, u32 vv) {
  return ((vv << 11) | texel_page_bits(sh.page)) & kVramByteMask;
}

template <u32 Depth>
inline u16 fetch(const shading& sh, u32 row, u32 uu) {
  if constexpr (Depth == kDepth4) {
    const u8 b = sh.vram[row | (uu >> 1)];
    return sh.clut[(uu & 1) ? b >> 4 : b & 15];
  } else if constexpr (Depth == kDepth8) {
    return sh.clut[sh.vram[(row + uu) & kVramByteMask]];
  } else {
    return vram_load16(sh.vram, row + 2 * uu);
  }
}

// A double that is known to be small, as an integer truncated toward zero.
inline i64 trunc_int(double x) {
  if (!(x > -1.0e15 && x < 1.0e15)) return 0;
  return static_cast<i64>(x);
}

// One scan line of the general path: u and v at column c are ul + (c + 0.5 - xl) du/dx and
// vl + (c + 0.5 - xl) dv/dx, in double precision.
struct scan_row {
  i64 c0, c1;
  double ul, vl, xl, dudx, dvdx;
  double u_at(i64 c) const { return ul + (static_cast<double>(c) + 0.5 - xl) * dudx; }
  double v_at(i64 c) const { return vl + (static_cast<double>(c) + 0.5 - xl) * dvdx; }
};

// Colour runs: colours[i] is the colour of column c0 + i, 0 where the texel is transparent.
struct raster_row_ops {
  // Writes n target pixels (opaque or semi mode) from column c0, each with texel
  // (trunc(u_at(c)), trunc(v_at(c))) evaluated afresh.
  void (*general)(u16* d, const shading& sh, const scan_row& s, i64 c0, i64 n, int mode);
  // Texel column ((u + i du) >> 16) & 255 of the texel row at byte offset row.
  void (*texels_stepped)(u16* colours, const shading& sh, i64 u, i64 du, i64 n, u32 row);
  // Writes a colour run (opaque or semi mode) over n target pixels.
  void (*write)(u16* d, const u16* colours, i64 n, int mode);
  // A box of whole-texel rows (opaque or semi mode): row r of rows takes texels iu, iu + 1, ...
  // (wrapping at the page's 256) of texel row (iv + r) & 255.
  void (*box)(u16* d, i64 pitch, i64 rows, i64 n, const shading& sh, u32 iu, u32 iv, int mode);
};

const raster_row_ops& raster_rows();
// Tests: 1 makes raster_rows() give the portable forms, 0 the best the host has.
void raster_rows_force_portable(int on);
