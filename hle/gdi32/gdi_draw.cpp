// Blits with nearest-neighbour stretching and format conversion, fills, frames, lines, pixels
// and the bitmap objects that give memory DCs their pixels. Every loop runs over the rectangle
// already cut to the destination store and clip, and to the source.
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "hle/gdi32/gdi_blit.h"
#include "hle/gdi32/gdi_internal.h"
#include "runtime/hle.h"

namespace {

// Turns guest handles into DCs and objects, moves logical coordinates to device pixels by the two
// DC origins, and writes into the DC's pixel store. Fills, frames and rectangles go through
// fill_logical to gdi_fill_device, which does the cutting; lines and single pixels cut for
// themselves, and blits hand over to gdi_blt. Drawing on a window DC first advances the window's
// sequence number through gdi_window_drawn, and blits also present the window afterwards. The
// bitmap makers place a store in an object slot; selecting the bitmap copies that store, with its
// raw pointers, into a DC.
constexpr u64 kMaxStoreBytes = 1ull << 30;

// Callers must have checked both stores. The present comes last so that the window hook runs when
// the copy is finished.
void blt(tov_gdi_dc* dst, i32 dx, i32 dy, i32 dw, i32 dh, const tov_gdi_dc* src, i32 sx, i32 sy, i32 sw,
         i32 sh) {
  gdi_window_drawn(dst);
  gdi_blt(dst, dx, dy, dw, dh, src->store, sx, sy, sw, sh);
  if (dst->window_dc) gdi_window_present();
}

// A memory DC has null pixels until a bitmap is selected into it, so a live handle alone does not
// mean there is something to draw on.
bool has_store(const tov_gdi_dc* dc) { return dc && dc->store.pixels; }

// Logical rectangle to device pixels, normalised, then filled.
void fill_logical(tov_gdi_dc* dc, i64 l, i64 t, i64 r, i64 b, u32 colour) {
  // The sums are made in 64 bits, so coordinates near the 32-bit limits do not wrap. With l = 10,
  // a viewport origin of 5 and a window origin of 3, x0 is 12.
  i64 x0 = l + dc->vp_x - dc->win_x, x1 = r + dc->vp_x - dc->win_x;
  i64 y0 = t + dc->vp_y - dc->win_y, y1 = b + dc->vp_y - dc->win_y;
  // Reversed edges are put in order here, so a PatBlt at x = 10 with width -4 fills columns 6 to
  // 9.
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  // Saturating instead of truncating keeps a far-off edge on its own side of the store, where
  // gdi_fill_device cuts it away.
  const auto cut = [](i64 v) { return static_cast<i32>(std::clamp<i64>(v, INT32_MIN, INT32_MAX)); };
  gdi_fill_device(dc, cut(x0), cut(y0), cut(x1), cut(y1), colour);
}

// Draws four strips one pixel thick; the corners are painted twice in the same colour. Right and
// bottom are exclusive, so a frame from 0 to 10 has its side columns at 0 and 9.
void frame_logical(tov_gdi_dc* dc, i64 l, i64 t, i64 r, i64 b, u32 colour) {
  fill_logical(dc, l, t, r, t + 1, colour);
  fill_logical(dc, l, b - 1, r, b, colour);
  fill_logical(dc, l, t, l + 1, b, colour);
  fill_logical(dc, r - 1, t, r, b, colour);
}

// Device point of a logical one; false outside the store and clip.
bool device_point(const tov_gdi_dc* dc, i64 x, i64 y, i32* px, i32* py) {
  i32 vl, vt, vr, vb;
  if (!gdi_visible(dc, &vl, &vt, &vr, &vb)) return false;
  x += dc->vp_x - dc->win_x;
  y += dc->vp_y - dc->win_y;
  // Compared in 64 bits before the casts below, so a point that passes fits an i32. On false the
  // outputs stay unwritten and the caller must not read them.
  if (x < vl || x >= vr || y < vt || y >= vb) return false;
  *px = static_cast<i32>(x);
  *py = static_cast<i32>(y);
  return true;
}

// Sizes must be positive. Two sides of 2^31 - 1 at 4 bytes a pixel still fit in 64 bits, so the
// product cannot wrap past the limit; 16384 x 16384 at 32 bits is exactly 1 GiB and passes.
u32 store_bytes_ok(i32 width, i32 height, i32 bpp, u64* bytes) {
  *bytes = static_cast<u64>(width) * static_cast<u64>(height) * static_cast<u64>(bpp / 8);
  return *bytes <= kMaxStoreBytes;
}

// Makes a zero-filled bitmap that owns its pixels; 0 means too large, out of memory or no free
// object slot. The block must come from the malloc family because gdi_free_object releases it with
// std::free.
u32 owned_bitmap(i32 w, i32 h, i32 bpp) {
  u64 bytes = 0;
  if (!store_bytes_ok(w, h, bpp, &bytes)) return 0;
  void* px = std::calloc(static_cast<size_t>(bytes), 1);
  if (!px) return 0;
  const u32 hbm = hle_gdi_make_bitmap(w, h, bpp, px, 1);
  // Without an object nobody else owns the block, so it is released here.
  if (!hbm) std::free(px);
  return hbm;
}

}  // namespace

