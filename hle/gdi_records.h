// Packed Windows records of gdi32. Stand-in until the one records header lands: these move into
// its gdi32 section then.
#pragma once

#include "runtime/types.h"

#pragma pack(push, 1)
// Declares plain data records in the 32-bit gdi32 layout. One-byte packing keeps the host compiler
// from adding padding, and the static_asserts stop the build if a size or a checked offset drifts.
// Larger records embed smaller ones, so a change to POINT or BITMAP also moves the fields of
// LOGPEN or DIBSECTION.
struct RECT {
  i32 left, top, right, bottom;
};
struct POINT {
  i32 x, y;
};
struct SIZE {
  i32 cx, cy;
};
// Blue comes first here but red comes first in PALETTEENTRY, so a colour must be copied field by
// field between the two.
struct RGBQUAD {
  u8 rgbBlue, rgbGreen, rgbRed, rgbReserved;
};
// biHeight is signed because Win32 uses a negative height for rows stored top-down.
struct BITMAPINFOHEADER {
  u32 biSize;
  i32 biWidth;
  i32 biHeight;
  u16 biPlanes;
  u16 biBitCount;
  u32 biCompression;
  u32 biSizeImage;
  i32 biXPelsPerMeter;
  i32 biYPelsPerMeter;
  u32 biClrUsed;
  u32 biClrImportant;
};
#pragma pack(pop)
static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8 && sizeof(SIZE) == 8 && sizeof(RGBQUAD) == 4);
static_assert(sizeof(BITMAPINFOHEADER) == 40 && offsetof(BITMAPINFOHEADER, biBitCount) == 14 &&
              offsetof(BITMAPINFOHEADER, biClrUsed) == 32);

// --- gdi32
#pragma pack(push, 1)
struct LOGBRUSH {
  u32 lbStyle;
  u32 lbColor;
  u32 lbHatch;
};
struct LOGPEN {
  u32 lopnStyle;
  POINT lopnWidth;
  u32 lopnColor;
};
struct LOGFONTA {
  i32 lfHeight;
  i32 lfWidth;
  i32 lfEscapement;
  i32 lfOrientation;
  i32 lfWeight;
  u8 lfItalic;
  u8 lfUnderline;
  u8 lfStrikeOut;
  u8 lfCharSet;
  u8 lfOutPrecision;
  u8 lfClipPrecision;
  u8 lfQuality;
  u8 lfPitchAndFamily;
  char lfFaceName[32];
};
// bmBits is a 32-bit address, not a host pointer; a real pointer would break the 24-byte size on a
// 64-bit host.
struct BITMAP {
  i32 bmType;
  i32 bmWidth;
  i32 bmHeight;
  i32 bmWidthBytes;
  u16 bmPlanes;
  u16 bmBitsPixel;
  u32 bmBits;
};
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  u32 dsBitfields[3];
  u32 dshSection;
  u32 dsOffset;
};
struct PALETTEENTRY {
  u8 peRed, peGreen, peBlue, peFlags;
};
// sizeof covers just the 4-byte head: entry i starts at 4 + 4 * i, so 256 entries take 1028 bytes.
struct LOGPALETTE {
  u16 palVersion;
  u16 palNumEntries;
  // palNumEntries PALETTEENTRY follow
};
struct TEXTMETRICA {
  i32 tmHeight;
  i32 tmAscent;
  i32 tmDescent;
  i32 tmInternalLeading;
  i32 tmExternalLeading;
  i32 tmAveCharWidth;
  i32 tmMaxCharWidth;
  i32 tmWeight;
  i32 tmOverhang;
  i32 tmDigitizedAspectX;
  i32 tmDigitizedAspectY;
  u8 tmFirstChar;
  u8 tmLastChar;
  u8 tmDefaultChar;
  u8 tmBreakChar;
  u8 tmItalic;
  u8 tmUnderlined;
  u8 tmStruckOut;
  u8 tmPitchAndFamily;
  u8 tmCharSet;
  // Packing would otherwise end the record at byte 53; three bytes bring it to 56.
  u8 tmPadding[3];  // the record's natural alignment on Windows
};
#pragma pack(pop)
static_assert(sizeof(LOGBRUSH) == 12 && sizeof(LOGPEN) == 16 && offsetof(LOGPEN, lopnColor) == 12);
static_assert(sizeof(LOGFONTA) == 60 && offsetof(LOGFONTA, lfItalic) == 20 &&
              offsetof(LOGFONTA, lfQuality) == 26 && offsetof(LOGFONTA, lfFaceName) == 28);
static_assert(sizeof(BITMAP) == 24 && offsetof(BITMAP, bmPlanes) == 16 && offsetof(BITMAP, bmBits) == 20);
static_assert(sizeof(DIBSECTION) == 84 && offsetof(DIBSECTION, dsBmih) == 24 &&
              offsetof(DIBSECTION, dsBitfields) == 64 && offsetof(DIBSECTION, dshSection) == 76);
static_assert(sizeof(PALETTEENTRY) == 4 && sizeof(LOGPALETTE) == 4);
static_assert(sizeof(TEXTMETRICA) == 56 && offsetof(TEXTMETRICA, tmFirstChar) == 44 &&
              offsetof(TEXTMETRICA, tmPitchAndFamily) == 51 && offsetof(TEXTMETRICA, tmCharSet) == 52);
