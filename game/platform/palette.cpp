// The game's drawing set-up on the Windows side: the main window's device context, its
// 256-colour palette, the 1 MB video memory as a section seen through three bitmaps (8-bit,
// 5-5-5 and 5-6-5), a memory device context with a font; and the small per-frame hooks.
#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "graphics/graphics_guest.h"
#include "graphics/video_memory.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

namespace {

constexpr u32 kVideoMemoryBytes = 0x100000;
constexpr u32 kPageReadWriteCommit = 0x08000004;
constexpr u32 kColorOnColor = 3;
constexpr u32 kSyspalNoStatic = 2, kSyspalStatic = 1;
constexpr u8 kPcNoCollapse = 4;
constexpr u32 kBiRgb = 0, kBiBitfields = 3;
constexpr u32 kDibRgbColors = 0;
constexpr u32 kTransparent = 1;

// The 4 bytes skipped are the version and entry count that precede the entries of a LOGPALETTE.
u32 palette_entry(u32 i) { return palette_record + 4 + 4 * i; }
u32 colour_entry(u32 i) { return bitmap_info + sizeof(BITMAPINFOHEADER) + 4 * i; }

// Keeps the logical palette and the bitmap colour table in step, so a pixel value means the same
// colour in both. Only the byte order differs: red first in one, blue first in the other.
void set_entry(u32 i, u8 r, u8 g, u8 b, u8 flags) {
  guest_write(palette_entry(i), PALETTEENTRY{r, g, b, flags});
  guest_write(colour_entry(i), RGBQUAD{b, g, r, flags});
}

void header(i32 width, u16 bits, u32 compression) {
  BITMAPINFOHEADER h{};
  h.biSize = sizeof(BITMAPINFOHEADER);
  h.biWidth = width;
  // Both widths in use give rows of 2048 bytes, 2048 pixels of 8 bits or 1024 of 16, so 512 rows
  // cover exactly the 1 MB section.
  h.biHeight = -512;  // top-down
  h.biPlanes = 1;
  h.biBitCount = bits;
  h.biCompression = compression;
  guest_write(bitmap_info, h);
}

u32 make_section_bitmap() {
  // Every bitmap is made over the same section at offset 0, so they show the same bytes in
  // different pixel formats. The call stores the address of its view in video_memory_base, which
  // therefore ends up with that of the last bitmap made.
  const u32 bitmap = win32_call<"CreateDIBSection">(video_memory_dc.get(), bitmap_info, kDibRgbColors,
                                                    video_memory_base.addr, video_memory_section.get(), 0);
  video_memory_pointer = video_memory_base;
  return bitmap;
}

}  // namespace

