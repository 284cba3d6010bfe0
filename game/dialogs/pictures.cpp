// Pictures of the game's dialogs: a bitmap resource made device-dependent against a palette of
// its own colour table, painted on a picture control with its key colour transparent, and the
// two information dialog boxes that show them.
#include <cstddef>

#include "game/dialogs/dialogs.h"
#include "game/platform/app_words.h"
#include "game/platform/settings.h"
#include "game/platform/ui_strings.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_records.h"

namespace {

// Loads a bitmap resource with a palette built from its own colours, paints it, and runs the two
// dialog boxes that show such pictures. Both keep the current bitmap and palette in two shared
// words: dialog_draw_bitmap fills them at WM_INITDIALOG, the paint code reads them, and
// dialog_delete_pictures frees them at WM_DESTROY. One box subclasses a picture control, so its
// painting runs through dialog_subclass_proc and the saved control procedure; the other stretches
// the picture over its own client area. Palette, activation and erase messages go through one
// helper that mostly just asks for a repaint.
constexpr u32 kRtBitmap = 2, kCbmInit = 4, kDibRgbColors = 0;
constexpr u32 kGmemMoveableZeroinit = 0x42;
constexpr u32 kSrcCopy = 0xCC0020, kNotSrcCopy = 0x330008, kSrcAnd = 0x8800C6, kSrcPaint = 0xEE0086;
constexpr u32 kAboutPicture = 123, kPicturePicture = 125, kAboutPictureControl = 1047;
constexpr u32 kAboutTextControl = 1040, kAboutFormatControl = 1041, kCaptionBytes = 128;

// The DC mode setter named by the game's import slot: (DC, value) -> previous value.
u32 set_dc_mode(u32 dc, u32 value) { return recomp_icall(rd32(dialog_dc_mode_slot), {dc, value}); }

}  // namespace

// Clearing each word after its object is deleted makes a second call harmless, so a page may drop
// its picture on leaving whether or not one was loaded.
void dialog_delete_pictures() {
  if (dialog_bitmap.get() != 0) {
    win32_call<"DeleteObject">(dialog_bitmap.get());
    dialog_bitmap = 0;
  }
  if (dialog_palette.get() != 0) {
    win32_call<"DeleteObject">(dialog_palette.get());
    dialog_palette = 0;
  }
}

