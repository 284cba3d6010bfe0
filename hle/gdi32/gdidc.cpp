// Device contexts, GDI objects, stock objects, palettes, clipping and the window surface.
#include <cstdlib>
#include <cstring>

#include "hle/gdi32/gdi_blit.h"
#include "hle/gdi32/gdi_internal.h"
#include "runtime/hle.h"
#include "runtime/reset.h"

// Holds the DC and object tables and the handle calls that create, select, save and delete their
// entries, together with the window surface. A handle is a base plus a slot index, and a zeroed
// slot is free. Selecting a bitmap copies its store into the DC, so the pixels must stay alive
// while it is selected; deletion and restore both guard this. Window DCs likewise hold a copy of
// the surface description, refreshed when the surface changes. Reset frees the objects and clears
// the tables and cached handles together.
tov_gdi_dc g_dc[kDcSlots];
tov_gdi_object g_obj[kObjSlots];
// Called after a finished window update when set; reset clears it, so it has to be installed again
// afterwards.
void (*hle_gdi_window_hook)() = nullptr;

namespace {

// A full copy of one DC. There is one per DC slot, so saving is a single level deep.
struct saved_dc {
  i32 used;
  tov_gdi_dc dc;
};
// Indexed like g_dc; a slot's snapshot must be dropped whenever its DC is created or freed.
saved_dc g_saved[kDcSlots];
// One past the highest slot a device context or an object has taken since the last reset: the
// reset clears only those (the tables are large and most runs use a few slots).
u32 g_dc_top = 0, g_obj_top = 0;
// Handles made on first request and then returned again; 0 until then.
u32 g_stock[20];
u32 g_syscolour_brush[32];
u32 g_default_bitmap;

// The window's pixels are borrowed from the host and not freed here; null pixels mean there is no
// surface.
struct window_surface {
  u8* pixels;
  i32 width, height, pitch, bpp;
};
window_surface g_win;
// Grows whenever the window picture or its surface changes, so a reader can compare two values to
// see whether to redraw.
u32 g_win_seq;

// Indexes for g_GetStockObject: the brush and pen a DC is taken to hold before the guest selects
// its own.
constexpr u32 kWhiteBrush = 0, kBlackPen = 7;

// Only the five shared fields are copied; the store's is555 and colours keep their values.
void point_at_window(tov_gdi_dc* dc) {
  dc->store.pixels = g_win.pixels;
  dc->store.width = g_win.width;
  dc->store.height = g_win.height;
  dc->store.pitch = g_win.pitch;
  dc->store.bpp = g_win.bpp;
}

// Takes the lowest free slot, or returns null when all are used. Brush, pen and bitmap stay 0,
// which g_SelectObject and the drawing calls read as the defaults.
tov_gdi_dc* new_dc(u32* h) {
  for (u32 s = 0; s < kDcSlots; ++s) {
    if (g_dc[s].used) continue;
    tov_gdi_dc* dc = &g_dc[s];
    *dc = tov_gdi_dc{};
    dc->used = 1;
    dc->font = kFallbackFont;
    dc->bk_colour = 0xFFFFFF;
    dc->bk_mode = 2;
    // Otherwise RestoreDC on the new DC could bring back the state of the slot's previous user.
    g_saved[s].used = 0;
    if (s >= g_dc_top) g_dc_top = s + 1;
    *h = kDcBase + s;
    return dc;
  }
  return nullptr;
}

// Ignores an invalid handle. A selected bitmap is not freed with the DC; it merely becomes
// deletable again.
void free_dc(u32 hdc) {
  if (tov_gdi_dc* dc = gdi_dc(hdc)) {
    *dc = tov_gdi_dc{};
    g_saved[hdc - kDcBase].used = 0;
  }
}

u32 make_brush(u32 colour, i32 style) {
  u32 h = 0;
  tov_gdi_object* o = gdi_new_object(kBrush, &h);
  if (!o) return 0;
  o->colour = colour;
  o->style = style;
  return h;
}

u32 make_pen(i32 style, i32 width, u32 colour) {
  u32 h = 0;
  tov_gdi_object* o = gdi_new_object(kPen, &h);
  if (!o) return 0;
  o->style = style;
  o->pen_width = width;
  o->colour = colour;
  return h;
}

// The corners are stored as given, without ordering them, so a reversed rectangle acts as an empty
// region.
u32 make_region(i32 l, i32 t, i32 r, i32 b) {
  u32 h = 0;
  tov_gdi_object* o = gdi_new_object(kRegion, &h);
  if (!o) return 0;
  o->rect = RECT{l, t, r, b};
  return h;
}

// DeleteObject leaves such an object alone; reset still frees it.
void mark_permanent(u32 h) {
  if (tov_gdi_object* o = gdi_obj(h)) o->permanent = 1;
}

// The bitmap's store, as a DC sees it after selecting it.
void take_bitmap(tov_gdi_dc* dc, u32 h, const tov_gdi_object* bm) {
  dc->store = bm->store;
  dc->store.colours = bm->colours;
  dc->bitmap = h;
  dc->window_dc = 0;
}

// The 1x1 bitmap a DC holds before its first bitmap is selected, shared and never deleted,
// as in Windows: selecting it back frees the DC's bitmap for DeleteObject.
u32 default_bitmap() {
  // Remade if the remembered handle no longer names a live bitmap, as after a reset.
  if (!gdi_obj(g_default_bitmap, kBitmap)) {
    g_default_bitmap = g_CreateBitmap(1, 1, 1, 1, 0);
    mark_permanent(g_default_bitmap);
  }
  return g_default_bitmap;
}

// Looks at live DCs only; snapshots that mention the bitmap are handled by g_DeleteObject.
bool bitmap_selected(u32 h) {
  for (const tov_gdi_dc& dc : g_dc) {
    if (dc.used && dc.bitmap == h) return true;
  }
  return false;
}

}  // namespace

