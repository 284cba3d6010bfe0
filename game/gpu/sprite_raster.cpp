#include "game/gpu/sprite_raster.h"

#include "game/gpu/palette_tint.h"
#include "game/gpu/raster_access.h"
#include "graphics/display_packet.h"
#include "graphics/video_memory.h"

using namespace raster;

namespace {

// Clips one axis of a sprite: position, texel coordinate and size. A sprite that overhangs
// the low edge is cut to the clip's size and not tested against the high edge again, as the
// game does. The inputs are 16-bit, so nothing here can overflow.
bool clip_sprite_axis(i32& pos, i32& tex, i32& size, i32 low, i32 high, i32 clip_size) {
  if (pos >= high) return false;
  if (pos < low) {
    if (pos + size <= low) return false;
    tex += low - pos;
    size = std::min(pos + size - low, clip_size);
    pos = low;
  } else if (pos + size >= high) {
    size = high - pos;
  }
  return true;
}

enum class sprite_kind { opaque, modulated, semi };

// One row of texels onto one row of pixels, both inside video memory without wrapping:
// the common case, written so that the compiler can widen it.
void row15_direct(u8* dst, const u8* src, i64 n, bool semi) {
  if (!semi) {
    for (i64 i = 0; i < n; ++i) {
      const u16 t = ld16(src + 2 * i);
      st16(dst + 2 * i, t ? t : ld16(dst + 2 * i));
    }
  } else {
    for (i64 i = 0; i < n; ++i) {
      const u16 t = ld16(src + 2 * i);
      const u16 d = ld16(dst + 2 * i);
      st16(dst + 2 * i, t == 0 ? d : (t & 0x8000) ? vram_blend(d, t) : t);
    }
  }
}

template <u32 Depth, bool Semi>
void raster_sprite(u32 packet) {
  const u32 vram = video_memory_pointer;
  if (!vram) return;
  const sprite_packet* p = guest_rec<sprite_packet>(packet);
  i32 x = p->x, y = p->y, u = p->u, v = p->v, width = p->width, height = p->height;
  const u32 rgb = p->head.red | p->head.green << 8 | p->head.blue << 16;

  palette_view palette = {};
  if constexpr (Depth != kDepth15)
    palette = palette_view_of(vram, raster_tint_palette(p->head.red, p->head.green, p->head.blue, p->palette,
                                                        Depth == kDepth4 ? 16 : 256));
  // One channel of 128 switches modulation off for all three.
  const bool modulate =
      Depth == kDepth15 && !Semi && p->head.red != 128 && p->head.green != 128 && p->head.blue != 128;

  if (width < 1 || height < 1) return;
  const raster_clip_record clip = *raster_clip_rect();
  if (!clip_sprite_axis(x, u, width, clip.left, clip.right, clip.width)) return;
  if (!clip_sprite_axis(y, v, height, clip.top, clip.bottom, clip.height)) return;

  u8* base = guest_host(vram);
  const u8* table = guest_host(colour_modulation_table.addr);
  const u32 page = raster_page_base - vram;
  if constexpr (Depth == kDepth15) {
    // The whole block inside video memory, source and destination: no wrap, no drop.
    const i64 dst = pixel_offset(x, y), src = static_cast<i64>(page) + pixel_offset(u, v);
    const i64 extent = pixel_offset(width - 1, height - 1);
    if (!modulate && dst >= 0 && dst + extent <= kVramBytes - 2 && (src & 1) == 0 &&
        src + extent <= kVramBytes - 2) {
      for (i32 j = 0; j < height; ++j) {
        row15_direct(base + dst + j * kVramLineBytes, base + src + j * kVramLineBytes, width, Semi);
        offer_machine_after(width);
      }
      return;
    }
  }
  for (i32 j = 0; j < height; ++j) {
    offer_machine_after(width);
    const i64 dst = pixel_offset(x, static_cast<i64>(y) + j);
    const run_part run = vram_run(dst, width, 2);
    if (run.first >= run.last) continue;
    const u32 row = page + static_cast<u32>(v + j) * kVramLineBytes;
    const u32 col = static_cast<u32>(u) + static_cast<u32>(run.first);
    const i64 n = run.last - run.first;
    u8* out = base + dst + 2 * run.first;
    if constexpr (Depth == kDepth15) {
      const u32 src = row + 2 * col;
      if (!modulate && (src & 1) == 0 && src <= kVramBytes - 2 * n) {
        row15_direct(out, base + src, n, Semi);
        continue;
      }
      for (i64 i = 0; i < n; ++i) {
        const u16 t = vram_texel16(base, src + 2 * static_cast<u32>(i));
        if (t == 0) continue;
        if (modulate)
          st16(out + 2 * i, vram_modulate(table, rgb, t, false));
        else
          put_texel(out + 2 * i, t, Semi);
      }
    } else {
      for (i64 i = 0; i < n; ++i) {
        const u32 c = col + static_cast<u32>(i);
        const u32 index = Depth == kDepth4 ? vram_texel4(base, 2 * row + c) : vram_byte(base, row + c);
        const u16 colour = palette.at(index);
        if (colour != 0) put_texel(out + 2 * i, colour, Semi);
      }
    }
  }
}

// Floor of a / b for b > 0.
i64 floor_div(i64 a, i64 b) { return a >= 0 ? a / b : -((-a + b - 1) / b); }

}  // namespace