namespace {

// The transparent picture: the key colour (the top-left pixel) lets the background under the
// control show through, through two masks.
void paint_transparent(u32 window) {
  // The scratch records must last until EndPaint has read the paint record, so the mark is
  // released at the very end.
  const u32 mark = hle_scratch_mark();
  const u32 ps = hle_scratch(sizeof(PAINTSTRUCT));
  const u32 bm = hle_scratch(sizeof(BITMAP));
  const u32 dc = win32_call<"BeginPaint">(window, ps);
  // With no bitmap the size query returns 0 and nothing is drawn, but BeginPaint and EndPaint
  // still pair up, which validates the window and stops WM_PAINT from coming again.
  if (win32_call<"GetObjectA">(dialog_bitmap.get(), sizeof(BITMAP), bm) != 0) {
    const i32 w = guest_rec<BITMAP>(bm)->bmWidth, h = guest_rec<BITMAP>(bm)->bmHeight;
    const u32 kept_mode = set_dc_mode(dc, 1);
    const u32 image = win32_call<"CreateCompatibleDC">(dc);
    const u32 image_old = win32_call<"SelectObject">(image, dialog_bitmap.get());
    u32 work[4], bitmaps[4], old[4];
    // The first two work bitmaps have the screen's colour format, for the background and the
    // picture; the last two are 1 bit per pixel and hold the mask and its inverse.
    for (int i = 0; i < 4; ++i) {
      work[i] = win32_call<"CreateCompatibleDC">(dc);
      bitmaps[i] =
          i < 2 ? win32_call<"CreateCompatibleBitmap">(dc, w, h) : win32_call<"CreateBitmap">(w, h, 1, 1, 0);
      old[i] = win32_call<"SelectObject">(work[i], bitmaps[i]);
    }
    const u32 a = work[0], b = work[1], c = work[2], d = work[3];
    // Must come before the mask blits: copying colour to monochrome turns pixels equal to the
    // source's background colour into 1 and the others into 0.
    win32_call<"SetBkColor">(image, win32_call<"GetPixel">(image, 0, 0));
    // The background is taken from the window itself, so whatever is already drawn there shows
    // through the key colour.
    win32_call<"BitBlt">(a, 0, 0, w, h, dc, 0, 0, kSrcCopy);
    win32_call<"BitBlt">(b, 0, 0, w, h, image, 0, 0, kSrcCopy);
    win32_call<"BitBlt">(c, 0, 0, w, h, image, 0, 0, kSrcCopy);
    // The inverse mask: 0 at key-coloured pixels, 1 at picture pixels.
    win32_call<"BitBlt">(d, 0, 0, w, h, image, 0, 0, kNotSrcCopy);
    // At a key pixel the mask is white and the background stays; at a picture pixel it is black
    // and leaves 0. The next blit does the reverse to the picture, so the OR after it always joins
    // a colour with 0: background OR 0, or 0 OR picture.
    win32_call<"BitBlt">(a, 0, 0, w, h, c, 0, 0, kSrcAnd);
    win32_call<"BitBlt">(b, 0, 0, w, h, d, 0, 0, kSrcAnd);
    win32_call<"BitBlt">(a, 0, 0, w, h, b, 0, 0, kSrcPaint);
    // The palette is realized before the one blit that reaches the screen, so the finished image
    // is mapped through the picture's colours. Composing it off screen first avoids flicker.
    win32_call<"SelectPalette">(dc, dialog_palette.get(), 1);
    win32_call<"RealizePalette">(dc);
    win32_call<"BitBlt">(dc, 0, 0, w, h, a, 0, 0, kSrcCopy);
    // A bitmap cannot be deleted while it is selected into a DC, so the old objects go back first.
    // The picture bitmap itself stays alive for the next paint.
    win32_call<"SelectObject">(image, image_old);
    for (int i = 0; i < 4; ++i) win32_call<"SelectObject">(work[i], old[i]);
    for (u32 bitmap : bitmaps) win32_call<"DeleteObject">(bitmap);
    win32_call<"DeleteDC">(image);
    for (u32 w_dc : work) win32_call<"DeleteDC">(w_dc);
    set_dc_mode(dc, kept_mode);
  }
  win32_call<"EndPaint">(window, ps);
  hle_scratch_release(mark);
}

// WM_ACTIVATE, WM_ERASEBKGND and the palette messages, the same for the picture control and
// the picture dialog box except for WM_ERASEBKGND's result. False for any other message.
bool palette_message(u32 window, u32 message, u32 wparam, u32 erase_result, u32* result) {
  switch (message) {
    case WM_ACTIVATE:
    case WM_ERASEBKGND:
      // The null rectangle means the whole client area, and the final 0 asks for no background
      // erase.
      win32_call<"InvalidateRect">(window, 0, 0);
      *result = message == WM_ERASEBKGND ? erase_result : 0;
      return true;
    case WM_QUERYNEWPALETTE:
      win32_call<"InvalidateRect">(window, 0, 0);
      *result = 1;
      return true;
    case WM_PALETTECHANGED:
      // wparam is the window that changed the palette. Reacting to its own change would make the
      // window repaint and realize again without end.
      if (wparam == window) {
        *result = 0;
      } else {
        win32_call<"InvalidateRect">(window, 0, 0);
        *result = 1;
      }
      return true;
    default:
      return false;
  }
}

}  // namespace