// --- shared helpers ------------------------------------------------------------------------

tov_gdi_object* gdi_new_object(i32 kind, u32* h) {
  // The lowest free slot is reused first, so an old handle can come to name a newer object.
  // Callers that depend on the kind should look it up with the two-argument gdi_obj.
  for (u32 s = 0; s < kObjSlots; ++s) {
    if (g_obj[s].used) continue;
    g_obj[s] = tov_gdi_object{};
    g_obj[s].used = 1;
    g_obj[s].kind = kind;
    if (s >= g_obj_top) g_obj_top = s + 1;
    *h = kObjBase + s;
    return &g_obj[s];
  }
  return nullptr;
}

// Pixels are freed only when the object owns them; the colour table always belongs to it. Clearing
// the slot at the end is what makes it free again.
void gdi_free_object(tov_gdi_object* o) {
  if (o->owned) std::free(o->store.pixels);
  std::free(o->colours);
  *o = tov_gdi_object{};
}

void gdi_window_drawn(const tov_gdi_dc* dc) {
  if (dc->window_dc) ++g_win_seq;
}

void gdi_window_present() {
  if (hle_gdi_window_hook) hle_gdi_window_hook();
}

// --- window surface ------------------------------------------------------------------------

void hle_gdi_window_surface(void* pixels, int width, int height, int pitch, int bpp) {
  ++g_win_seq;
  g_win = window_surface{static_cast<u8*>(pixels), width, height, pitch, bpp};
  // Without pixels the size is dropped too, so no DC can see a visible area.
  if (!pixels) g_win = window_surface{};
  // Live window DCs hold copies of the old pointer and must be moved at once; snapshots are
  // brought up to date by g_RestoreDC.
  for (tov_gdi_dc& dc : g_dc) {
    if (dc.used && dc.window_dc) point_at_window(&dc);
  }
}

void hle_gdi_window_touched() {
  ++g_win_seq;
  gdi_window_present();
}

