// Emulated gdi32: device contexts, GDI objects, blits and drawing, DIB sections, fonts and text.
// Every DC and object lives in a fixed host table behind an integer guest handle; window DCs
// draw on the window surface that the renderer installs (its RGB565 framebuffer).
#pragma once

#include "runtime/types.h"

// --- host interface of the window surface (renderer and screen) ---------------------------
// Installs the pixels every window DC draws on (null and zeros remove them); bumps the sequence.
void hle_gdi_window_surface(void* pixels, int width, int height, int pitch, int bpp);
// The window picture changed: bumps the sequence and calls hle_gdi_window_hook when set.
void hle_gdi_window_touched();
// Shows the window framebuffer; installed by the screen, null when none.
extern void (*hle_gdi_window_hook)();
// 0 when no surface exists; else fills the outputs (sequence only when given) and returns 1.
int hle_gdi_window_frame(void** pixels, int* width, int* height, int* pitch, int* bpp, u32* sequence);

// --- host helpers for user32 and the platform shims ---------------------------------------
u32 hle_gdi_window_dc();  // a DC on the window surface (BeginPaint); 0 when the table is full
u32 hle_gdi_surface_dc(void* pixels, int width, int height, int pitch, int bpp);
void hle_gdi_release_dc(u32 hdc);
// A bitmap over a caller's top-down store (pitch width x bpp / 8); owned 1: freed with the object.
u32 hle_gdi_make_bitmap(int width, int height, int bpp, void* pixels, int owned);
// A non-owned bitmap over a DIB store of the given layout.
u32 hle_gdi_make_dib(int width, int height, int bpp, void* bits, int top_down, const u32* colours,
                     int ncolours, int is555);
// A DIB section from a guest BITMAPINFO; *bits gets the host pointer of its store (null on failure).
u32 hle_gdi_dib_section(u32 bmi, void** bits);
int hle_gdi_dib_delete(u32 handle);
// The host target framebuffer of StretchDIBits and GetDeviceCaps (32-bit pixels, pitch width x 4).
void hle_gdi_set_target(u32* pixels, int width, int height);
u32* hle_gdi_framebuffer(int* width, int* height);

// Returns every table to its start state (tests and restart).
void hle_gdi_reset();
// The system-colour table (a COLORREF per COLOR_ index) behind GetSysColor and GetSysColorBrush.
u32 gdi_system_colour(i32 index);

// --- emulated functions --------------------------------------------------------------------
// Device contexts and objects.
u32 g_GetSysColorBrush(i32 index);
i32 g_GetObjectA(u32 h, i32 cb, u32 out);
u32 g_CreateSolidBrush(u32 colour);
u32 g_CreateHatchBrush(i32 hatch, u32 colour);
u32 g_CreateBrushIndirect(u32 logbrush);
u32 g_CreatePen(i32 style, i32 width, u32 colour);
u32 g_CreatePenIndirect(u32 logpen);
u32 g_CreateCompatibleBitmap(u32 hdc, i32 cx, i32 cy);
u32 g_CreateBitmap(i32 w, i32 h, u32 planes, u32 bitcount, u32 bits);
u32 g_CreateCompatibleDC(u32 hdc);
i32 g_DeleteDC(u32 hdc);
u32 g_CreatePalette(u32 logpalette);
u32 g_GetPaletteEntries(u32 hpal, u32 start, u32 n, u32 entries);
u32 g_SetPaletteEntries(u32 hpal, u32 start, u32 n, u32 entries);
u32 g_GetNearestPaletteIndex(u32 hpal, u32 colour);
u32 g_SelectPalette(u32 hdc, u32 hpal, i32 force);
u32 g_RealizePalette(u32 hdc);
i32 g_ResizePalette(u32 hpal, u32 n);
u32 g_GetSystemPaletteEntries(u32 hdc, u32 start, u32 n, u32 entries);
u32 g_SetSystemPaletteUse(u32 hdc, u32 use);
u32 g_GetSystemPaletteUse(u32 hdc);
i32 g_UpdateColors(u32 hdc);
i32 g_DeleteObject(u32 h);
u32 g_GetStockObject(i32 index);
u32 g_SelectObject(u32 hdc, u32 h);
u32 g_CreateRectRgn(i32 l, i32 t, i32 r, i32 b);
u32 g_CreateRectRgnIndirect(u32 rect);
i32 g_SelectClipRgn(u32 hdc, u32 hrgn);
u32 g_GetDC(u32 hwnd);
i32 g_ReleaseDC(u32 hwnd, u32 hdc);
i32 g_SaveDC(u32 hdc);
i32 g_RestoreDC(u32 hdc, i32 level);
u32 g_SetTextColor(u32 hdc, u32 colour);
u32 g_SetBkColor(u32 hdc, u32 colour);
i32 g_SetBkMode(u32 hdc, i32 mode);
u32 g_SetTextAlign(u32 hdc, u32 align);
u32 g_GetTextColor(u32 hdc);
u32 g_GetBkColor(u32 hdc);
i32 g_GetBkMode(u32 hdc);
i32 g_SetViewportOrgEx(u32 hdc, i32 x, i32 y, u32 old);
i32 g_SetWindowOrgEx(u32 hdc, i32 x, i32 y, u32 old);
i32 g_MoveToEx(u32 hdc, i32 x, i32 y, u32 old);
i32 g_DPtoLP(u32 hdc, u32 points, i32 count);
i32 g_SetGraphicsMode(u32 hdc, i32 mode);
i32 g_ModifyWorldTransform(u32 hdc, u32 xform, u32 mode);