u32 dialog_palette_from_dib(u32 dib, u32 count_out) {
  const u32 bits = rd16(dib + offsetof(BITMAPINFOHEADER, biBitCount));
  // 4 bits give 16 colours and 8 bits give 256. Deeper bitmaps carry no colour table here, so they
  // get count 0 and no palette.
  const u32 count = bits < 9 ? 1u << bits : 0;
  wr32(count_out, count);
  if (count == 0) return 0;
  const u32 memory = win32_call<"GlobalAlloc">(kGmemMoveableZeroinit, 8 + 4 * count);
  const u32 log = win32_call<"GlobalLock">(memory);
  wr16(log + offsetof(LOGPALETTE, palVersion), 0x300);
  wr16(log + offsetof(LOGPALETTE, palNumEntries), static_cast<u16>(count));
  for (u32 i = 0; i < count; ++i) {
    // The colour table is always read at 40, whatever the header's size says.
    const RGBQUAD q = guest_read<RGBQUAD>(dib + 40 + 4 * i);
    // The table stores blue, green, red while a palette entry wants red, green, blue, so the
    // fields are passed by name rather than copied as a block.
    guest_write(log + sizeof(LOGPALETTE) + 4 * i, PALETTEENTRY{q.rgbRed, q.rgbGreen, q.rgbBlue, 0});
  }
  const u32 palette = win32_call<"CreatePalette">(log);
  // CreatePalette has copied the entries by now, so the block can be freed; the caller owns the
  // palette handle.
  win32_call<"GlobalUnlock">(memory);
  win32_call<"GlobalFree">(memory);
  return palette;
}
RECOMP_CDECL(0x4055B0, dialog_palette_from_dib);

u32 dialog_draw_bitmap(u32 module, u32 id, u32 palette_out) {
  const u32 found = win32_call<"FindResourceA">(module, id, kRtBitmap);
  if (found == 0) return 0;
  const u32 loaded = win32_call<"LoadResource">(module, found);
  const u32 dib = win32_call<"LockResource">(loaded);
  const u32 screen = win32_call<"GetDC">(0);
  const u32 mark = hle_scratch_mark();
  const u32 count_out = hle_scratch(4);
  const u32 palette = dialog_palette_from_dib(dib, count_out);
  // Read before the scratch mark is released, because the pixel address below depends on it.
  const u32 count = rd32(count_out);
  hle_scratch_release(mark);
  wr32(palette_out, palette);
  if (palette != 0) {
    // Left selected in the screen DC, as the game leaves it.
    win32_call<"SelectPalette">(screen, palette, 0);
    win32_call<"RealizePalette">(screen);
  }
  // The pixels follow the header and the colour table: an 8-bit picture with a 40-byte header
  // starts at 40 + 4 * 256 = 1064, a 24-bit one at 40.
  const u32 bits = dib + rd32(dib) + 4 * count;
  const u32 bitmap = win32_call<"CreateDIBitmap">(screen, dib, kCbmInit, bits, dib, kDibRgbColors);
  win32_call<"ReleaseDC">(0, screen);
  win32_call<"FreeResource">(loaded);
  return bitmap;
}
RECOMP_CDECL(0x405660, dialog_draw_bitmap);

u32 dialog_palette_message(u32 window, u32 message, u32 wparam, u32* result) {
  return palette_message(window, message, wparam, 0, result) ? 1 : 0;
}

// Takes over painting completely and lets the shared helper answer its messages; the remainder
// goes to the control's own procedure, which must have been saved before this one is installed.
u32 dialog_subclass_proc(u32 window, u32 message, u32 wparam, u32 lparam) {
  if (message == WM_PAINT) {
    paint_transparent(window);
    return 0;
  }
  u32 result = 0;
  if (palette_message(window, message, wparam, 0, &result)) return result;
  return win32_call<"CallWindowProcA">(dialog_saved_proc.get(), window, message, wparam, lparam);
}
RECOMP_STDCALL(kDialogSubclassProc, dialog_subclass_proc);