int hle_gdi_window_frame(void** pixels, int* width, int* height, int* pitch, int* bpp, u32* sequence) {
  // With no surface the outputs are left untouched, so callers must check the result first. Only
  // sequence may be null.
  if (!g_win.pixels) return 0;
  *pixels = g_win.pixels;
  *width = g_win.width;
  *height = g_win.height;
  *pitch = g_win.pitch;
  *bpp = g_win.bpp;
  if (sequence) *sequence = g_win_seq;
  return 1;
}

// --- device contexts -----------------------------------------------------------------------

u32 hle_gdi_window_dc() {
  u32 h = 0;
  tov_gdi_dc* dc = new_dc(&h);
  if (!dc) return 0;
  // Made before a surface exists, it takes the surface when one is installed.
  point_at_window(dc);
  // This flag ties the DC to the surface: its drawing advances the sequence number and a new
  // surface replaces its store.
  dc->window_dc = 1;
  return h;
}

// Draws on pixels the caller owns and must keep alive until the DC is released. It is not a window
// DC, so its drawing does not advance the window sequence.
u32 hle_gdi_surface_dc(void* pixels, int width, int height, int pitch, int bpp) {
  u32 h = 0;
  tov_gdi_dc* dc = new_dc(&h);
  if (!dc) return 0;
  dc->store = gdi_store{static_cast<u8*>(pixels), width, height, pitch, bpp, 0, nullptr};
  return h;
}

void hle_gdi_release_dc(u32 hdc) { free_dc(hdc); }

// The window argument is ignored, as all window DCs share the one surface. Each call takes a new
// slot until ReleaseDC frees it.
u32 g_GetDC(u32) { return hle_gdi_window_dc(); }

// The new DC has no pixels, so drawing on it has no effect until a bitmap is selected.
u32 g_CreateCompatibleDC(u32) {
  u32 h = 0;
  return new_dc(&h) ? h : 0;
}

i32 g_ReleaseDC(u32, u32 hdc) {
  free_dc(hdc);
  return 1;
}

i32 g_DeleteDC(u32 hdc) {
  free_dc(hdc);
  return 1;
}

// A second save replaces the first one, which is why the returned level is always 1 for a valid
// DC.
i32 g_SaveDC(u32 hdc) {
  const tov_gdi_dc* dc = gdi_dc(hdc);
  if (!dc) return 0;
  g_saved[hdc - kDcBase] = saved_dc{1, *dc};
  return 1;
}

// A snapshot never brings back a store that is gone: a window DC takes the current surface,
// and a snapshot whose bitmap was deleted or replaced is dropped.
i32 g_RestoreDC(u32 hdc, i32) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  if (!dc) return 0;
  saved_dc& s = g_saved[hdc - kDcBase];
  // Restoring without a snapshot leaves the DC as it is and still reports success.
  if (!s.used) return 1;
  if (s.dc.bitmap) {
    const tov_gdi_object* bm = gdi_obj(s.dc.bitmap, kBitmap);
    // The handle may be live again for another bitmap in the same slot; comparing pixel pointers
    // tells the two apart.
    if (!bm || bm->store.pixels != s.dc.store.pixels) {
      s.used = 0;
      return 1;
    }
  }
  *dc = s.dc;
  // The surface may have been replaced or removed since the save.
  if (dc->window_dc) point_at_window(dc);
  return 1;
}

// --- DC state ------------------------------------------------------------------------------

#define DC_SWAP(field, fallback) \
  tov_gdi_dc* dc = gdi_dc(hdc);  \
  if (!dc) return fallback;      \
  const auto old = dc->field;    \
  dc->field = value;             \
  return old

u32 g_SetTextColor(u32 hdc, u32 value) { DC_SWAP(text_colour, 0u); }
u32 g_SetBkColor(u32 hdc, u32 value) { DC_SWAP(bk_colour, 0xFFFFFFu); }
i32 g_SetBkMode(u32 hdc, i32 value) { DC_SWAP(bk_mode, 2); }
u32 g_SetTextAlign(u32 hdc, u32 value) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  if (!dc) return 0;
  const u32 old = static_cast<u32>(dc->text_align);
  dc->text_align = static_cast<i32>(value);
  return old;
}
#undef DC_SWAP

