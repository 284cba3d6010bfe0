// Row kernels of the CPU rasterizer. The vector forms address texels exactly as the portable
// forms do (every address wrapped inside video memory) and evaluate u and v with the same
// double operations in the same order (no contraction), so that both give the same pixels.
#include "graphics/raster_rows.h"

#include <immintrin.h>

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

// Calls f with the write mode (semi, else opaque) as a constant of its type.
template <class F>
inline void by_mode(int mode, F&& f) {
  if (mode == kWriteSemi)
    f(std::integral_constant<int, kWriteSemi>{});
  else
    f(std::integral_constant<int, kWriteOpaque>{});
}

// --- portable forms --------------------------------------------------------------------

template <u32 Depth>
void general_portable(u16* out, const shading& sh, const scan_row& s, i64 c0, i64 n) {
  for (i64 i = 0; i < n; ++i) {
    const i64 iu = trunc_int(s.u_at(c0 + i)), iv = trunc_int(s.v_at(c0 + i));
    out[i] = fetch<Depth>(sh, texel_row(sh, static_cast<u32>(iv) & 255), static_cast<u32>(iu) & 255);
  }
}

template <u32 Depth>
void stepped_portable(u16* out, const shading& sh, i64 u, i64 du, i64 n, u32 row) {
  for (i64 i = 0; i < n; ++i, u += du) out[i] = fetch<Depth>(sh, row, static_cast<u32>(u >> 16) & 255);
}

void texels_stepped_portable(u16* out, const shading& sh, i64 u, i64 du, i64 n, u32 row) {
  by_depth(sh.depth, [&](auto depth) { stepped_portable<depth.value>(out, sh, u, du, n, row); });
}

void write_portable(u16* d, const u16* colours, i64 n, int mode) {
  if (mode == kWriteSemi) {
    for (i64 i = 0; i < n; ++i)
      if (const u16 c = colours[i]) d[i] = (c & 0x8000) ? vram_blend(d[i], c) : c;
    return;
  }
  for (i64 i = 0; i < n; ++i)
    if (const u16 c = colours[i]) d[i] = c;
}

void general_row_portable(u16* d, const shading& sh, const scan_row& s, i64 c0, i64 n, int mode) {
  u16 colours[256];
  for (i64 i = 0; i < n; i += 256) {
    const i64 m = std::min<i64>(256, n - i);
    by_depth(sh.depth, [&](auto depth) { general_portable<depth.value>(colours, sh, s, c0 + i, m); });
    write_portable(d + i, colours, m, mode);
  }
}

void box_portable(u16* d, i64 pitch, i64 rows, i64 n, const shading& sh, u32 iu, u32 iv, int mode) {
  u16 colours[256];
  for (i64 r = 0; r < rows; ++r, d += pitch) {
    const u32 row = texel_row(sh, (iv + static_cast<u32>(r)) & 255);
    for (i64 c = 0, u = iu; c < n; u = 0) {
      const i64 len = std::min<i64>(n - c, 256 - u);
      texels_stepped_portable(colours, sh, u * 65536, 65536, len, row);
      write_portable(d + c, colours, len, mode);
      c += len;
    }
  }
}

constexpr raster_row_ops kPortable = {general_row_portable, texels_stepped_portable, write_portable,
                                      box_portable};

// --- AVX2 forms ------------------------------------------------------------------------
//
// Texel addresses are computed eight lanes at a time and the texels read one by one (the
// hardware gathers of the hosts measured are slower than plain loads). Colour runs go through
// memory in 16-byte pieces, stored and loaded alike, so that loads are served from the stores.

#define TOV_AVX2 __attribute__((target("avx2")))

// Byte addresses (and for 4-bit texels the nibble shift) of eight texels of texel row row.
template <u32 Depth>
struct lanes {
  alignas(32) u32 at[8];
  alignas(32) u32 shift[8];
};

template <u32 Depth>
TOV_AVX2 inline void address8(lanes<Depth>& l, __m256i row, __m256i iu) {
  __m256i a;
  if constexpr (Depth == kDepth15) {
    a = _mm256_and_si256(_mm256_add_epi32(row, _mm256_slli_epi32(iu, 1)), _mm256_set1_epi32(kVramWordMask));
  } else if constexpr (Depth == kDepth8) {
    a = _mm256_and_si256(_mm256_add_epi32(row, iu), _mm256_set1_epi32(kVramByteMask));
  } else {
    a = _mm256_or_si256(row, _mm256_srli_epi32(iu, 1));
    _mm256_store_si256(reinterpret_cast<__m256i*>(l.shift),
                       _mm256_slli_epi32(_mm256_and_si256(iu, _mm256_set1_epi32(1)), 2));
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(l.at), a);
}