void raster_sprite_4bit(u32 packet) { raster_sprite<kDepth4, false>(packet); }
void raster_sprite_8bit(u32 packet) { raster_sprite<kDepth8, false>(packet); }
void raster_sprite_15bit(u32 packet) { raster_sprite<kDepth15, false>(packet); }
void raster_sprite_4bit_semi(u32 packet) { raster_sprite<kDepth4, true>(packet); }
void raster_sprite_8bit_semi(u32 packet) { raster_sprite<kDepth8, true>(packet); }
void raster_sprite_15bit_semi(u32 packet) { raster_sprite<kDepth15, true>(packet); }

void raster_fill_rect(i32 x, i32 y, i32 width, i32 height, u32 colour, u32 semi) {
  const u32 vram = video_memory_pointer;
  if (!vram) return;
  const raster_clip_record clip = *raster_clip_rect();
  if (x >= clip.right || wadd(x, width) <= clip.left || y >= clip.bottom || wadd(y, height) <= clip.top)
    return;
  // Cut on both sides, never by the clip's size.
  if (x < clip.left) {
    width = wsub(width, wsub(clip.left, x));
    x = clip.left;
  }
  if (wadd(x, width) > clip.right) width = wsub(clip.right, x);
  if (y < clip.top) {
    height = wsub(height, wsub(clip.top, y));
    y = clip.top;
  }
  if (wadd(y, height) > clip.bottom) height = wsub(clip.bottom, y);
  if (width <= 0 || height <= 0) return;

  u8* base = guest_host(vram);
  const u16 c = static_cast<u16>(colour);
  // Only rows that touch video memory matter. A clip wider than video memory can make rows
  // that cover all of it; after the first few of those (the blend settles within six) more
  // change nothing, so they are passed over.
  const i64 x2 = 2 * static_cast<i64>(x);
  const i64 span = 2 * (static_cast<i64>(width) - 1);
  const i64 first = std::max<i64>(0, floor_div(-x2 - span + kVramLineBytes - 1, kVramLineBytes) - y);
  const int settle = semi ? 8 : 1;
  int whole_rows = 0;
  for (i64 j = first; j < height; ++j) {
    const i64 dst = pixel_offset(x, y + j);
    offer_machine_after(std::min<i64>(width, kVramBytes / 2));
    if (dst > kVramBytes - 2) break;
    if (dst <= 0 && dst + span >= kVramBytes - 2 && ++whole_rows > settle) {
      j = std::max(j, floor_div(-x2, kVramLineBytes) - y);  // the last row that starts at or before 0
      continue;
    }
    const run_part run = vram_run(dst, width, 2);
    u8* out = base + dst + 2 * run.first;
    const i64 n = run.last - run.first;
    if (!semi) {
      for (i64 i = 0; i < n; ++i) st16(out + 2 * i, c);
    } else {
      for (i64 i = 0; i < n; ++i) st16(out + 2 * i, vram_blend(ld16(out + 2 * i), c));
    }
  }
}