// Blits, drawing and DIB sections.
i32 g_FillRect(u32 hdc, u32 rect, u32 hbr);
i32 g_FrameRect(u32 hdc, u32 rect, u32 hbr);
i32 g_Rectangle(u32 hdc, i32 l, i32 t, i32 r, i32 b);
i32 g_PatBlt(u32 hdc, i32 x, i32 y, i32 w, i32 h, u32 rop);
u32 g_SetPixel(u32 hdc, i32 x, i32 y, u32 colour);
u32 g_GetPixel(u32 hdc, i32 x, i32 y);
i32 g_LineTo(u32 hdc, i32 x, i32 y);
i32 g_BitBlt(u32 hdc, i32 x, i32 y, i32 cx, i32 cy, u32 src, i32 x1, i32 y1, u32 rop);
i32 g_StretchBlt(u32 hdc, i32 xd, i32 yd, i32 wd, i32 hd, u32 src, i32 xs, i32 ys, i32 ws, i32 hs, u32 rop);
u32 g_SetDIBColorTable(u32 hdc, u32 start, u32 n, u32 colours);
u32 g_CreateDIBSection(u32 hdc, u32 bmi, u32 usage, u32 ppv_bits, u32 section, u32 offset);
i32 g_StretchDIBits(u32 hdc, i32 xd, i32 yd, i32 wd, i32 hd, i32 xs, i32 ys, i32 ws, i32 hs, u32 bits,
                    u32 bmi, u32 usage, u32 rop);
i32 g_GetDeviceCaps(u32 hdc, i32 index);

// Fonts and text.
u32 g_CreateFontA(i32 height, i32 width, i32 escapement, i32 orientation, i32 weight, u32 italic,
                  u32 underline, u32 strikeout, u32 charset, u32 out_precision, u32 clip_precision,
                  u32 quality, u32 pitch_family, u32 face);
u32 g_CreateFontIndirectA(u32 logfont);
i32 g_AddFontResourceA(u32 name);
i32 g_RemoveFontResourceA(u32 name);
i32 g_CreateScalableFontResourceA(u32 hidden, u32 font_res, u32 font_file, u32 current_path);
i32 g_TextOutA(u32 hdc, i32 x, i32 y, u32 text, i32 count);
i32 g_GetTextExtentPoint32A(u32 hdc, u32 text, i32 count, u32 size);
i32 g_GetTextMetricsA(u32 hdc, u32 metrics);

// Host path of the TrueType file for a face (registered fonts first), or null.
const char* hle_font_file(const char* face, int bold, int italic);