u32 g_GetTextColor(u32 hdc) {
  const tov_gdi_dc* dc = gdi_dc(hdc);
  return dc ? dc->text_colour : 0;
}
// For an invalid DC the getters return what a fresh DC would hold: black text here as 0, a white
// background and mode 2.
u32 g_GetBkColor(u32 hdc) {
  const tov_gdi_dc* dc = gdi_dc(hdc);
  return dc ? dc->bk_colour : 0xFFFFFF;
}
i32 g_GetBkMode(u32 hdc) {
  const tov_gdi_dc* dc = gdi_dc(hdc);
  return dc ? dc->bk_mode : 2;
}

namespace {
// Old point to `old` when given (0, 0 for an invalid DC), then the new one.
i32 swap_point(u32 hdc, i32 tov_gdi_dc::*px, i32 tov_gdi_dc::*py, i32 x, i32 y, u32 old) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  if (old && gdi_span_ok(old, sizeof(POINT))) guest_write(old, dc ? POINT{dc->*px, dc->*py} : POINT{0, 0});
  if (dc) {
    dc->*px = x;
    dc->*py = y;
  }
  return 1;
}
}  // namespace

i32 g_SetViewportOrgEx(u32 hdc, i32 x, i32 y, u32 old) {
  return swap_point(hdc, &tov_gdi_dc::vp_x, &tov_gdi_dc::vp_y, x, y, old);
}
i32 g_SetWindowOrgEx(u32 hdc, i32 x, i32 y, u32 old) {
  return swap_point(hdc, &tov_gdi_dc::win_x, &tov_gdi_dc::win_y, x, y, old);
}
i32 g_MoveToEx(u32 hdc, i32 x, i32 y, u32 old) {
  return swap_point(hdc, &tov_gdi_dc::cur_x, &tov_gdi_dc::cur_y, x, y, old);
}

// Reverses the drawing offset in place: device x 12 with viewport origin 5 and window origin 3
// becomes logical 10. An unreadable span changes no point at all.
i32 g_DPtoLP(u32 hdc, u32 points, i32 count) {
  const tov_gdi_dc* dc = gdi_dc(hdc);
  if (!dc || !points || count <= 0 || !gdi_span_ok(points, 8ull * static_cast<u32>(count))) return 1;
  for (i32 i = 0; i < count; ++i) {
    const u32 a = points + 8u * static_cast<u32>(i);
    POINT p = guest_read<POINT>(a);
    p.x += dc->win_x - dc->vp_x;
    p.y += dc->win_y - dc->vp_y;
    guest_write(a, p);
  }
  return 1;
}

i32 g_SetGraphicsMode(u32, i32) { return 1; }
i32 g_ModifyWorldTransform(u32, u32, u32) { return 1; }
u32 g_GetSystemPaletteUse(u32) { return 1; }
u32 g_SetSystemPaletteUse(u32, u32) { return 1; }
i32 g_UpdateColors(u32) { return 1; }
u32 g_GetSystemPaletteEntries(u32, u32, u32, u32) { return 0; }

// --- objects -------------------------------------------------------------------------------

u32 g_CreateSolidBrush(u32 colour) { return make_brush(colour, 0); }
u32 g_CreateHatchBrush(i32, u32 colour) { return make_brush(colour, 0); }
u32 g_CreateBrushIndirect(u32 logbrush) {
  if (!logbrush) return make_brush(0, 0);
  const LOGBRUSH lb = guest_read<LOGBRUSH>(logbrush);
  // Win32's null style 1 is kept as kHollow, the value the fill calls test; GetObjectA turns it
  // back into 1.
  return make_brush(lb.lbColor, lb.lbStyle == 1 ? kHollow : 0);
}