template <u32 Depth>
TOV_AVX2 inline u16 texel_at(const shading& sh, const lanes<Depth>& l, int k) {
  if constexpr (Depth == kDepth15) {
    u16 c;
    std::memcpy(&c, sh.vram + l.at[k], 2);
    return c;
  } else if constexpr (Depth == kDepth8) {
    return sh.clut[sh.vram[l.at[k]]];
  } else {
    return sh.clut[(sh.vram[l.at[k]] >> l.shift[k]) & 15];
  }
}

template <u32 Depth>
TOV_AVX2 inline __m128i fetch8(const shading& sh, const lanes<Depth>& l) {
  return _mm_setr_epi16(static_cast<short>(texel_at(sh, l, 0)), static_cast<short>(texel_at(sh, l, 1)),
                        static_cast<short>(texel_at(sh, l, 2)), static_cast<short>(texel_at(sh, l, 3)),
                        static_cast<short>(texel_at(sh, l, 4)), static_cast<short>(texel_at(sh, l, 5)),
                        static_cast<short>(texel_at(sh, l, 6)), static_cast<short>(texel_at(sh, l, 7)));
}

// Eight pixels: the colour where it is not 0, blended when semi and marked.
template <int Mode>
TOV_AVX2 inline __m128i put8(__m128i dst, __m128i c) {
  const __m128i clear = _mm_cmpeq_epi16(c, _mm_setzero_si128());
  if constexpr (Mode == kWriteSemi) {
    const __m128i half = _mm_set1_epi16(0x3DEF);
    const __m128i blend =
        _mm_add_epi16(_mm_and_si128(_mm_srli_epi16(dst, 1), half), _mm_and_si128(_mm_srli_epi16(c, 1), half));
    c = _mm_blendv_epi8(c, blend, _mm_srai_epi16(c, 15));
  }
  return _mm_blendv_epi8(c, dst, clear);
}

template <int Mode>
TOV_AVX2 inline void put8_at(u16* d, __m128i c) {
  __m128i* p = reinterpret_cast<__m128i*>(d);
  _mm_storeu_si128(p, put8<Mode>(_mm_loadu_si128(p), c));
}

// The last n < 8 pixels of a run from eight computed colours.
template <int Mode>
TOV_AVX2 inline void put_tail(u16* d, __m128i c, i64 n) {
  alignas(16) u16 colours[8];
  _mm_store_si128(reinterpret_cast<__m128i*>(colours), c);
  write_portable(d, colours, n, Mode);
}