void gdi_fill_device(tov_gdi_dc* dc, i32 l, i32 t, i32 r, i32 b, u32 colour) {
  i32 vl, vt, vr, vb;
  if (!gdi_visible(dc, &vl, &vt, &vr, &vb)) return;
  // Counted once something is visible, even if the rectangle itself is then cut to nothing.
  gdi_window_drawn(dc);
  l = std::max(l, vl);
  t = std::max(t, vt);
  r = std::min(r, vr);
  b = std::min(b, vb);
  // Keeps the span width r - l positive. A fill from -5 to 20 on a visible range of 0 to 16
  // becomes 0 to 16, while one from 20 to 30 ends here.
  if (l >= r || t >= b) return;
  const gdi_store& s = dc->store;
  // The colour is converted to the store's format once for the whole rectangle.
  const u32 v = gdi_colour_value(s, colour);
  for (i32 y = t; y < b; ++y) gdi_fill_span(s, gdi_row(s, y), l, r - l, v);
}

// --- emulated functions --------------------------------------------------------------------

i32 g_BitBlt(u32 hdc, i32 x, i32 y, i32 cx, i32 cy, u32 hsrc, i32 x1, i32 y1, u32) {
  tov_gdi_dc* d = gdi_dc(hdc);
  const tov_gdi_dc* s = gdi_dc(hsrc);
  if (has_store(d) && has_store(s) && cx > 0 && cy > 0) blt(d, x, y, cx, cy, s, x1, y1, cx, cy);
  return 1;
}

// Only the destination extents are tested here; ws and hs reach gdi_blt as given.
i32 g_StretchBlt(u32 hdc, i32 xd, i32 yd, i32 wd, i32 hd, u32 hsrc, i32 xs, i32 ys, i32 ws, i32 hs, u32) {
  tov_gdi_dc* d = gdi_dc(hdc);
  const tov_gdi_dc* s = gdi_dc(hsrc);
  if (has_store(d) && has_store(s) && wd > 0 && hd > 0) blt(d, xd, yd, wd, hd, s, xs, ys, ws, hs);
  return 1;
}

i32 g_PatBlt(u32 hdc, i32 x, i32 y, i32 w, i32 h, u32 rop) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  if (!dc) return 1;
  // White stands in when the DC has no live brush, since a new DC holds brush handle 0.
  u32 colour = 0xFFFFFF;
  if (rop == 0x00000042) {
    colour = 0;
  } else if (rop != 0x00FF0062) {
    if (const tov_gdi_object* br = gdi_obj(dc->brush, kBrush)) colour = br->colour;
  }
  // Widened before adding, so x + w cannot overflow. A DC without pixels needs no test here,
  // because gdi_visible reports it as empty.
  fill_logical(dc, x, y, static_cast<i64>(x) + w, static_cast<i64>(y) + h, colour);
  return 1;
}

i32 g_FillRect(u32 hdc, u32 rect, u32 hbr) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  const tov_gdi_object* br = gdi_obj(hbr, kBrush);
  // A stale handle, a handle of another kind, a hollow brush or an unreadable rectangle draws
  // nothing, yet the call still returns 1.
  if (has_store(dc) && br && br->style != kHollow && rect && gdi_span_ok(rect, sizeof(RECT))) {
    const RECT r = guest_read<RECT>(rect);
    fill_logical(dc, r.left, r.top, r.right, r.bottom, br->colour);
  }
  return 1;
}

