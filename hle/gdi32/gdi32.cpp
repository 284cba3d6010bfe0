// DIB sections, StretchDIBits and the device capabilities.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "hle/gdi32/gdi_blit.h"
#include "hle/gdi32/gdi_internal.h"
#include "runtime/hle.h"
#include "runtime/kernel32_file.h"
#include "runtime/memory.h"
#include "runtime/win32_errors.h"

namespace {

// Creates and frees DIB sections, draws guest pictures with StretchDIBits and answers device
// capability queries. create_dib checks the guest header, takes the pixels from a file mapping or
// the heap, and records them in g_dibs, which tells hle_gdi_dib_delete how to give them back.
// StretchDIBits wraps the guest picture in a temporary gdi_store and leaves clipping and
// conversion to gdi_blt. The g_fb target is shared: it is the fallback destination and the size
// that g_GetDeviceCaps reports.
constexpr u32 kMaxDibs = 8192;
constexpr u32 kBiRgb = 0, kBiBitfields = 3;

struct tov_gdi_dib_section {
  u32 handle;
  u8* store;
  i32 width, height;
  i32 bottom_up;
  // Null when the store came from hle_alloc; otherwise the store belongs to this mapping and goes
  // back through hle_mapping_release.
  tov_file_mapping* mapping;
};

// Live entries fill [0, g_dib_n) without gaps; a deletion moves the last one, so indices and
// references do not outlive it.
tov_gdi_dib_section g_dibs[kMaxDibs];
u32 g_dib_n;
u32 g_next_handle = 0xD1B00001u;

u32* g_fb;
i32 g_fb_w, g_fb_h;

bool depth_ok(u32 bits) {
  return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Rows are padded to 4 bytes: 3 pixels of 24 bits are 72 bits, which round up to 3 words, or 12
// bytes.
u64 dib_stride(i64 width, u32 bits) { return (static_cast<u64>(width) * bits + 31) / 32 * 4; }

// 16-bit layout of a header: 5-6-5 only with BI_BITFIELDS and a green mask of 0x07E0.
int header_is555(u32 bmi, const BITMAPINFOHEADER& bi) {
  if (bi.biCompression != kBiBitfields) return 1;
  const u32 at = bmi + 44;  // after a 40-byte header, or inside a larger one
  return gdi_span_ok(at, 4) && rd32(at) == 0x07E0 ? 0 : 1;
}

// Colours of an indexed header, as 0x00RRGGBB words read from the words after the header.
u32 header_colours(u32 bmi, const BITMAPINFOHEADER& bi, u32* out) {
  if (bi.biBitCount > 8) return 0;
  u32 n = bi.biClrUsed ? bi.biClrUsed : 1u << bi.biBitCount;
  n = std::min<u32>(n, 256);
  const u32 at = bmi + bi.biSize;
  // An unreadable table yields no colours at all and leaves out untouched, so callers pass an
  // array they have zeroed.
  if (!gdi_span_ok(at, 4ull * n)) return 0;
  for (u32 i = 0; i < n; ++i) out[i] = rd32(at + 4 * i);
  return n;
}

u32 create_dib(u32 bmi, u32 section, u32 offset, u32* guest_bits) {
  *guest_bits = 0;
  if (!bmi || g_dib_n >= kMaxDibs || !gdi_span_ok(bmi, sizeof(BITMAPINFOHEADER))) {
    hle_set_last_error(kErrorNotEnoughMemory);
    return 0;
  }
  const BITMAPINFOHEADER bi = guest_read<BITMAPINFOHEADER>(bmi);
  // INT32_MIN is refused because its row count would not fit the i32 height used below.
  if (bi.biHeight == 0 || bi.biHeight == INT32_MIN || bi.biWidth <= 0 || !depth_ok(bi.biBitCount)) {
    hle_set_last_error(kErrorInvalidParameter);
    return 0;
  }
  const u64 rows = static_cast<u64>(bi.biHeight < 0 ? -static_cast<i64>(bi.biHeight) : bi.biHeight);
  const u64 size = rows * dib_stride(bi.biWidth, bi.biBitCount);
  // Leaves room for the 4 extra bytes of the heap path: 0xFFFFFFFB + 4 is the largest u32.
  if (size > 0xFFFFFFFBull) {
    hle_set_last_error(kErrorNotEnoughMemory);
    return 0;
  }
  u8* store = nullptr;
  tov_file_mapping* mapping = nullptr;
  if (section) {
    u32 at = 0;
    mapping = hle_mapping_acquire(section, offset, static_cast<u32>(size), &at);
    if (!mapping) return 0;
    store = guest_host(at);
  } else {
    store = static_cast<u8*>(hle_alloc(static_cast<int>(std::min<u64>(size + 4, INT32_MAX))));
    // The request was clamped to fit an int, so a larger picture may have got a block that is too
    // short; it is given back here.
    if (!store || size + 4 > INT32_MAX) {
      if (store) hle_free(store);
      hle_set_last_error(kErrorNotEnoughMemory);
      return 0;
    }
  }
  u32 colours[256] = {};
  const u32 ncolours = header_colours(bmi, bi, colours);
  const i32 height = static_cast<i32>(rows);
  u32 h = hle_gdi_make_dib(bi.biWidth, height, bi.biBitCount, store, bi.biHeight < 0, colours,
                           static_cast<int>(ncolours), header_is555(bmi, bi));
  // Without a bitmap object the section still gets a handle of its own, so that its store can be
  // found and freed.
  if (!h) h = g_next_handle++;
  g_dibs[g_dib_n++] = tov_gdi_dib_section{h, store, bi.biWidth, height, bi.biHeight > 0, mapping};
  *guest_bits = guest_addr(store);
  return h;
}

}  // namespace

u32 g_CreateDIBSection(u32, u32 bmi, u32, u32 ppv_bits, u32 section, u32 offset) {
  u32 bits = 0;
  const u32 h = create_dib(bmi, section, offset, &bits);
  if (ppv_bits && gdi_span_ok(ppv_bits, 4)) wr32(ppv_bits, bits);
  return h;
}

u32 hle_gdi_dib_section(u32 bmi, void** bits) {
  u32 guest_bits = 0;
  const u32 h = create_dib(bmi, 0, 0, &guest_bits);
  *bits = guest_bits ? guest_host(guest_bits) : nullptr;
  return h;
}

int hle_gdi_dib_delete(u32 handle) {
  if (gdi_obj(handle, kBitmap)) return 0;  // its object still draws from it: DeleteObject frees both
  for (u32 i = 0; i < g_dib_n; ++i) {
    tov_gdi_dib_section& e = g_dibs[i];
    if (e.handle != handle || !e.store) continue;
    if (e.mapping) {
      hle_mapping_release(e.mapping);
    } else {
      hle_free(e.store);
    }
    // The last entry fills the gap; when e is itself the last, the clearing below still empties
    // it.
    e = g_dibs[--g_dib_n];
    g_dibs[g_dib_n] = tov_gdi_dib_section{};
    return 1;
  }
  return 0;
}

// Bitmap objects must be gone before this runs, because hle_gdi_dib_delete refuses a handle that
// still has one and the loop ends only at an empty table.
void gdi_dib_reset() {
  while (g_dib_n) hle_gdi_dib_delete(g_dibs[0].handle);
  g_next_handle = 0xD1B00001u;
  g_fb = nullptr;
  g_fb_w = g_fb_h = 0;
}

// --- StretchDIBits -------------------------------------------------------------------------

// Draws into the DC's pixels (the host target when the DC has none), taking the picture's row
// stride and format from its header; the source rectangle has its origin at the picture's
// lower-left corner for a bottom-up picture, as Windows has it.
i32 g_StretchDIBits(u32 hdc, i32 xd, i32 yd, i32 wd, i32 hd, i32 xs, i32 ys, i32 ws, i32 hs, u32 bits,
                    u32 bmi, u32 usage, u32) {
  if (wd <= 0 || hd <= 0 || ws <= 0 || hs == 0 || hs == INT32_MIN || !bits || !bmi ||
      !gdi_span_ok(bmi, sizeof(BITMAPINFOHEADER)))
    return 0;
  const BITMAPINFOHEADER bi = guest_read<BITMAPINFOHEADER>(bmi);
  if (bi.biWidth <= 0 || bi.biHeight == 0 || bi.biHeight == INT32_MIN || !depth_ok(bi.biBitCount) ||
      (bi.biCompression != kBiRgb && !(bi.biCompression == kBiBitfields && bi.biBitCount >= 16)))
    return 0;
  const i64 rows = bi.biHeight < 0 ? -static_cast<i64>(bi.biHeight) : bi.biHeight;
  const u64 stride = dib_stride(bi.biWidth, bi.biBitCount);
  if (stride * static_cast<u64>(rows) > 0xFFFFFFFFull || !gdi_span_ok(bits, stride * static_cast<u64>(rows)))
    return 0;

  tov_gdi_dc target{};
  tov_gdi_dc* dc = gdi_dc(hdc);
  if (!dc || !dc->store.pixels) {
    if (!g_fb) return 0;
    target.store = gdi_store{reinterpret_cast<u8*>(g_fb), g_fb_w, g_fb_h, g_fb_w * 4, 32, 0, nullptr};
    dc = &target;
  }

  u32 colours[256] = {};
  if (bi.biBitCount <= 8) {
    if (usage == 1) {  // DIB_PAL_COLORS: 16-bit indices into the DC's palette
      const tov_gdi_object* pal = gdi_obj(dc->palette, kPalette);
      const u32 n = std::min<u32>(bi.biClrUsed ? bi.biClrUsed : 1u << bi.biBitCount, 256);
      if (pal && gdi_span_ok(bmi + bi.biSize, 2ull * n)) {
        for (u32 i = 0; i < n; ++i) {
          const u32 c = pal->colours[rd16(bmi + bi.biSize + 2 * i) & 255];
          // Palette entries hold red in the low byte, while the converters want it above green and
          // blue: 0x00332211 becomes 0x00112233.
          colours[i] = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
        }
      }
    } else {
      header_colours(bmi, bi, colours);
    }
  }
  // The picture as a top-down store, so that row 0 is its top row.
  u8* base = guest_host(bits);
  const bool bottom_up = bi.biHeight > 0;
  // A bottom-up picture starts at its last row in memory and steps back: with 3 rows of 8 bytes,
  // row 0 is at base + 16 and the pitch is -8.
  const gdi_store src{bottom_up ? base + (rows - 1) * static_cast<i64>(stride) : base,
                      bi.biWidth,
                      static_cast<i32>(rows),
                      bottom_up ? -static_cast<i32>(stride) : static_cast<i32>(stride),
                      bi.biBitCount,
                      bi.biBitCount == 16 ? header_is555(bmi, bi) : 0,
                      bi.biBitCount <= 8 ? colours : nullptr};
  const i32 h_abs = hs < 0 ? -hs : hs;
  // For a bottom-up picture ys counts from the bottom: with 100 rows, ys 10 and height 20, the top
  // source row is 70.
  const i64 top = bottom_up ? rows - static_cast<i64>(ys) - h_abs : ys;
  if (top < INT32_MIN || top > INT32_MAX) return 0;
  gdi_window_drawn(dc);
  const bool drawn = gdi_blt(dc, xd, yd, wd, hd, src, xs, static_cast<i32>(top), ws, h_abs);
  if (dc->window_dc) gdi_window_present();
  // The answer counts the source rows asked for, not those left after clipping or the stretched
  // height.
  return drawn ? h_abs : 0;
}

i32 g_GetDeviceCaps(u32, i32 index) {
  switch (index) {
    case 8:
      return g_fb ? g_fb_w : 640;
    case 10:
      return g_fb ? g_fb_h : 480;
    case 12:
      return 32;
    case 14:
      return 1;
    default:
      return 0;
  }
}

void hle_gdi_set_target(u32* pixels, int width, int height) {
  // The pixels stay the caller's and must outlive their use here; null also zeroes the size, so
  // pointer and size agree.
  g_fb = pixels;
  g_fb_w = pixels ? width : 0;
  g_fb_h = pixels ? height : 0;
}

u32* hle_gdi_framebuffer(int* width, int* height) {
  if (width) *width = g_fb_w;
  if (height) *height = g_fb_h;
  return g_fb;
}