// The row's pixels directly; eight at a time, two groups of four doubles per coordinate.
template <u32 Depth, int Mode>
TOV_AVX2 void general_avx2(u16* d, const shading& sh, const scan_row& s, i64 c0, i64 n) {
  // The computed u and v are monotonic in c (every step rounds monotonically), so the ends of
  // the eight-pixel blocks bound them all: inside 32 bits, no lane needs a check.
  constexpr double kLimit = 1073741824.0;
  const i64 last = c0 + ((n + 7) & ~i64{7}) - 1;
  const double u0 = s.u_at(c0), u1 = s.u_at(last), v0 = s.v_at(c0), v1 = s.v_at(last);
  if (!(u0 > -kLimit && u0 < kLimit && u1 > -kLimit && u1 < kLimit && v0 > -kLimit && v0 < kLimit &&
        v1 > -kLimit && v1 < kLimit))
    return general_row_portable(d, sh, s, c0, n, Mode);
  const __m256d xl = _mm256_set1_pd(s.xl), ul = _mm256_set1_pd(s.ul), vl = _mm256_set1_pd(s.vl);
  const __m256d dudx = _mm256_set1_pd(s.dudx), dvdx = _mm256_set1_pd(s.dvdx), eight = _mm256_set1_pd(8.0);
  // Pixel centres c + 0.5, exact for any column of a target.
  __m256d lo = _mm256_setr_pd(static_cast<double>(c0) + 0.5, static_cast<double>(c0 + 1) + 0.5,
                              static_cast<double>(c0 + 2) + 0.5, static_cast<double>(c0 + 3) + 0.5);
  __m256d hi = _mm256_add_pd(lo, _mm256_set1_pd(4.0));
  const __m256i m255 = _mm256_set1_epi32(255);
  const __m256i page = _mm256_set1_epi32(static_cast<int>(texel_page_bits(sh.page)));
  lanes<Depth> l;
  for (i64 i = 0; i < n; i += 8, lo = _mm256_add_pd(lo, eight), hi = _mm256_add_pd(hi, eight)) {
    const __m256d tl = _mm256_sub_pd(lo, xl), th = _mm256_sub_pd(hi, xl);
    const __m256i iu = _mm256_set_m128i(_mm256_cvttpd_epi32(_mm256_add_pd(ul, _mm256_mul_pd(th, dudx))),
                                        _mm256_cvttpd_epi32(_mm256_add_pd(ul, _mm256_mul_pd(tl, dudx))));
    const __m256i iv = _mm256_set_m128i(_mm256_cvttpd_epi32(_mm256_add_pd(vl, _mm256_mul_pd(th, dvdx))),
                                        _mm256_cvttpd_epi32(_mm256_add_pd(vl, _mm256_mul_pd(tl, dvdx))));
    address8(l, _mm256_or_si256(_mm256_slli_epi32(_mm256_and_si256(iv, m255), 11), page),
             _mm256_and_si256(iu, m255));
    if constexpr (Mode == kWriteOpaque) {
      const i64 m = std::min<i64>(8, n - i);
      for (int k = 0; k < m; ++k)
        if (const u16 c = texel_at(sh, l, k)) d[i + k] = c;
      continue;
    }
    const __m128i c = fetch8(sh, l);
    if (n - i >= 8)
      put8_at<Mode>(d + i, c);
    else
      put_tail<Mode>(d + i, c, n - i);
  }
}

TOV_AVX2 void general_row_avx2(u16* d, const shading& sh, const scan_row& s, i64 c0, i64 n, int mode) {
  by_depth(sh.depth, [&](auto depth) {
    by_mode(mode, [&](auto m) { general_avx2<depth.value, m.value>(d, sh, s, c0, n); });
  });
}

template <u32 Depth>
TOV_AVX2 void stepped_avx2(u16* out, const shading& sh, i64 u, i64 du, i64 n, u32 row) {
  // Lanes of 32 bits hold u exactly while the whole run stays well inside them.
  constexpr i64 kLimit = i64{1} << 30;
  const i64 last = u + (n + 8) * du;
  if (u <= -kLimit || u >= kLimit || last <= -kLimit || last >= kLimit || du <= -kLimit / 8 ||
      du >= kLimit / 8)
    return stepped_portable<Depth>(out, sh, u, du, n, row);
  const int du32 = static_cast<int>(du);
  __m256i uv = _mm256_add_epi32(
      _mm256_set1_epi32(static_cast<int>(u)),
      _mm256_mullo_epi32(_mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7), _mm256_set1_epi32(du32)));
  const __m256i step = _mm256_set1_epi32(8 * du32), m255 = _mm256_set1_epi32(255);
  const __m256i rows = _mm256_set1_epi32(static_cast<int>(row));
  lanes<Depth> l;
  i64 i = 0;
  for (; i + 8 <= n; i += 8, uv = _mm256_add_epi32(uv, step)) {
    address8(l, rows, _mm256_and_si256(_mm256_srai_epi32(uv, 16), m255));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), fetch8(sh, l));
  }
  stepped_portable<Depth>(out + i, sh, u + i * du, du, n - i, row);
}

TOV_AVX2 void texels_stepped_avx2(u16* out, const shading& sh, i64 u, i64 du, i64 n, u32 row) {
  by_depth(sh.depth, [&](auto depth) { stepped_avx2<depth.value>(out, sh, u, du, n, row); });
}

template <int Mode>
TOV_AVX2 void write8(u16* d, const u16* colours, i64 n) {
  i64 i = 0;
  for (; i + 8 <= n; i += 8)
    put8_at<Mode>(d + i, _mm_loadu_si128(reinterpret_cast<const __m128i*>(colours + i)));
  write_portable(d + i, colours + i, n - i, Mode);
}

TOV_AVX2 void write_avx2(u16* d, const u16* colours, i64 n, int mode) {
  by_mode(mode, [&](auto m) { write8<m.value>(d, colours, n); });
}