void display_palette_setup() {
  main_window_dc = win32_call<"GetDC">(main_window.get());
  win32_call<"SetStretchBltMode">(main_window_dc.get(), kColorOnColor);
  video_memory_section =
      win32_call<"CreateFileMappingA">(0xFFFFFFFFu, 0, kPageReadWriteCommit, 0, kVideoMemoryBytes, 0);
  // Without the section the palette, the memory device context and the bitmaps are all left
  // unmade.
  if (video_memory_section == 0) return;
  guest_fill(bitmap_info, 0, sizeof(BITMAPINFOHEADER));
  win32_call<"SetSystemPaletteUse">(main_window_dc.get(), kSyspalNoStatic);
  win32_call<"SetSystemPaletteUse">(main_window_dc.get(), kSyspalStatic);
  win32_call<"GetSystemPaletteEntries">(main_window_dc.get(), 0, 10, palette_entry(0));
  win32_call<"GetSystemPaletteEntries">(main_window_dc.get(), 246, 10, palette_entry(246));
  // The system's own colours at both ends were read into the palette only; this copies them to the
  // bitmap colour table and clears their flags.
  for (u32 i :
       {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 246u, 247u, 248u, 249u, 250u, 251u, 252u, 253u, 254u, 255u}) {
    const PALETTEENTRY e = guest_read<PALETTEENTRY>(palette_entry(i));
    set_entry(i, e.peRed, e.peGreen, e.peBlue, 0);
  }
  // A colour cube of 6 reds, 9 greens and 4 blues fills 216 entries at index 10 + 36r + 4g + b: r
  // 5, g 8, b 3 is white at 225. Entries 226 to 245 become black.
  u32 i = 10;
  for (u32 r = 0; r < 6; ++r)
    for (u32 g = 0; g < 9; ++g)
      for (u32 b = 0; b < 4; ++b)
        set_entry(i++, static_cast<u8>(51 * r), static_cast<u8>(255 * g / 8), static_cast<u8>(85 * b),
                  kPcNoCollapse);
  for (; i < 246; ++i) set_entry(i, 0, 0, 0, kPcNoCollapse);
  game_palette = win32_call<"CreatePalette">(palette_record);
  win32_call<"SelectPalette">(main_window_dc.get(), game_palette.get(), 0);
  win32_call<"RealizePalette">(main_window_dc.get());

  header(2048, 8, kBiRgb);
  video_memory_dc = win32_call<"CreateCompatibleDC">(main_window_dc.get());
  // Must come before the masks below, which overwrite the first three colour entries of the shared
  // bitmap_info.
  video_memory_bitmap_8 = make_section_bitmap();

  const u32 mark = hle_scratch_mark();
  const u32 font = hle_scratch(sizeof(LOGFONTA));
  guest_rec<LOGFONTA>(font)->lfHeight = 20;
  guest_rec<LOGFONTA>(font)->lfPitchAndFamily = 0x10;  // FF_ROMAN
  video_memory_font = win32_call<"CreateFontIndirectA">(font);
  hle_scratch_release(mark);
  dc_previous_font = win32_call<"SelectObject">(video_memory_dc.get(), video_memory_font.get());
  // A COLORREF has red in its low byte, so the text is red.
  win32_call<"SetTextColor">(video_memory_dc.get(), 0x0000FF);
  win32_call<"SetBkMode">(video_memory_dc.get(), kTransparent);

  header(1024, 16, kBiBitfields);
  // With BI_BITFIELDS the first three colour entries are the red, green and blue masks. The header
  // serves both 16-bit bitmaps; only the masks change between them.
  for (const auto& [at, mask] : {std::pair<u32, u32>{0, 0x7C00}, {1, 0x03E0}, {2, 0x001F}})
    wr32(colour_entry(at), mask);
  video_memory_bitmap_555 = make_section_bitmap();
  wr32(colour_entry(0), 0xF800);
  wr32(colour_entry(1), 0x07E0);
  wr32(colour_entry(2), 0x001F);
  video_memory_bitmap_565 = make_section_bitmap();

  const u32 format = display_pixel_format;
  // Any format other than the two 16-bit ones falls back to the 8-bit bitmap.
  const u32 chosen = format == 0x565   ? video_memory_bitmap_565.get()
                     : format == 0x555 ? video_memory_bitmap_555.get()
                                       : video_memory_bitmap_8.get();
  dc_previous_bitmap = win32_call<"SelectObject">(video_memory_dc.get(), chosen);
}

void display_clear_frame() {
  // The CPU version runs only when the native operation answers 0.
  if (tov_graphics_native_operation(kDisplayClearFrameEntry) == 0) display_clear_frame_body();
}
RECOMP_CDECL(kDisplayClearFrameEntry, display_clear_frame);

void display_clear_frame_body() {
  tov_graphics_cpu_access();
  banner_on_screen = 0;
  display_zero_frame();
}

void display_clear_unless_paused() {
  if (pause_state != 1) display_zero_frame();
}

void display_zero_frame() {
  const u32 base = video_memory_base;
  // Cleared row by row, so bytes of a video row beyond kFrameRowBytes keep their contents.
  for (u32 row = 0; row < kFrameRows; ++row) guest_fill(base + row * kVideoRowBytes, 0, kFrameRowBytes);
}

void display_flush() { tov_graphics_flush(); }

void display_obsolete_entry() { tov_graphics_forbidden(); }