u32 g_CreatePen(i32 style, i32 width, u32 colour) { return make_pen(style, width, colour); }
u32 g_CreatePenIndirect(u32 logpen) {
  // A null record yields a solid black pen one pixel wide.
  if (!logpen) return make_pen(0, 1, 0);
  const LOGPEN lp = guest_read<LOGPEN>(logpen);
  return make_pen(static_cast<i32>(lp.lopnStyle), lp.lopnWidth.x, lp.lopnColor);
}

u32 g_CreateRectRgn(i32 l, i32 t, i32 r, i32 b) { return make_region(l, t, r, b); }
u32 g_CreateRectRgnIndirect(u32 rect) {
  if (!rect) return 0;
  const RECT r = guest_read<RECT>(rect);
  return make_region(r.left, r.top, r.right, r.bottom);
}

// In Win32 numbering 5 is the window background, 8 its text and 1 the desktop; the remaining
// indexes share one light grey.
u32 gdi_system_colour(i32 index) {
  switch (index) {
    case 5:
      return 0xFFFFFF;
    case 8:
      return 0x000000;
    case 1:
      return 0x808000;
    default:
      return 0xC0C0C0;
  }
}

// Brushes are made on demand and kept, so repeated calls return the same handle and cannot fill
// the object table. The range test protects the 32-entry cache.
u32 g_GetSysColorBrush(i32 index) {
  if (index < 0 || index >= 32) return 0;
  u32& h = g_syscolour_brush[index];
  if (!gdi_obj(h, kBrush)) {
    h = make_brush(gdi_system_colour(index), 0);
    mark_permanent(h);
  }
  return h;
}

u32 g_GetStockObject(i32 index) {
  // These indexes name fonts, which live in another table, so they are answered before the cache
  // is used.
  if (index == 10 || index == 12 || index == 13 || index == 17) return kFallbackFont;
  if (index < 0 || index > 19) return 0;
  u32& h = g_stock[index];
  if (gdi_obj(h)) return h;
  static constexpr u32 kGreys[5] = {0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0};
  if (index <= 4) {
    h = make_brush(kGreys[index], 0);
  } else if (index == 5) {
    h = make_brush(0, kHollow);
  } else if (index <= 8) {
    // Index 6 is the white pen, 7 the black one and 8 the null pen that draws nothing.
    h = make_pen(index == 8 ? kPenNull : 0, 1, index == 6 ? 0xFFFFFF : 0);
  } else {
    h = make_brush(0xC0C0C0, 0);
  }
  // Guests may pass stock handles to DeleteObject, which must then leave them alive for other
  // users.
  mark_permanent(h);
  return h;
}

// Puts the object in the DC field for its kind and returns the previous handle, so the caller can
// select it back later.
u32 g_SelectObject(u32 hdc, u32 h) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  // Font handles come from a separate range and would not be found in the object table.
  if (gdi_is_font_handle(h)) {
    if (!dc) return kFallbackFont;
    const u32 old = dc->font;
    dc->font = h;
    return old;
  }
  if (!dc) return g_GetStockObject(kWhiteBrush);
  tov_gdi_object* o = gdi_obj(h);
  if (!o) return g_GetStockObject(kWhiteBrush);
  u32 old = 0;
  switch (o->kind) {
    case kBrush:
      old = dc->brush;
      dc->brush = h;
      // Handle 0 means nothing was ever selected; the matching stock object is returned so the
      // guest has a real handle to put back. Pens and bitmaps do the same.
      return old ? old : g_GetStockObject(kWhiteBrush);
    case kPen:
      old = dc->pen;
      dc->pen = h;
      return old ? old : g_GetStockObject(kBlackPen);
    case kBitmap:
      old = dc->bitmap;
      take_bitmap(dc, h, o);
      return old ? old : default_bitmap();
    default:
      return g_GetStockObject(kWhiteBrush);
  }
}

