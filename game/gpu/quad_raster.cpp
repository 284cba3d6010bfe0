#include "game/gpu/quad_raster.h"

#include <cstdlib>

#include "game/gpu/palette_tint.h"
#include "game/gpu/raster_access.h"
#include "graphics/display_packet.h"
#include "graphics/video_memory.h"
#include "runtime/reset.h"

using namespace raster;

namespace {

// Guest address of the palette the last 4-bit or 8-bit quad fetched for its spans (0: none
// yet, every texel is transparent).
u32 g_span_palette = 0;

template <u32 Depth>
constexpr u32 palette_entries() {
  return Depth == kDepth4 ? 16 : 256;
}

// The texel's colour at texel column col of a texture row: a byte offset for the 8-bit and
// 15-bit members, a 4-bit texel offset for the 4-bit one.
template <u32 Depth>
u16 texel_colour(const u8* vram, const palette_view& palette, u32 row, u32 col) {
  if constexpr (Depth == kDepth15) return vram_texel16(vram, row + 2 * col);
  if constexpr (Depth == kDepth8) return palette.at(vram_byte(vram, row + col));
  return palette.at(vram_texel4(vram, row + col));
}

template <u32 Depth>
palette_view span_palette(u32 vram) {
  static const u8 kNoPalette[2 * 256] = {};
  if (Depth == kDepth15 || !g_span_palette) return {kNoPalette, 0, 2 * 256 - 2};
  return palette_view_of(vram, g_span_palette);
}

template <u32 Depth>
void fetch_palette(const quad_packet* q) {
  g_span_palette =
      raster_tint_palette(q->head.red, q->head.green, q->head.blue, q->palette, palette_entries<Depth>());
}

// One axis of the rectangle path. Unmirrored, the run starts at the near corner; mirrored, at
// the far one, and the texels cut at the far end are skipped so that the rest stay aligned.
// Returns false when nothing is drawn; the inputs are 16-bit, so nothing here overflows.
bool clip_rect_axis(i32 near, i32 far, i32& start, i32& size, i32& skip, i32 low, i32 high, i32 clip_size) {
  skip = 0;
  start = far >= near ? near : far;
  if (start >= high) return false;
  if (far >= near) {
    if (start < low) {
      if (start + size <= low) return false;
      skip = low - start;
      start = low;
      size = std::min(size - skip, clip_size);
    } else if (start + size > high) {
      size = high - start;
    }
  } else {
    if (start < low) {
      if (start + size <= low) return false;
      size -= low - start;
      start = low;
      if (size > clip_size) {
        skip = size - clip_size;
        size = clip_size;
      }
    } else if (start + size > high) {
      skip = start + size - high;
      size = high - start;
    }
  }
  return true;
}

template <u32 Depth>
void quad_rectangle(u32 vram, const quad_packet* q, bool semi, i32 width, i32 height) {
  const i32 u3 = q->u3 ? q->u3 : 256, v3 = q->v3 ? q->v3 : 256;
  const i32 du = wdiv(fixed(u3 - q->u0), width);
  const i32 dv = wdiv(fixed(v3 - q->v0), height);
  const raster_clip_record clip = *raster_clip_rect();
  const bool mirror_x = q->x3 < q->x0, mirror_y = q->y3 < q->y0;
  i32 xs, ys, col_skip, row_skip;
  if (!clip_rect_axis(q->x0, q->x3, xs, width, col_skip, clip.left, clip.right, clip.width)) return;
  if (!clip_rect_axis(q->y0, q->y3, ys, height, row_skip, clip.top, clip.bottom, clip.height)) return;
  const i32 u_start = wadd(fixed(q->u0 + mirror_x), wmul(col_skip, du));
  i32 v = wadd(fixed(q->v0 + mirror_y), wmul(row_skip, dv));
  if constexpr (Depth != kDepth15) fetch_palette<Depth>(q);
  const palette_view palette = span_palette<Depth>(vram);

  // Texture rows are stepped as the game steps them: whole lines of dv plus the executable's
  // word for a carry out of v's fraction or for none.
  const bool nibbles = Depth == kDepth4;
  const u32 line = nibbles ? 2 * kVramLineBytes : kVramLineBytes;
  const i32 step_carry = texture_row_step_table.get(nibbles ? kRowStepCarry4 : kRowStepCarry);
  const i32 step_plain = texture_row_step_table.get(nibbles ? kRowStepPlain4 : kRowStepPlain);
  u32 row = (raster_page_base - vram) * (nibbles ? 2 : 1) + static_cast<u32>(v >> 16) * line;

  u8* base = guest_host(vram);
  const i64 step = mirror_x ? -2 : 2;
  const i64 first_x = mirror_x ? static_cast<i64>(xs) + width - 1 : xs;
  for (i32 j = 0; j < height; ++j) {
    const i64 y = mirror_y ? static_cast<i64>(ys) + height - 1 - j : static_cast<i64>(ys) + j;
    const i64 dst = pixel_offset(first_x, y);
    const run_part run = vram_run(dst, width, step);
    offer_machine_after(width);
    i32 u = wadd(u_start, wmul(static_cast<i32>(run.first), du));
    for (i64 i = run.first; i < run.last; ++i) {
      const u16 colour = texel_colour<Depth>(base, palette, row, static_cast<u32>(u >> 16));
      if (colour != 0) put_texel(base + dst + step * i, colour, semi);
      u = wadd(u, du);
    }
    const bool carry = (static_cast<u32>(v) & 0xFFFF) + (static_cast<u32>(dv) & 0xFFFF) > 0xFFFF;
    v = wadd(v, dv);
    row += static_cast<u32>(dv >> 16) * line + static_cast<u32>(carry ? step_carry : step_plain);
  }
}

template <u32 Depth>
void quad_span(i32 left_x, i32 right_x, i32 left_u, i32 left_v, i32 right_u, i32 right_v, i32 y, u32 semi) {
  const u32 vram = video_memory_pointer;
  if (!vram) return;
  const raster_clip_record clip = *raster_clip_rect();
  const i32 xr = right_x >> 16;
  if (xr <= clip.left) return;
  const i32 xl = left_x >> 16;
  if (xl >= clip.right) return;
  i32 w = wsub(right_x, left_x) >> 16;
  if (w == 0) return;  // narrower than one pixel
  const i32 du = wdiv(wsub(right_u, left_u), w);
  const i32 dv = wdiv(wsub(right_v, left_v), w);
  i32 u = left_u, v = left_v, x = xl;
  if (xl < clip.left) {
    const i32 k = wsub(clip.left, xl);
    u = wadd(u, wmul(k, du));
    v = wadd(v, wmul(k, dv));
    w = wsub(w, k);
    x = clip.left;
  }
  // Measured from the right end's pixel, not from the last pixel the count reaches.
  const i32 last = wsub(clip.right, 1);
  if (xr > last) w = wsub(w, wsub(xr, last));
  const i32 count = wadd(w, 1);
  if (count <= 0) return;

  u8* base = guest_host(vram);
  const palette_view palette = span_palette<Depth>(vram);
  const u32 page = (raster_page_base - vram) * (Depth == kDepth4 ? 2 : 1);
  const u32 line = Depth == kDepth4 ? 2 * kVramLineBytes : kVramLineBytes;
  const i64 dst = pixel_offset(x, y >> 16);
  const run_part run = vram_run(dst, count, 2);
  offer_machine_after(run.last - run.first);
  const i32 skip = static_cast<i32>(run.first);
  u = wadd(u, wmul(skip, du));
  v = wadd(v, wmul(skip, dv));
  for (i64 i = run.first; i < run.last; ++i) {
    const u32 row = page + static_cast<u32>(v >> 16) * line;
    const u16 colour = texel_colour<Depth>(base, palette, row, static_cast<u32>(u >> 16));
    if (colour != 0) put_texel(base + dst + 2 * i, colour, semi != 0);
    u = wadd(u, du);
    v = wadd(v, dv);
  }
}

struct vertex {
  i32 x, y, u, v;
};

// One side of the perimeter walk: the vertex it stands on, what is left of its edge and the
// edge's position and steps, all 16.16.
struct walker {
  int at;
  i32 height;
  i32 x, u, v, dx, du, dv;
};

constexpr int kForward[4] = {1, 3, 0, 2};   // 0 -> 1 -> 3 -> 2 -> 0
constexpr int kBackward[4] = {2, 0, 3, 1};  // 0 -> 2 -> 3 -> 1 -> 0

// Sets up the edge from the walker's vertex to its successor; false for an edge that climbs
// (a perimeter that is not y-monotone), which ends the quad.
bool edge_setup(walker& w, const vertex* vx, const int* next) {
  const vertex& p = vx[w.at];
  const vertex& q = vx[next[w.at]];
  w.height = wsub(q.y, p.y);
  if (w.height < 0) return false;
  w.x = fixed(p.x);
  w.u = fixed(p.u);
  w.v = fixed(p.v);
  w.dx = wdiv(fixed(wsub(q.x, p.x)), w.height);
  w.du = wdiv(fixed(wsub(q.u, p.u)), w.height);
  w.dv = wdiv(fixed(wsub(q.v, p.v)), w.height);
  return true;
}

template <u32 Depth>
void quad_polygon(const quad_packet* q, u32 semi) {
  const vertex vx[4] = {{q->x0, q->y0, q->u0, q->v0},
                        {q->x1, q->y1, q->u1 ? q->u1 : 256, q->v1},
                        {q->x2, q->y2, q->u2, q->v2 ? q->v2 : 256},
                        {q->x3, q->y3, q->u3 ? q->u3 : 256, q->v3 ? q->v3 : 256}};
  int top = vx[0].y <= vx[1].y ? 0 : 1;
  if (vx[2].y < vx[top].y) top = 2;
  if (vx[3].y < vx[top].y) top = 3;
  walker fwd = {}, bwd = {};
  fwd.at = vx[kForward[top]].y == vx[top].y ? kForward[top] : top;
  bwd.at = vx[kBackward[top]].y == vx[top].y ? kBackward[top] : top;
  if (vx[kForward[fwd.at]].y == vx[fwd.at].y) return;
  if (!edge_setup(fwd, vx, kForward) || !edge_setup(bwd, vx, kBackward)) return;
  i32 scan = vx[fwd.at].y;
  if constexpr (Depth != kDepth15) fetch_palette<Depth>(q);

  const raster_clip_record clip = *raster_clip_rect();
  do {
    if (fwd.at == kBackward[bwd.at]) return;
    if (fwd.height != 0) {
      while (bwd.height != 0) {
        if (clip.top <= scan && scan < clip.bottom) {
          const bool fwd_left = fwd.x <= bwd.x;
          const walker& l = fwd_left ? fwd : bwd;
          const walker& r = fwd_left ? bwd : fwd;
          quad_span<Depth>(l.x, r.x, l.u, l.v, r.u, r.v, fixed(scan), semi);
        }
        scan = wadd(scan, 1);
        offer_machine_after(1);
        for (walker* w : {&fwd, &bwd}) {
          w->x = wadd(w->x, w->dx);
          w->u = wadd(w->u, w->du);
          w->v = wadd(w->v, w->dv);
          w->height = wsub(w->height, 1);
        }
        if (fwd.height == 0) break;
      }
    }
    if (fwd.height == 0) {
      fwd.at = kForward[fwd.at];
      if (vx[kForward[fwd.at]].y == vx[fwd.at].y) return;
      if (!edge_setup(fwd, vx, kForward)) return;
      scan = vx[fwd.at].y;
    }
    if (bwd.height == 0) {
      bwd.at = kBackward[bwd.at];
      if (vx[kBackward[bwd.at]].y == vx[bwd.at].y) return;
      if (!edge_setup(bwd, vx, kBackward)) return;
    }
  } while (fwd.at != bwd.at);
}

template <u32 Depth>
void quad_raster(u32 packet, u32 semi) {
  const u32 vram = video_memory_pointer;
  if (!vram) return;
  const quad_packet* q = guest_rec<quad_packet>(packet);
  const i32 width = std::abs(q->x3 - q->x0), height = std::abs(q->y3 - q->y0);
  if (width > 0 && height > 0 && q->x2 == q->x0 && q->x1 == q->x3 && q->y1 == q->y0 && q->y2 == q->y3)
    quad_rectangle<Depth>(vram, q, semi != 0, width, height);
  else
    quad_polygon<Depth>(q, semi);
}

void span_reset() { g_span_palette = 0; }
TOV_ON_RESET(span_reset);

}  // namespace

void quad_raster_4bit(u32 packet, u32 semi) { quad_raster<kDepth4>(packet, semi); }
void quad_raster_8bit(u32 packet, u32 semi) { quad_raster<kDepth8>(packet, semi); }
void quad_raster_15bit(u32 packet, u32 semi) { quad_raster<kDepth15>(packet, semi); }

void quad_span_4bit(i32 left_x, i32 right_x, i32 left_u, i32 left_v, i32 right_u, i32 right_v, i32 y,
                    u32 semi) {
  quad_span<kDepth4>(left_x, right_x, left_u, left_v, right_u, right_v, y, semi);
}
void quad_span_8bit(i32 left_x, i32 right_x, i32 left_u, i32 left_v, i32 right_u, i32 right_v, i32 y,
                    u32 semi) {
  quad_span<kDepth8>(left_x, right_x, left_u, left_v, right_u, right_v, y, semi);
}
void quad_span_15bit(i32 left_x, i32 right_x, i32 left_u, i32 left_v, i32 right_u, i32 right_v, i32 y,
                     u32 semi) {
  quad_span<kDepth15>(left_x, right_x, left_u, left_v, right_u, right_v, y, semi);
}