// Sixteen pixels: the colour where it is not 0, blended when semi and marked.
template <int Mode>
TOV_AVX2 inline __m256i put16(__m256i dst, __m256i c) {
  const __m256i clear = _mm256_cmpeq_epi16(c, _mm256_setzero_si256());
  if constexpr (Mode == kWriteSemi) {
    const __m256i half = _mm256_set1_epi16(0x3DEF);
    const __m256i blend = _mm256_add_epi16(_mm256_and_si256(_mm256_srli_epi16(dst, 1), half),
                                           _mm256_and_si256(_mm256_srli_epi16(c, 1), half));
    c = _mm256_blendv_epi8(c, blend, _mm256_srai_epi16(c, 15));
  }
  return _mm256_blendv_epi8(c, dst, clear);
}

// A run of 15-bit texels straight from video memory (not stored just before), sixteen at a time.
template <int Mode>
TOV_AVX2 void write_texels15(u16* d, const u8* texels, i64 n) {
  i64 i = 0;
  for (; i + 16 <= n; i += 16) {
    __m256i* p = reinterpret_cast<__m256i*>(d + i);
    const __m256i c = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + 2 * i));
    _mm256_storeu_si256(p, put16<Mode>(_mm256_loadu_si256(p), c));
  }
  write8<Mode>(d + i, reinterpret_cast<const u16*>(texels + 2 * i), n - i);
}

// A put16 of sixteen pixels at d.
template <int Mode>
TOV_AVX2 inline void put16_at(u16* d, __m256i c) {
  __m256i* p = reinterpret_cast<__m256i*>(d);
  _mm256_storeu_si256(p, put16<Mode>(_mm256_loadu_si256(p), c));
}

// 4-bit texels from column iu (len of them, not past the page's 256), two nibbles a byte,
// looked up 32 at a time in the colour table held in registers (its low bytes and its high
// bytes, in both halves), and written at once.
template <int Mode>
TOV_AVX2 void whole4(u16* d, const shading& sh, u32 row, u32 iu, i64 len, __m256i tab_lo, __m256i tab_hi) {
  const u8* s = sh.vram + row;
  i64 i = 0;
  if (iu & 1) {
    const u16 c = sh.clut[s[iu >> 1] >> 4];
    write_portable(d, &c, 1, Mode);
    i = 1;
  }
  const __m128i nibble = _mm_set1_epi8(15);
  for (; i + 32 <= len; i += 32) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + ((iu + i) >> 1)));
    const __m128i lo = _mm_and_si128(b, nibble), hi = _mm_and_si128(_mm_srli_epi16(b, 4), nibble);
    const __m256i index = _mm256_set_m128i(_mm_unpackhi_epi8(lo, hi), _mm_unpacklo_epi8(lo, hi));
    const __m256i cl = _mm256_shuffle_epi8(tab_lo, index), ch = _mm256_shuffle_epi8(tab_hi, index);
    // Texels 0-7 and 16-23, then 8-15 and 24-31, put back in order.
    const __m256i x = _mm256_unpacklo_epi8(cl, ch), y = _mm256_unpackhi_epi8(cl, ch);
    put16_at<Mode>(d + i, _mm256_permute2x128_si256(x, y, 0x20));
    put16_at<Mode>(d + i + 16, _mm256_permute2x128_si256(x, y, 0x31));
  }
  const __m128i lo16 = _mm256_castsi256_si128(tab_lo), hi16 = _mm256_castsi256_si128(tab_hi);
  for (; i + 16 <= len; i += 16) {
    const __m128i b = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(s + ((iu + i) >> 1)));
    const __m128i index =
        _mm_unpacklo_epi8(_mm_and_si128(b, nibble), _mm_and_si128(_mm_srli_epi16(b, 4), nibble));
    const __m128i cl = _mm_shuffle_epi8(lo16, index), ch = _mm_shuffle_epi8(hi16, index);
    put8_at<Mode>(d + i, _mm_unpacklo_epi8(cl, ch));
    put8_at<Mode>(d + i + 8, _mm_unpackhi_epi8(cl, ch));
  }
  for (; i < len; ++i) {
    const u16 c = fetch<kDepth4>(sh, row, iu + static_cast<u32>(i));
    write_portable(d + i, &c, 1, Mode);
  }
}