i32 g_DeleteObject(u32 h) {
  if (gdi_is_font_handle(h)) {
    gdi_font_delete(h);
    return 1;
  }
  tov_gdi_object* o = gdi_obj(h);
  if (!o) {
    // A handle that is not in the object table is still offered to the DIB code.
    hle_gdi_dib_delete(h);
    return 1;
  }
  if (o->permanent) return 1;
  if (o->kind == kBitmap) {
    // Windows refuses to delete a bitmap that a DC still draws on.
    if (bitmap_selected(h)) return 0;
    // A snapshot of this bitmap would bring back pointers to freed pixels.
    for (saved_dc& s : g_saved) {
      if (s.used && s.dc.bitmap == h) s.used = 0;
    }
  }
  // Worked out before gdi_free_object, which clears both fields. A bitmap without its own pixels
  // counts as a DIB, and the DIB code is told after the slot is free.
  const bool dib = o->kind == kBitmap && !o->owned;
  gdi_free_object(o);
  if (dib) hle_gdi_dib_delete(h);
  return 1;
}

// Builds the record for the object's kind in a zeroed union, then copies as much of it as the
// guest's buffer holds.
i32 g_GetObjectA(u32 h, i32 cb, u32 out) {
  union {
    LOGFONTA lf;
    LOGBRUSH lb;
    LOGPEN lp;
    BITMAP bm;
    DIBSECTION ds;
    u16 count;
  } rec;
  std::memset(&rec, 0, sizeof rec);
  u32 size = 0;
  if (gdi_is_font_handle(h)) {
    gdi_font_logfont(h, &rec.lf);
    size = sizeof(LOGFONTA);
  } else {
    const tov_gdi_object* o = gdi_obj(h);
    if (!o) return 0;
    switch (o->kind) {
      case kBrush:
        rec.lb = LOGBRUSH{o->style == kHollow ? 1u : 0u, o->colour, 0};
        size = sizeof(LOGBRUSH);
        break;
      case kPen:
        rec.lp = LOGPEN{static_cast<u32>(o->style), POINT{o->pen_width, 0}, o->colour};
        size = sizeof(LOGPEN);
        break;
      case kBitmap: {
        const gdi_store& s = o->store;
        // The pitch is negative for bottom-up images, but the reported row width must be positive.
        const i32 row_bytes = s.pitch < 0 ? -s.pitch : s.pitch;
        BITMAP& bm = rec.bm;
        bm.bmWidth = s.width;
        bm.bmHeight = s.height;
        bm.bmWidthBytes = row_bytes;
        bm.bmPlanes = 1;
        bm.bmBitsPixel = static_cast<u16>(s.bpp);
        size = sizeof(BITMAP);
        if (!o->owned) {
          // The guest expects the lowest address of the image. Bottom-up that is the last row:
          // with 4 rows and pitch -8, pixels is at byte 24 and row 3 at byte 0.
          const u8* lowest = s.pitch < 0 ? gdi_row(s, s.height - 1) : s.pixels;
          bm.bmBits = guest_addr(lowest);
          // The longer record is given only if the buffer can take it whole. BITMAP is the first
          // member of DIBSECTION, so the fields filled above remain in place.
          if (cb >= static_cast<i32>(sizeof(DIBSECTION))) {
            BITMAPINFOHEADER& bi = rec.ds.dsBmih;
            bi.biSize = 40;
            bi.biWidth = s.width;
            // A positive height marks a bottom-up image and a negative one top-down.
            bi.biHeight = s.pitch < 0 ? s.height : -s.height;
            bi.biPlanes = 1;
            bi.biBitCount = static_cast<u16>(s.bpp);
            bi.biSizeImage = static_cast<u32>(row_bytes) * static_cast<u32>(s.height);
            if (s.bpp == 16) {
              // 5-5-5 is the default 16-bit layout and needs no compression code; 5-6-5 is
              // reported as 3, bit fields, with masks F800, 07E0 and 001F.
              bi.biCompression = s.is555 ? 0 : 3;
              rec.ds.dsBitfields[0] = s.is555 ? 0x7C00 : 0xF800;
              rec.ds.dsBitfields[1] = s.is555 ? 0x03E0 : 0x07E0;
              rec.ds.dsBitfields[2] = 0x001F;
            }
            size = sizeof(DIBSECTION);
          }
        }
        break;
      }
      case kPalette:
        rec.count = static_cast<u16>(o->count);
        size = 2;
        break;
      default:
        return 0;
    }
  }
  // A null buffer asks for the size needed.
  if (!out) return static_cast<i32>(size);
  // A negative count copies nothing, and a short buffer receives the start of the record.
  const u32 n = cb < 0 ? 0 : (static_cast<u32>(cb) < size ? static_cast<u32>(cb) : size);
  if (!gdi_span_ok(out, n)) return 0;
  guest_copy_in(out, &rec, n);
  return static_cast<i32>(n);
}