i32 g_FrameRect(u32 hdc, u32 rect, u32 hbr) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  const tov_gdi_object* br = gdi_obj(hbr, kBrush);
  if (has_store(dc) && br && rect && gdi_span_ok(rect, sizeof(RECT))) {
    const RECT r = guest_read<RECT>(rect);
    frame_logical(dc, r.left, r.top, r.right, r.bottom, br->colour);
  }
  return 1;
}

i32 g_Rectangle(u32 hdc, i32 l, i32 t, i32 r, i32 b) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  if (!has_store(dc)) return 1;
  const tov_gdi_object* br = gdi_obj(dc->brush, kBrush);
  // A missing brush counts as white and a missing pen as black, the GDI defaults; only an explicit
  // hollow brush or null pen turns its part off.
  if (!br || br->style != kHollow) {
    // The interior lies one pixel inside the frame: for l = 0 and r = 10 it covers columns 1 to 8,
    // and the pen takes 0 and 9.
    fill_logical(dc, static_cast<i64>(l) + 1, static_cast<i64>(t) + 1, static_cast<i64>(r) - 1,
                 static_cast<i64>(b) - 1, br ? br->colour : 0xFFFFFF);
  }
  const tov_gdi_object* pen = gdi_obj(dc->pen, kPen);
  if (!pen || pen->style != kPenNull) frame_logical(dc, l, t, r, b, pen ? pen->colour : 0);
  return 1;
}

// Returns the requested colour whether or not a pixel was written; px and py are valid only after
// device_point succeeds.
u32 g_SetPixel(u32 hdc, i32 x, i32 y, u32 colour) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  i32 px, py;
  if (dc && device_point(dc, x, y, &px, &py)) {
    gdi_window_drawn(dc);
    gdi_put(dc->store, gdi_row(dc->store, py), px, gdi_colour_value(dc->store, colour));
  }
  return colour;
}

u32 g_GetPixel(u32 hdc, i32 x, i32 y) {
  const tov_gdi_dc* dc = gdi_dc(hdc);
  // The bounds test must come before gdi_row, since no clipping is done for a read; 0xFFFFFFFF
  // tells the caller there is no pixel.
  if (!has_store(dc) || x < 0 || y < 0 || x >= dc->store.width || y >= dc->store.height) return 0xFFFFFFFF;
  return gdi_get(dc->store, gdi_row(dc->store, y), x);
}

