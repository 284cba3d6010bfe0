// Tables and pixel helpers shared by the gdi32 sources.
#pragma once

#include "hle/gdi32/gdi.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"
#include "runtime/win32_records.h"

inline constexpr u32 kDcBase = 0x0DC10000u, kDcSlots = 4096;
inline constexpr u32 kObjBase = 0x0DB10000u, kObjSlots = 8192;
inline constexpr u32 kFontBase = 0x0DF10000u, kFontSlots = 1024;
inline constexpr u32 kFallbackFont = kFontBase + kFontSlots;

enum gdi_kind : i32 { kBrush = 1, kPen = 2, kBitmap = 3, kPalette = 4, kRegion = 5 };
inline constexpr i32 kHollow = 5;   // brush style of NULL_BRUSH
inline constexpr i32 kPenNull = 5;  // PS_NULL

// A pixel store: rows `pitch` bytes apart from the top-left pixel (negative: bottom-up).
struct gdi_store {
  u8* pixels;
  i32 width, height, pitch, bpp;
  i32 is555;           // 16 bits: X1R5G5B5 instead of R5G6B5
  const u32* colours;  // 8 bits: 256 words 0x00RRGGBB, or null (grey)
};

struct tov_gdi_dc {
  i32 used;
  gdi_store store;
  u32 font;
  u32 text_colour, bk_colour;
  u32 brush, pen, palette;
  i32 bk_mode, text_align;
  i32 win_x, win_y, vp_x, vp_y, cur_x, cur_y;
  i32 window_dc;
  u32 bitmap;
  i32 clip, clip_l, clip_t, clip_r, clip_b;
};

struct tov_gdi_object {
  i32 used, kind;
  i32 permanent;  // stock object or system-colour brush: never deleted
  u32 colour;     // brush, pen
  i32 style;      // brush 0 solid / 5 hollow; pen style
  i32 pen_width;
  RECT rect;  // region
  // bitmap
  gdi_store store;
  i32 owned;     // store allocated here (host heap), freed with the object
  u32* colours;  // bitmap colour table or palette entries (256 words, host heap)
  i32 count;     // entries in use
};

extern tov_gdi_dc g_dc[kDcSlots];
extern tov_gdi_object g_obj[kObjSlots];

inline tov_gdi_dc* gdi_dc(u32 h) {
  const u32 s = h - kDcBase;
  return s < kDcSlots && g_dc[s].used ? &g_dc[s] : nullptr;
}
inline tov_gdi_object* gdi_obj(u32 h) {
  const u32 s = h - kObjBase;
  return s < kObjSlots && g_obj[s].used ? &g_obj[s] : nullptr;
}
inline tov_gdi_object* gdi_obj(u32 h, i32 kind) {
  tov_gdi_object* o = gdi_obj(h);
  return o && o->kind == kind ? o : nullptr;
}
// A fresh zeroed object slot of a kind; *h gets its handle. Null when the table is full.
tov_gdi_object* gdi_new_object(i32 kind, u32* h);
void gdi_free_object(tov_gdi_object* o);

// Drawing into a window DC moves the window picture on.
void gdi_window_drawn(const tov_gdi_dc* dc);
void gdi_window_present();

// The guest span check for byte counts computed in 64 bits.
inline bool gdi_span_ok(u32 a, u64 n) { return n <= 0xFFFFFFFFull && guest_span_ok(a, static_cast<u32>(n)); }

// Rectangle fill of device pixels [l, r) x [t, b) (already normalised), cut to store and clip.
void gdi_fill_device(tov_gdi_dc* dc, i32 l, i32 t, i32 r, i32 b, u32 colour);
// The DC's clip rectangle intersected with its store; false when empty.
bool gdi_visible(const tov_gdi_dc* dc, i32* l, i32* t, i32* r, i32* b);

// Font slot check used by selection and GetObjectA (the fallback handle included).
inline bool gdi_is_font_handle(u32 h) { return h - kFontBase <= kFontSlots; }
// Closes the host font of a font handle and frees its slot (DeleteObject).
void gdi_font_delete(u32 h);
// Fills a LOGFONTA of a font handle (a free slot or the fallback reads the fallback font).
void gdi_font_logfont(u32 h, LOGFONTA* lf);
void gdi_font_reset();
void gdi_dib_reset();