// 8-bit texels from column iu, contiguous in video memory.
template <int Mode>
TOV_AVX2 void whole8(u16* d, const shading& sh, const u8* s, i64 len) {
  i64 i = 0;
  for (; i + 8 <= len; i += 8) {
    const __m128i c =
        _mm_setr_epi16(static_cast<short>(sh.clut[s[i]]), static_cast<short>(sh.clut[s[i + 1]]),
                       static_cast<short>(sh.clut[s[i + 2]]), static_cast<short>(sh.clut[s[i + 3]]),
                       static_cast<short>(sh.clut[s[i + 4]]), static_cast<short>(sh.clut[s[i + 5]]),
                       static_cast<short>(sh.clut[s[i + 6]]), static_cast<short>(sh.clut[s[i + 7]]));
    put8_at<Mode>(d + i, c);
  }
  for (; i < len; ++i) write_portable(d + i, &sh.clut[s[i]], 1, Mode);
}

template <u32 Depth, int Mode>
TOV_AVX2 void box_t(u16* d, i64 pitch, i64 rows, i64 n, const shading& sh, u32 iu, u32 iv) {
  __m256i tab_lo = _mm256_setzero_si256(), tab_hi = tab_lo;
  if constexpr (Depth == kDepth4) {
    alignas(16) u8 lo[16], hi[16];
    for (int k = 0; k < 16; ++k)
      lo[k] = static_cast<u8>(sh.clut[k]), hi[k] = static_cast<u8>(sh.clut[k] >> 8);
    tab_lo = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(lo)));
    tab_hi = _mm256_broadcastsi128_si256(_mm_load_si128(reinterpret_cast<const __m128i*>(hi)));
  }
  // The common box: no row wraps at the page's 256 texels nor at the end of video memory
  // (a 4-bit row never leaves its 128-byte page row).
  const u32 last_v = iv + rows - 1 > 255 ? 255 : static_cast<u32>(iv + rows - 1);
  const u32 last_row = texel_row(sh, last_v);
  const bool plain =
      iu + n <= 256 && (Depth == kDepth4 || (Depth == kDepth8 && last_row + iu + n <= kVramBytes) ||
                        (Depth == kDepth15 && last_row + 2 * (iu + n) <= kVramBytes));
  alignas(32) u16 colours[256];
  for (i64 r = 0; r < rows; ++r, d += pitch) {
    // Target rows far apart miss the caches: the rows ahead, and the pixels two boxes to the
    // right (where a layer of tiles drawn row by row goes on), are asked for early.
    if (r + 4 < rows) __builtin_prefetch(d + 4 * pitch, 1);
    __builtin_prefetch(d + 2 * n, 1);
    const u32 row = texel_row(sh, (iv + static_cast<u32>(r)) & 255);
    for (i64 c = 0, u = iu; c < n; u = 0) {
      const i64 len = plain ? n : std::min<i64>(n - c, 256 - u);
      if constexpr (Depth == kDepth4) {
        whole4<Mode>(d + c, sh, row, static_cast<u32>(u), len, tab_lo, tab_hi);
      } else if (Depth == kDepth8 && (plain || row + u + len <= kVramBytes)) {
        whole8<Mode>(d + c, sh, sh.vram + row + u, len);
      } else if (Depth == kDepth15 && (plain || row + 2 * (u + len) <= kVramBytes)) {
        write_texels15<Mode>(d + c, sh.vram + row + 2 * u, len);
      } else {
        stepped_portable<Depth>(colours, sh, u * 65536, 65536, len, row);
        write_portable(d + c, colours, len, Mode);
      }
      c += len;
    }
  }
}

TOV_AVX2 void box_avx2(u16* d, i64 pitch, i64 rows, i64 n, const shading& sh, u32 iu, u32 iv, int mode) {
  by_depth(sh.depth, [&](auto depth) {
    by_mode(mode, [&](auto m) { box_t<depth.value, m.value>(d, pitch, rows, n, sh, iu, iv); });
  });
}

constexpr raster_row_ops kAvx2 = {general_row_avx2, texels_stepped_avx2, write_avx2, box_avx2};

int g_force_portable = 0;

}  // namespace

const raster_row_ops& raster_rows() {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  return avx2 && !g_force_portable ? kAvx2 : kPortable;
}

void raster_rows_force_portable(int on) { g_force_portable = on; }