// Walks a Bresenham line from the current point to (x, y), drawing both ends. Invisible steps at
// the start are skipped by arithmetic and the walk stops once the line has left the visible range,
// so a very long line costs about as much as its visible part.
i32 g_LineTo(u32 hdc, i32 x, i32 y) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  if (!dc) return 1;
  const tov_gdi_object* pen = gdi_obj(dc->pen, kPen);
  i32 vl, vt, vr, vb;
  if ((!pen || pen->style != kPenNull) && gdi_visible(dc, &vl, &vt, &vr, &vb)) {
    const gdi_store& s = dc->store;
    const u32 v = gdi_colour_value(s, pen ? pen->colour : 0);
    // The visible rectangle is moved into logical space by this offset; the loop steps in logical
    // coordinates and adds it back only when writing a pixel.
    const i64 ox = dc->vp_x - dc->win_x, oy = dc->vp_y - dc->win_y;
    i64 x0 = dc->cur_x, y0 = dc->cur_y;
    const i64 x1 = x, y1 = y;
    // ddy is kept negative, so a single error term serves both axes in every direction.
    const i64 ddx = std::abs(x1 - x0), ddy = -std::abs(y1 - y0);
    const i64 stx = x0 < x1 ? 1 : -1, sty = y0 < y1 ? 1 : -1;
    // Past the visible range on the moving axis the line never comes back.
    const i64 xmin = vl - ox, xmax = vr - 1 - ox, ymin = vt - oy, ymax = vb - 1 - oy;
    // If both ends lie beyond the same edge nothing can show. A diagonal that passes outside a
    // corner gets through this test and is handled by the loop.
    const bool x_box = std::max(x0, x1) < xmin || std::min(x0, x1) > xmax;
    const bool y_box = std::max(y0, y1) < ymin || std::min(y0, y1) > ymax;
    if (!x_box && !y_box) {
      gdi_window_drawn(dc);
      // Skip the steps before the line reaches the visible range on its major axis: after k
      // major steps the minor axis has moved floor((2 k minor + major) / (2 major)) times.
      const bool x_major = ddx >= -ddy;
      const i64 major = x_major ? ddx : -ddy, minor = x_major ? -ddy : ddx;
      i64& p_major = x_major ? x0 : y0;
      i64& p_minor = x_major ? y0 : x0;
      const i64 s_major = x_major ? stx : sty, s_minor = x_major ? sty : stx;
      const i64 lo = x_major ? xmin : ymin, hi = x_major ? xmax : ymax;
      // Major steps needed to reach the near edge: going right from -100 with lo = 0 gives 100. A
      // start already inside gives zero or less, which the clamp turns into 0.
      i64 k = s_major > 0 ? lo - p_major : p_major - hi;
      k = std::clamp<i64>(k, 0, major);
      i64 err = ddx + ddy;
      if (k > 0) {
        using wide = unsigned __int128;
        // 2 * minor * k can need more than 64 bits, hence the wide type. From (-4, 0) to (4, 2)
        // with lo = 0, major is 8, minor 2 and k 4, so moved is (16 + 8) / 16 = 1 and the walk
        // resumes at (0, 1). As k > 0 implies major > 0, the division is defined.
        const i64 moved =
            static_cast<i64>((wide(2) * wide(minor) * wide(k) + wide(major)) / (wide(2) * wide(major)));
        p_major += s_major * k;
        p_minor += s_minor * moved;
        const i64 n = x_major ? k : moved, m = x_major ? moved : k;  // x steps, y steps
        // Rebuilds the error that stepping would have left: it starts at ddx + ddy, gains ddy per
        // x step and ddx per y step. In the example above that is 8 * 2 - 2 * 5 = 6. A different
        // value would bend the line at the clip edge.
        err = ddx * (1 + m) + ddy * (1 + n);
      }
      for (;;) {
        if (x0 >= xmin && x0 <= xmax && y0 >= ymin && y0 <= ymax) {
          gdi_put(s, gdi_row(s, static_cast<i32>(y0 + oy)), static_cast<i32>(x0 + ox), v);
        } else if ((stx > 0 ? x0 > xmax : x0 < xmin) || (sty > 0 ? y0 > ymax : y0 < ymin)) {
          break;
        }
        // Tested after the pixel is written, so the end point is drawn and a zero-length line
        // gives one dot.
        if (x0 == x1 && y0 == y1) break;
        // Both tests below use the error from before either update; that lets one pass move both
        // axes for a diagonal step.
        const i64 e2 = 2 * err;
        if (e2 >= ddy) {
          err += ddy;
          x0 += stx;
        }
        if (e2 <= ddx) {
          err += ddx;
          y0 += sty;
        }
      }
    }
  }
  // The current point moves even when nothing was drawn, so the next LineTo continues from the
  // right place.
  dc->cur_x = x;
  dc->cur_y = y;
  return 1;
}

// --- bitmaps -------------------------------------------------------------------------------

u32 g_CreateCompatibleBitmap(u32, i32 cx, i32 cy) {
  return owned_bitmap(std::max(cx, 1), std::max(cy, 1), 32);
}

