// What the game's software rasterizers share: 32-bit arithmetic that wraps like the game's,
// texel and palette reads that wrap at the end of video memory, and the part of a pixel run
// that lies inside it (writes outside are dropped). Inside video memory the game's linear
// addressing holds: a run past x 1023 goes on in the next line.
#pragma once

#include <algorithm>
#include <cstring>

#include "graphics/video_memory.h"
#include "runtime/guest_mem.h"
#include "runtime/recomp.h"
#include "runtime/types.h"

namespace raster {

inline constexpr i32 wadd(i32 a, i32 b) {
  return static_cast<i32>(static_cast<u32>(a) + static_cast<u32>(b));
}
inline constexpr i32 wsub(i32 a, i32 b) {
  return static_cast<i32>(static_cast<u32>(a) - static_cast<u32>(b));
}
inline constexpr i32 wmul(i32 a, i32 b) {
  return static_cast<i32>(static_cast<u32>(a) * static_cast<u32>(b));
}
inline constexpr i32 fixed(i32 a) { return static_cast<i32>(static_cast<u32>(a) << 16); }
// Truncating 32-bit quotient; a count of 0 gives 0 (and the one overflowing case wraps).
inline constexpr i32 wdiv(i32 n, i32 d) {
  if (d == 0) return 0;
  if (d == -1) return wsub(0, n);
  return n / d;
}

// The game's pixel loops offer the machine every 65,536 iterations like every recompiled
// loop; here they count a row's pixels at its end, so the loops themselves stay tight.
inline void offer_machine_after(i64 iterations) {
  g_backedges += static_cast<u32>(iterations);
  if (g_backedges > 0xFFFF) recomp_backedge();
}

inline u8 vram_byte(const u8* vram, u32 offset) { return vram[offset & kVramByteMask]; }
// A texel word at any byte offset, each byte wrapped at 1 MB.
inline u16 vram_texel16(const u8* vram, u32 offset) {
  return static_cast<u16>(vram[offset & kVramByteMask] | vram[(offset + 1) & kVramByteMask] << 8);
}
// A 4-bit texel at a texel offset (two per byte, the low nibble first).
inline u32 vram_texel4(const u8* vram, u32 nibble) {
  return (vram[(nibble >> 1) & kVramByteMask] >> ((nibble & 1) * 4)) & 15;
}

inline u16 ld16(const u8* p) {
  u16 v;
  std::memcpy(&v, p, 2);
  return v;
}
inline void st16(u8* p, u16 v) { std::memcpy(p, &v, 2); }

// The colours a palette rasterizer draws with, as raster_tint_palette returned them: either
// the palette itself in video memory (read wrapped at 1 MB, and read afresh per texel, since
// a packet may draw over its own palette) or the tint buffer.
struct palette_view {
  const u8* base;
  u32 offset;
  u32 mask;
  u16 at(u32 index) const { return ld16(base + ((offset + 2 * index) & mask)); }
};

inline palette_view palette_view_of(u32 vram, u32 address) {
  const u32 in_vram = address - vram;
  if (in_vram < kVramBytes) return {guest_host(vram), in_vram, kVramWordMask};
  return {guest_host(address), 0, ~0u};
}

// Indices [first, last) of the pixels of a run of n from byte offset start (even), stepping
// step bytes (+2 or -2), that lie inside video memory.
struct run_part {
  i64 first, last;
};
inline run_part vram_run(i64 start, i64 n, i64 step) {
  i64 first, last;
  if (step > 0) {
    first = start >= 0 ? 0 : (-start + 1) / 2;
    last = start > kVramBytes - 2 ? 0 : (kVramBytes - 2 - start) / 2 + 1;
  } else {
    first = start <= kVramBytes - 2 ? 0 : (start - (kVramBytes - 2) + 1) / 2;
    last = start < 0 ? 0 : start / 2 + 1;
  }
  first = std::max<i64>(first, 0);
  last = std::min<i64>(last, n);
  return {first, std::max(first, last)};
}

inline i64 pixel_offset(i64 x, i64 y) { return y * kVramLineBytes + x * 2; }

// The pixel rule of the textured rasterizers, for a colour that is not 0.
inline void put_texel(u8* pixel, u16 colour, bool semi) {
  st16(pixel, semi && (colour & 0x8000) ? vram_blend(ld16(pixel), colour) : colour);
}

}  // namespace raster