// --- palettes ------------------------------------------------------------------------------

u32 g_CreatePalette(u32 logpalette) {
  u32 h = 0;
  tov_gdi_object* o = gdi_new_object(kPalette, &h);
  if (!o) return 0;
  // The full 256 entries are always allocated, so resizing only changes the count and never the
  // storage.
  o->colours = static_cast<u32*>(std::calloc(256, 4));
  if (!o->colours) hle_fatal("cannot allocate a palette");
  if (logpalette) {
    const LOGPALETTE lp = guest_read<LOGPALETTE>(logpalette);
    const u32 n = lp.palNumEntries < 256 ? lp.palNumEntries : 256;
    // The entries follow the 2-byte version and 2-byte count. If they cannot be read the palette
    // is still made, with no entries in use.
    if (gdi_span_ok(logpalette + 4, 4ull * n)) {
      o->count = static_cast<i32>(n);
      for (u32 i = 0; i < n; ++i) o->colours[i] = rd32(logpalette + 4 + 4 * i) & 0xFFFFFF;
    }
  }
  return h;
}

namespace {
// Entries [start, start + k) that a palette call may touch.
u32 palette_span(const tov_gdi_object* pal, u32 start, u32 n) {
  if (!pal || n == 0 || start >= 256) return 0;
  return n < 256 - start ? n : 256 - start;
}
}  // namespace

// A null buffer still returns the number of entries the range covers.
u32 g_GetPaletteEntries(u32 hpal, u32 start, u32 n, u32 entries) {
  const tov_gdi_object* pal = gdi_obj(hpal, kPalette);
  const u32 k = palette_span(pal, start, n);
  if (k && entries && gdi_span_ok(entries, 4ull * k)) {
    for (u32 i = 0; i < k; ++i) wr32(entries + 4 * i, pal->colours[start + i]);
  }
  return k;
}

u32 g_SetPaletteEntries(u32 hpal, u32 start, u32 n, u32 entries) {
  tov_gdi_object* pal = gdi_obj(hpal, kPalette);
  const u32 k = palette_span(pal, start, n);
  if (!k) return 0;
  if (entries && gdi_span_ok(entries, 4ull * k)) {
    for (u32 i = 0; i < k; ++i) pal->colours[start + i] = rd32(entries + 4 * i) & 0xFFFFFF;
  }
  const u32 grown = start + n < 256 ? start + n : 256;
  // Writing past the end extends the palette: entries 10 to 14 raise a count of 3 to 15. The count
  // is not lowered here.
  if (static_cast<u32>(pal->count) < grown) pal->count = static_cast<i32>(grown);
  return k;
}

// Compares the sum of squared channel differences; among equals the lowest index wins. An invalid
// or empty palette gives 0.
u32 g_GetNearestPaletteIndex(u32 hpal, u32 colour) {
  const tov_gdi_object* pal = gdi_obj(hpal, kPalette);
  if (!pal) return 0;
  u32 best = 0;
  // -1 means no entry has been measured yet, since a real distance is never negative.
  i64 best_d = -1;
  for (i32 i = 0; i < pal->count; ++i) {
    const u32 e = pal->colours[i];
    i64 d = 0;
    for (int sh = 0; sh < 24; sh += 8) {
      const i64 c = static_cast<i64>((e >> sh) & 0xFF) - static_cast<i64>((colour >> sh) & 0xFF);
      d += c * c;
    }
    if (best_d < 0 || d < best_d) {
      best_d = d;
      best = static_cast<u32>(i);
    }
  }
  return best;
}