u32 g_CreateBitmap(i32 w, i32 h, u32, u32 bitcount, u32 bits) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  // Depths are widened to one the stores use: 1 and 4 bits become 8, 24 becomes 32.
  const i32 bpp = bitcount <= 8 ? 8 : bitcount <= 16 ? 16 : 32;
  const u32 hbm = owned_bitmap(w, h, bpp);
  const bool known =
      bitcount == 1 || bitcount == 4 || bitcount == 8 || bitcount == 16 || bitcount == 24 || bitcount == 32;
  // With no source bits or an unsupported depth the bitmap stays zero-filled and is still a valid
  // handle.
  if (!hbm || !bits || !known) return hbm;
  // The caller's rows are word-aligned in its own depth; one bits are black and white.
  static constexpr u32 kMono[2] = {0x000000, 0xFFFFFF};
  u32 greys[16];
  // Repeats the 4-bit value in each nibble, so 8 becomes 0x888888 and 15 becomes full white.
  for (u32 i = 0; i < 16; ++i) greys[i] = i * 0x111111u;
  // Ten pixels of 1 bit give (10 + 15) / 16 * 2 = 2 bytes; five pixels of 24 bits give 135 / 16 *
  // 2 = 16.
  const i32 stride = static_cast<i32>((static_cast<i64>(w) * bitcount + 15) / 16 * 2);
  // The whole source image is checked before a host pointer to it is taken.
  if (!gdi_span_ok(bits, static_cast<u64>(stride) * static_cast<u64>(h))) return hbm;
  const gdi_store src{guest_host(bits),
                      w,
                      h,
                      stride,
                      static_cast<i32>(bitcount),
                      0,
                      bitcount == 1   ? kMono
                      : bitcount == 4 ? greys
                                      : nullptr};
  const gdi_store& dst = gdi_obj(hbm)->store;
  // The converter is chosen once for the pair of formats, then run on each row.
  const gdi_span_fn span = gdi_span_for(src, dst);
  for (i32 y = 0; y < h; ++y) span(gdi_row(dst, y), 0, gdi_row(src, y), 0, w, src, dst);
  return hbm;
}

// Wraps tightly packed rows, so bpp must be a multiple of 8. If owned is nonzero the object frees
// pixels later with std::free; when 0 is returned the caller still has them.
u32 hle_gdi_make_bitmap(int width, int height, int bpp, void* pixels, int owned) {
  u32 h = 0;
  tov_gdi_object* o = gdi_new_object(kBitmap, &h);
  if (!o) return 0;
  o->store = gdi_store{static_cast<u8*>(pixels), width, height, width * (bpp / 8), bpp, 0, nullptr};
  o->owned = owned;
  return h;
}

u32 hle_gdi_make_dib(int width, int height, int bpp, void* bits, int top_down, const u32* colours,
                     int ncolours, int is555) {
  u32 h = 0;
  tov_gdi_object* o = gdi_new_object(kBitmap, &h);
  if (!o) return 0;
  // DIB rows are padded to 4 bytes: five 8-bit pixels give 71 / 32 * 4 = 8.
  const i32 stride = static_cast<i32>((static_cast<i64>(width) * bpp + 31) / 32 * 4);
  u8* px = static_cast<u8*>(bits);
  // For a bottom-up image the top row is last in memory. With 4 rows of 8 bytes the store starts
  // at byte 24 and steps by -8. The slot's owned flag stays 0, so the bits are never freed through
  // the object.
  o->store = gdi_store{top_down ? px : px + static_cast<intptr_t>(height - 1) * stride,
                       width,
                       height,
                       top_down ? stride : -stride,
                       bpp,
                       bpp == 16 ? is555 : 0,
                       nullptr};
  if (bpp <= 8) {
    // Always 256 entries, so any 8-bit pixel value is a valid index; entries the caller did not
    // supply are black.
    o->colours = static_cast<u32*>(std::calloc(256, 4));
    if (!o->colours) hle_fatal("cannot allocate a colour table");
    o->count = 256;
    if (colours && ncolours > 0)
      std::memcpy(o->colours, colours, 4u * static_cast<u32>(std::min(ncolours, 256)));
  }
  return h;
}

// Writes into the bitmap's own table. The DC's store points at the same array, so later drawing
// uses the new colours without selecting the bitmap again.
u32 g_SetDIBColorTable(u32 hdc, u32 start, u32 n, u32 colours) {
  const tov_gdi_dc* dc = gdi_dc(hdc);
  const tov_gdi_object* bm = dc ? gdi_obj(dc->bitmap, kBitmap) : nullptr;
  if (!bm || !bm->colours || n == 0 || start > 255) return 0;
  // start is at most 255 here, so the subtraction cannot wrap; start = 250 with n = 20 sets 6
  // entries.
  const u32 k = std::min(n, 256 - start);
  if (!colours || !gdi_span_ok(colours, 4ull * k)) return 0;
  for (u32 i = 0; i < k; ++i) bm->colours[start + i] = rd32(colours + 4 * i) & 0xFFFFFF;
  return k;
}