u32 about_dialog_proc(u32 dialog, u32 message, u32 wparam, u32) {
  switch (message) {
    case WM_INITDIALOG: {
      // Loaded before the control is subclassed, so the first paint through the new procedure
      // finds the bitmap and palette.
      dialog_bitmap = dialog_draw_bitmap(app_instance.get(), kAboutPicture, dialog_palette.addr);
      const u32 control = win32_call<"GetDlgItem">(dialog, kAboutPictureControl);
      dialog_saved_proc = win32_call<"SetWindowLongA">(control, GWL_WNDPROC, kDialogSubclassProc);
      win32_call<"SetDlgItemTextA">(dialog, kAboutTextControl, about_dialog_text);
      const u32 mark = hle_scratch_mark();
      const u32 format = hle_scratch(kCaptionBytes);
      const u32 out = hle_scratch(1024);  // the formatter's own limit
      const u32 args = hle_scratch(4);
      // Left empty in case the control's text cannot be read.
      wr8(format, 0);
      // The control's own text is the format string: it is read, filled in with dialog_info_text
      // and written back, so this may run once per dialog.
      win32_call<"GetDlgItemTextA">(dialog, kAboutFormatControl, format, kCaptionBytes);
      wr32(args, dialog_info_text);
      app_format_bounded(out, 1024, format, args);
      win32_call<"SetDlgItemTextA">(dialog, kAboutFormatControl, out);
      hle_scratch_release(mark);
      return 1;
    }
    case WM_COMMAND: {
      const u32 id = wparam & 0xFFFF;
      // Ids 1 and 2 are the standard OK and Cancel, which also arrive from Enter and Escape. Id 3
      // closes the box with result 1, so the caller can tell it apart.
      if (id == 1 || id == 2) win32_call<"EndDialog">(dialog, 0);
      if (id == 3) win32_call<"EndDialog">(dialog, 1);
      return 1;
    }
    case WM_DESTROY:
      dialog_delete_pictures();
      return 0;
    default:
      return 0;
  }
}
RECOMP_STDCALL(kAboutDialogProc, about_dialog_proc);

u32 picture_dialog_proc(u32 dialog, u32 message, u32 wparam, u32) {
  switch (message) {
    case WM_INITDIALOG:
      dialog_bitmap = dialog_draw_bitmap(app_instance.get(), kPicturePicture, dialog_palette.addr);
      return 1;
    case WM_PAINT: {
      const u32 mark = hle_scratch_mark();
      const u32 bm = hle_scratch(sizeof(BITMAP));
      const u32 client = hle_scratch(sizeof(RECT));
      const u32 ps = hle_scratch(sizeof(PAINTSTRUCT));
      // Zeroed so that a missing bitmap gives a source size of 0 by 0 instead of stale bytes.
      guest_write(bm, BITMAP{});
      win32_call<"GetObjectA">(dialog_bitmap.get(), sizeof(BITMAP), bm);
      win32_call<"GetClientRect">(dialog, client);
      const u32 dc = win32_call<"BeginPaint">(dialog, ps);
      const u32 kept_mode = set_dc_mode(dc, 1);
      const u32 kept_palette = win32_call<"SelectPalette">(dc, dialog_palette.get(), 0);
      win32_call<"RealizePalette">(dc);
      const u32 image = win32_call<"CreateCompatibleDC">(dc);
      const u32 image_old = win32_call<"SelectObject">(image, dialog_bitmap.get());
      const RECT r = guest_read<RECT>(client);
      const BITMAP b = guest_read<BITMAP>(bm);
      // The picture is scaled to whatever size the client area has, without keeping its
      // proportions.
      win32_call<"StretchBlt">(dc, 0, 0, r.right, r.bottom, image, 0, 0, b.bmWidth, b.bmHeight, kSrcCopy);
      win32_call<"SelectObject">(image, image_old);
      win32_call<"DeleteDC">(image);
      win32_call<"SelectObject">(dc, kept_palette);
      set_dc_mode(dc, kept_mode);
      win32_call<"EndPaint">(dialog, ps);
      hle_scratch_release(mark);
      return 0;
    }
    case WM_COMMAND: {
      const u32 id = wparam & 0xFFFF;
      if (id == 1 || id == 2) win32_call<"EndDialog">(dialog, 0);
      return 1;
    }
    case WM_DESTROY:
      dialog_delete_pictures();
      return 0;
    default: {
      u32 result = 0;
      // The erase result 1 claims the background is already erased; the stretched picture covers
      // the client area, so erasing would just flicker.
      if (palette_message(dialog, message, wparam, 1, &result)) return result;
      return 0;
    }
  }
}
RECOMP_STDCALL(kPictureDialogProc, picture_dialog_proc);