// The handle is stored unchecked; g_RealizePalette tests whether it names a live palette.
u32 g_SelectPalette(u32 hdc, u32 hpal, i32) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  if (!dc) return 0;
  const u32 old = dc->palette;
  dc->palette = hpal;
  return old;
}

u32 g_RealizePalette(u32 hdc) {
  const tov_gdi_dc* dc = gdi_dc(hdc);
  const tov_gdi_object* pal = dc ? gdi_obj(dc->palette, kPalette) : nullptr;
  return pal ? static_cast<u32>(pal->count) : 0;
}

i32 g_ResizePalette(u32 hpal, u32 n) {
  // Entries cut off by shrinking keep their colours and show up again if the palette grows.
  if (tov_gdi_object* pal = gdi_obj(hpal, kPalette)) pal->count = static_cast<i32>(n < 256 ? n : 256);
  return 1;
}

// --- clipping ------------------------------------------------------------------------------

i32 g_SelectClipRgn(u32 hdc, u32 hrgn) {
  tov_gdi_dc* dc = gdi_dc(hdc);
  if (!dc) return 0;
  const tov_gdi_object* rgn = gdi_obj(hrgn, kRegion);
  // A null or invalid region removes the clip, so the whole store is drawable again.
  if (!rgn) {
    dc->clip = 0;
    return 2;
  }
  dc->clip = 1;
  // The rectangle is copied, so the region may be changed or deleted afterwards without affecting
  // the DC. It is in device pixels, as gdi_visible compares it with the store.
  dc->clip_l = rgn->rect.left;
  dc->clip_t = rgn->rect.top;
  dc->clip_r = rgn->rect.right;
  dc->clip_b = rgn->rect.bottom;
  // 2 is Win32's simple region and 1 its empty one.
  return rgn->rect.left < rgn->rect.right && rgn->rect.top < rgn->rect.bottom ? 2 : 1;
}

// Writes the outputs even when it returns false, so callers must go by the result. A store 100
// wide with a clip from 20 to 150 gives 20 to 100.
bool gdi_visible(const tov_gdi_dc* dc, i32* l, i32* t, i32* r, i32* b) {
  *l = 0;
  *t = 0;
  *r = dc->store.pixels ? dc->store.width : 0;
  *b = dc->store.pixels ? dc->store.height : 0;
  if (dc->clip) {
    if (dc->clip_l > *l) *l = dc->clip_l;
    if (dc->clip_t > *t) *t = dc->clip_t;
    if (dc->clip_r < *r) *r = dc->clip_r;
    if (dc->clip_b < *b) *b = dc->clip_b;
  }
  return *l < *r && *t < *b;
}

// --- reset ---------------------------------------------------------------------------------

void hle_gdi_reset() {
  // Slots above the mark were never taken, so stopping there misses nothing.
  for (u32 s = 0; s < g_obj_top; ++s) {
    if (g_obj[s].used) gdi_free_object(&g_obj[s]);
  }
  for (u32 s = 0; s < g_dc_top; ++s) {
    g_dc[s] = tov_gdi_dc{};
    g_saved[s].used = 0;
  }
  g_dc_top = g_obj_top = 0;
  // The cached handles point into the table just cleared; kept, they could name whatever takes
  // those slots next.
  std::memset(g_stock, 0, sizeof g_stock);
  std::memset(g_syscolour_brush, 0, sizeof g_syscolour_brush);
  g_default_bitmap = 0;
  g_win = window_surface{};
  g_win_seq = 0;
  hle_gdi_window_hook = nullptr;
  gdi_dib_reset();
  gdi_font_reset();
}
TOV_ON_RESET(hle_gdi_reset);
