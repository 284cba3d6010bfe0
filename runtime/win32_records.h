// The Windows records the emulation reads or writes in guest memory, declared once each. They
// are packed (alignment 1, so every field access is unaligned-safe) and keep the 32-bit Windows
// layout: pointers and handles are u32 guest values. Reach one through guest_rec<T>,
// guest_read<T> or guest_write, after checking its span with guest_span_ok.
//
// Add a record to the section of the area that owns it, with static asserts on its size and on
// every offset that callers rely on.
#pragma once

#include <cstddef>

#include "runtime/types.h"

#pragma pack(push, 1)

// --- kernel32 -------------------------------------------------------------------------------

struct FILETIME {
  // The low half comes first, so the eight bytes equal one little-endian u64 count of 100 ns ticks
  // since 1601. The file records below store the same value as a plain u64.
  u32 dwLowDateTime;
  u32 dwHighDateTime;
};
static_assert(sizeof(FILETIME) == 8);

// A 64-bit count as two 32-bit halves (stream sizes, positions and byte counts).
struct ULARGE_INTEGER {
  // The full value is HighPart * 2^32 + LowPart: 5 GiB is HighPart 1, LowPart 0x40000000.
  u32 LowPart;
  u32 HighPart;
};
static_assert(sizeof(ULARGE_INTEGER) == 8 && offsetof(ULARGE_INTEGER, HighPart) == 4);

// The weekday sits between month and day, which puts wDay at offset 6 rather than 4. Months count
// from 1.
struct SYSTEMTIME {
  u16 wYear;
  u16 wMonth;
  u16 wDayOfWeek;  // 0 = Sunday
  u16 wDay;
  u16 wHour;
  u16 wMinute;
  u16 wSecond;
  u16 wMilliseconds;
};
static_assert(sizeof(SYSTEMTIME) == 16);
static_assert(offsetof(SYSTEMTIME, wDay) == 6 && offsetof(SYSTEMTIME, wMilliseconds) == 14);

struct OFSTRUCT {
  // Size of the record in bytes; 136 still fits in the single byte.
  u8 cBytes;
  u8 fFixedDisk;
  u16 nErrCode;
  u16 Reserved1;
  u16 Reserved2;
  char szPathName[128];
};
static_assert(sizeof(OFSTRUCT) == 136);
static_assert(offsetof(OFSTRUCT, nErrCode) == 2 && offsetof(OFSTRUCT, szPathName) == 8);

// The address fields are u32 on purpose: a host pointer would be eight bytes on a 64-bit build and
// push dwPageSize and everything after it out of place.
struct SYSTEM_INFO {
  u16 wProcessorArchitecture;
  u16 wReserved;
  u32 dwPageSize;
  u32 lpMinimumApplicationAddress;
  u32 lpMaximumApplicationAddress;
  u32 dwActiveProcessorMask;
  u32 dwNumberOfProcessors;
  u32 dwProcessorType;
  u32 dwAllocationGranularity;
  u16 wProcessorLevel;
  u16 wProcessorRevision;
};
static_assert(sizeof(SYSTEM_INFO) == 36);
static_assert(offsetof(SYSTEM_INFO, dwPageSize) == 4 && offsetof(SYSTEM_INFO, dwProcessorType) == 24 &&
              offsetof(SYSTEM_INFO, wProcessorLevel) == 32);

struct OSVERSIONINFOA {
  // On Windows the caller fills this in before the call, so it is an input that states which
  // version of the record the guest has room for. 148 is five words plus the 128-byte string.
  u32 dwOSVersionInfoSize;
  u32 dwMajorVersion;
  u32 dwMinorVersion;
  u32 dwBuildNumber;
  u32 dwPlatformId;
  char szCSDVersion[128];
};
static_assert(sizeof(OSVERSIONINFOA) == 148);
static_assert(offsetof(OSVERSIONINFOA, dwPlatformId) == 16 && offsetof(OSVERSIONINFOA, szCSDVersion) == 20);

// BaseAddress is the start of the queried run of pages, while AllocationBase is the start of the
// reservation that holds it, so the two differ for a query in the middle of an allocation.
// RegionSize counts from BaseAddress.
struct MEMORY_BASIC_INFORMATION {
  u32 BaseAddress;
  u32 AllocationBase;
  u32 AllocationProtect;
  u32 RegionSize;
  u32 State;
  u32 Protect;
  u32 Type;
};
static_assert(sizeof(MEMORY_BASIC_INFORMATION) == 28);
static_assert(offsetof(MEMORY_BASIC_INFORMATION, RegionSize) == 12 &&
              offsetof(MEMORY_BASIC_INFORMATION, Type) == 24);

struct CRITICAL_SECTION {
  u32 DebugInfo;
  i32 LockCount;  // -1 when free
  // Nested entries by the owning thread. The section becomes free only when as many leaves have
  // brought this back to 0.
  i32 RecursionCount;
  u32 OwningThread;  // thread id of the owner, 0 when free
  u32 LockSemaphore;
  u32 SpinCount;
};
static_assert(sizeof(CRITICAL_SECTION) == 24);
static_assert(offsetof(CRITICAL_SECTION, LockCount) == 4 && offsetof(CRITICAL_SECTION, RecursionCount) == 8 &&
              offsetof(CRITICAL_SECTION, OwningThread) == 12);

// The head of a guest thread's thread block (FS:0).
struct NT_TIB {
  // x86 guest code reaches these fields by fixed FS offsets, so the order cannot change. FS:[0x18]
  // reads Self, which turns the segment-relative block into an ordinary address.
  u32 ExceptionList;  // 0xFFFFFFFF: end of the handler chain
  u32 StackBase;      // one past the highest stack byte
  u32 StackLimit;     // lowest stack byte
  u32 SubSystemTib;
  u32 FiberData;
  u32 ArbitraryUserPointer;
  u32 Self;  // guest address of this block
};
static_assert(sizeof(NT_TIB) == 28);
static_assert(offsetof(NT_TIB, StackBase) == 4 && offsetof(NT_TIB, StackLimit) == 8 &&
              offsetof(NT_TIB, Self) == 0x18);

struct BY_HANDLE_FILE_INFORMATION {
  u32 dwFileAttributes;
  // Sits at offset 4 only because of the packing; natural u64 alignment could move it to 8 and
  // shift all that follows.
  u64 ftCreationTime;  // FILETIME units
  u64 ftLastAccessTime;
  u64 ftLastWriteTime;
  u32 dwVolumeSerialNumber;
  // The high half comes before the low one, the reverse of ULARGE_INTEGER, so the pair cannot be
  // read or written as a single u64.
  u32 nFileSizeHigh;
  u32 nFileSizeLow;
  u32 nNumberOfLinks;
  u32 nFileIndexHigh;
  u32 nFileIndexLow;
};
static_assert(sizeof(BY_HANDLE_FILE_INFORMATION) == 52);
static_assert(offsetof(BY_HANDLE_FILE_INFORMATION, dwVolumeSerialNumber) == 28);

// The three times end at 4 + 3 * 8 = 28, and four more words bring the name to 44. Both names are
// fixed arrays that must hold their terminating zero as well.
struct WIN32_FIND_DATAA {
  u32 dwFileAttributes;
  u64 ftCreationTime;  // FILETIME units
  u64 ftLastAccessTime;
  u64 ftLastWriteTime;
  u32 nFileSizeHigh;
  u32 nFileSizeLow;
  u32 dwReserved0;
  u32 dwReserved1;
  char cFileName[260];
  char cAlternateFileName[14];
  // Packing removes tail padding, so it is spelled out: 304 + 14 = 318, and these two bytes give
  // the 320 that a guest allocates.
  u8 padding[2];
};
static_assert(sizeof(WIN32_FIND_DATAA) == 320);
static_assert(offsetof(WIN32_FIND_DATAA, nFileSizeHigh) == 28 &&
              offsetof(WIN32_FIND_DATAA, cFileName) == 44 &&
              offsetof(WIN32_FIND_DATAA, cAlternateFileName) == 304);

struct STARTUPINFOA {
  u32 cb;
  u32 lpReserved;
  u32 lpDesktop;
  u32 lpTitle;
  u32 dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  // Its bits say which other fields count; wShowWindow, for example, means something only when the
  // matching bit is set.
  u32 dwFlags;
  u16 wShowWindow;
  u16 cbReserved2;
  u32 lpReserved2;
  u32 hStdInput, hStdOutput, hStdError;
};
static_assert(sizeof(STARTUPINFOA) == 68);
static_assert(offsetof(STARTUPINFOA, dwFlags) == 44 && offsetof(STARTUPINFOA, wShowWindow) == 48);

// The handles and the ids are different kinds of number: on Windows the caller must close the two
// handles, while the ids need no release.
struct PROCESS_INFORMATION {
  u32 hProcess;
  u32 hThread;
  u32 dwProcessId;
  u32 dwThreadId;
};
static_assert(sizeof(PROCESS_INFORMATION) == 16 && offsetof(PROCESS_INFORMATION, hThread) == 4);

// 18 bytes is the end of LeadByte, with no tail padding, so writing the record touches nothing
// beyond its fields.
struct CPINFO {
  u32 MaxCharSize;
  u8 DefaultChar[2];
  // Six pairs of first and last lead byte, both inclusive. A zero pair ends the list early, and a
  // single-byte code page has none.
  u8 LeadByte[12];
};
static_assert(sizeof(CPINFO) == 18 && offsetof(CPINFO, DefaultChar) == 4 && offsetof(CPINFO, LeadByte) == 6);

// --- shared geometry --------------------------------------------------------------------------

struct POINT {
  i32 x;
  i32 y;
};
static_assert(sizeof(POINT) == 8);

struct SIZE {
  i32 cx;
  i32 cy;
};
static_assert(sizeof(SIZE) == 8);

// The right and bottom edges lie outside the rectangle: left 10 and right 30 cover 20 pixels, 10
// to 29.
struct RECT {
  i32 left;
  i32 top;
  i32 right;
  i32 bottom;
};
static_assert(sizeof(RECT) == 16);
static_assert(offsetof(RECT, right) == 8);

// The first three parts are little-endian numbers and Data4 is plain bytes, so memory order
// differs from the printed form: Data1 0x12345678 is stored as 78 56 34 12.
struct GUID {
  u32 Data1;
  u16 Data2;
  u16 Data3;
  u8 Data4[8];
};
static_assert(sizeof(GUID) == 16);
static_assert(offsetof(GUID, Data4) == 8);

// --- user32 -----------------------------------------------------------------------------------

struct MSG {
  u32 hwnd;
  u32 message;
  u32 wParam;
  u32 lParam;
  u32 time;
  // The point is embedded, not referenced: five words put it at 20, and its two coordinates end
  // the record at 28.
  POINT pt;
};
static_assert(sizeof(MSG) == 28);
static_assert(offsetof(MSG, lParam) == 12 && offsetof(MSG, pt) == 20);

struct WNDCLASSA {
  u32 style;
  // A guest code address, so host code cannot call it as a function pointer.
  u32 lpfnWndProc;
  i32 cbClsExtra;
  i32 cbWndExtra;
  u32 hInstance;
  u32 hIcon;
  u32 hCursor;
  u32 hbrBackground;
  u32 lpszMenuName;
  // May hold a class atom instead of a string address. Atoms fit in the low 16 bits with the high
  // half zero, so that case must be told apart before a string is read.
  u32 lpszClassName;
};
static_assert(sizeof(WNDCLASSA) == 40);
static_assert(offsetof(WNDCLASSA, hInstance) == 16 && offsetof(WNDCLASSA, lpszClassName) == 36);

// The geometry runs backwards, cy, cx, y, x at 16, 20, 24 and 28. Filling it in the usual x, y,
// width, height order would swap position and size.
struct CREATESTRUCTA {
  u32 lpCreateParams;
  u32 hInstance;
  u32 hMenu;
  u32 hwndParent;
  i32 cy;
  i32 cx;
  i32 y;
  i32 x;
  u32 style;
  u32 lpszName;
  u32 lpszClass;
  u32 dwExStyle;
};
static_assert(sizeof(CREATESTRUCTA) == 48);
static_assert(offsetof(CREATESTRUCTA, cy) == 16 && offsetof(CREATESTRUCTA, style) == 32 &&
              offsetof(CREATESTRUCTA, dwExStyle) == 44);

struct PAINTSTRUCT {
  u32 hdc;
  u32 fErase;
  // The area to repaint, held inline: two words before it put it at 8, and its 16 bytes put
  // fRestore at 24.
  RECT rcPaint;
  u32 fRestore;
  u32 fIncUpdate;
  u8 rgbReserved[32];
};
static_assert(sizeof(PAINTSTRUCT) == 64);
static_assert(offsetof(PAINTSTRUCT, rcPaint) == 8 && offsetof(PAINTSTRUCT, fRestore) == 24);

struct WINDOWPOS {
  u32 hwnd;
  u32 hwndInsertAfter;
  i32 x, y, cx, cy;
  // Bits here can mark the position, the size or the stacking order as not to be changed, in which
  // case the fields above carry no request.
  u32 flags;
};
static_assert(sizeof(WINDOWPOS) == 28 && offsetof(WINDOWPOS, x) == 8 && offsetof(WINDOWPOS, cx) == 16);

// Five points of 8 bytes each. A window procedure may edit them while handling the size query, so
// the sender has to read them back from guest memory afterwards.
struct MINMAXINFO {
  POINT ptReserved;
  POINT ptMaxSize;
  POINT ptMaxPosition;
  POINT ptMinTrackSize;
  POINT ptMaxTrackSize;
};
static_assert(sizeof(MINMAXINFO) == 40 && offsetof(MINMAXINFO, ptMaxSize) == 8 &&
              offsetof(MINMAXINFO, ptMaxTrackSize) == 32);

// WNDCLASSA with cbSize in front and hIconSm behind. The fields they share all lie four bytes
// later here, the class name at 40 instead of 36, so the two layouts cannot be read through one
// another.
struct WNDCLASSEXA {
  u32 cbSize;
  u32 style;
  u32 lpfnWndProc;
  i32 cbClsExtra;
  i32 cbWndExtra;
  u32 hInstance;
  u32 hIcon;
  u32 hCursor;
  u32 hbrBackground;
  u32 lpszMenuName;
  u32 lpszClassName;
  u32 hIconSm;
};
static_assert(sizeof(WNDCLASSEXA) == 48);
static_assert(offsetof(WNDCLASSEXA, lpfnWndProc) == 8 && offsetof(WNDCLASSEXA, lpszClassName) == 40);

// The CBT hook's record of a window being created.
struct CBT_CREATEWNDA {
  // A guest address to follow as a separate record, with its own span check.
  u32 lpcs;  // CREATESTRUCTA
  u32 hwndInsertAfter;
};
static_assert(sizeof(CBT_CREATEWNDA) == 8);

// The item's width and height are the owner's answer, written into guest memory while it handles
// the message; the other fields tell it which item is meant.
struct MEASUREITEMSTRUCT {
  u32 CtlType;
  u32 CtlID;
  u32 itemID;
  u32 itemWidth;
  u32 itemHeight;
  u32 itemData;
};
static_assert(sizeof(MEASUREITEMSTRUCT) == 24);
static_assert(offsetof(MEASUREITEMSTRUCT, itemHeight) == 16);

struct MSGBOXPARAMSA {
  u32 cbSize;
  u32 hwndOwner;
  u32 hInstance;
  // Can be a string resource id to load from hInstance rather than a text address, and the caption
  // likewise.
  u32 lpszText;
  u32 lpszCaption;
  u32 dwStyle;
  u32 lpszIcon;
  u32 dwContextHelpId;
  u32 lpfnMsgBoxCallback;
  u32 dwLanguageId;
};
static_assert(sizeof(MSGBOXPARAMSA) == 40);
static_assert(offsetof(MSGBOXPARAMSA, lpszText) == 12 && offsetof(MSGBOXPARAMSA, lpszCaption) == 16);

struct WINDOWPLACEMENT {
  // Size of the record, set by the guest before the call on Windows.
  u32 length;
  u32 flags;
  u32 showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  // The restored rectangle, kept even while the window is minimized or maximized, so it need not
  // match where the window is now.
  RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);
static_assert(offsetof(WINDOWPLACEMENT, showCmd) == 8 && offsetof(WINDOWPLACEMENT, rcNormalPosition) == 28);

// The parent's order to draw one item of an owner-drawn control.
struct DRAWITEMSTRUCT {
  u32 CtlType;
  u32 CtlID;
  u32 itemID;
  u32 itemAction;
  u32 itemState;
  u32 hwndItem;
  u32 hDC;
  // Seven words place this at 28, and its 16 bytes put itemData at 44. Coordinates are relative to
  // the hDC given above.
  RECT rcItem;
  u32 itemData;
};
static_assert(sizeof(DRAWITEMSTRUCT) == 48);
static_assert(offsetof(DRAWITEMSTRUCT, hwndItem) == 20 && offsetof(DRAWITEMSTRUCT, rcItem) == 28 &&
              offsetof(DRAWITEMSTRUCT, itemData) == 44);

// Unlike CREATESTRUCTA, this lists x, y, cx, cy in that order, so the two cannot share a block
// copy of the geometry.
struct MDICREATESTRUCTA {
  u32 szClass;
  u32 szTitle;
  u32 hOwner;
  i32 x;
  i32 y;
  i32 cx;
  i32 cy;
  u32 style;
  u32 lParam;
};
static_assert(sizeof(MDICREATESTRUCTA) == 36);
static_assert(offsetof(MDICREATESTRUCTA, x) == 12 && offsetof(MDICREATESTRUCTA, lParam) == 32);

// --- gdi32 ------------------------------------------------------------------------------------

struct RGBQUAD {
  // Blue comes first, while PALETTEENTRY starts with red. Pure red is 00 00 FF 00 here and FF 00
  // 00 00 there, so converting needs a swap of the outer colours, not a copy.
  u8 rgbBlue;
  u8 rgbGreen;
  u8 rgbRed;
  u8 rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

struct BITMAPINFOHEADER {
  u32 biSize;
  // In pixels; rows in the bits are padded to four bytes. Three pixels at 24 bits are 72 bits, so
  // a row takes 12 bytes and not 9.
  i32 biWidth;
  i32 biHeight;  // negative: top-down
  u16 biPlanes;
  u16 biBitCount;
  u32 biCompression;
  // May be 0 for uncompressed bitmaps, in which case the size has to be worked out from the row
  // length and the height.
  u32 biSizeImage;
  i32 biXPelsPerMeter;
  i32 biYPelsPerMeter;
  // 0 means the full table for the depth, such as 256 entries at 8 bits, not an empty one.
  u32 biClrUsed;
  u32 biClrImportant;
};
static_assert(sizeof(BITMAPINFOHEADER) == 40);
static_assert(offsetof(BITMAPINFOHEADER, biBitCount) == 14 &&
              offsetof(BITMAPINFOHEADER, biCompression) == 16 && offsetof(BITMAPINFOHEADER, biClrUsed) == 32);

struct LOGBRUSH {
  u32 lbStyle;
  u32 lbColor;
  u32 lbHatch;
};
struct LOGPEN {
  u32 lopnStyle;
  // A whole point although only x gives the pen width; y takes up room, which is why the colour is
  // at 12 and not 8.
  POINT lopnWidth;
  u32 lopnColor;
};
struct LOGFONTA {
  // The sign selects the meaning: positive asks for a cell height, negative for a character height
  // without the internal leading, and 0 for a default.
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
  // Holds 32 bytes including the terminating zero, so a face name has at most 31.
  char lfFaceName[32];
};
struct BITMAP {
  i32 bmType;
  i32 bmWidth;
  i32 bmHeight;
  // Bytes from one row to the next, padding included, so it can exceed width times depth.
  i32 bmWidthBytes;
  u16 bmPlanes;
  u16 bmBitsPixel;
  u32 bmBits;
};
// Starts with a whole BITMAP, so its first 24 bytes also serve a guest that asks for just that
// record. 24 + 40 puts the bit fields at 64.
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
// Only the head has a fixed size. The whole takes 4 + 4 * palNumEntries bytes, 1028 for 256
// entries, and a span check on sizeof alone would cover none of the colours.
struct LOGPALETTE {
  u16 palVersion;
  u16 palNumEntries;
  // palNumEntries PALETTEENTRY follow
};
// Eleven words end at 44 and nine bytes at 53; the explicit padding then brings the record to 56.
// tmHeight is the sum of ascent and descent.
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
  u8 tmPadding[3];  // the record's natural alignment on Windows
};
static_assert(sizeof(LOGBRUSH) == 12 && sizeof(LOGPEN) == 16 && offsetof(LOGPEN, lopnColor) == 12);
static_assert(sizeof(LOGFONTA) == 60 && offsetof(LOGFONTA, lfItalic) == 20 &&
              offsetof(LOGFONTA, lfQuality) == 26 && offsetof(LOGFONTA, lfFaceName) == 28);
static_assert(sizeof(BITMAP) == 24 && offsetof(BITMAP, bmPlanes) == 16 && offsetof(BITMAP, bmBits) == 20);
static_assert(sizeof(DIBSECTION) == 84 && offsetof(DIBSECTION, dsBmih) == 24 &&
              offsetof(DIBSECTION, dsBitfields) == 64 && offsetof(DIBSECTION, dshSection) == 76);
static_assert(sizeof(PALETTEENTRY) == 4 && sizeof(LOGPALETTE) == 4);
static_assert(sizeof(TEXTMETRICA) == 56 && offsetof(TEXTMETRICA, tmFirstChar) == 44 &&
              offsetof(TEXTMETRICA, tmPitchAndFamily) == 51 && offsetof(TEXTMETRICA, tmCharSet) == 52);

// --- comctl32 and shell32 ----------------------------------------------------------------------

struct DLLVERSIONINFO {
  // Set by the guest on Windows to tell this 20-byte record from longer versions.
  u32 cbSize;
  u32 dwMajorVersion;
  u32 dwMinorVersion;
  u32 dwBuildNumber;
  u32 dwPlatformID;
};
static_assert(sizeof(DLLVERSIONINFO) == 20 && offsetof(DLLVERSIONINFO, dwBuildNumber) == 12);

// --- comctl32 property sheets (the first, 40-byte versions) ----------------------------------

struct PROPSHEETPAGEA {
  // Besides naming the version, this is the distance to the next page when several lie in an
  // array, so a guest built with a longer version steps further than 40 bytes.
  u32 dwSize;
  u32 dwFlags;
  u32 hInstance;
  u32 pszTemplate;
  u32 hIcon;
  u32 pszTitle;
  u32 pfnDlgProc;
  u32 lParam;
  u32 pfnCallback;
  u32 pcRefParent;
};
static_assert(sizeof(PROPSHEETPAGEA) == 40 && offsetof(PROPSHEETPAGEA, pfnDlgProc) == 24);

struct PROPSHEETHEADERA {
  u32 dwSize;
  u32 dwFlags;
  u32 hwndParent;
  u32 hInstance;
  u32 hIcon;
  u32 pszCaption;
  u32 nPages;
  u32 nStartPage;
  // Depending on dwFlags, points to an array of page records or to an array of page handles, so
  // the flags must be looked at first.
  u32 ppsp;
  u32 pfnCallback;
};
static_assert(sizeof(PROPSHEETHEADERA) == 40 && offsetof(PROPSHEETHEADERA, ppsp) == 32);

struct NMHDR {
  u32 hwndFrom;
  u32 idFrom;
  // Common control notifications are negative numbers held unsigned here: -2 appears as
  // 0xFFFFFFFE.
  u32 code;
};
static_assert(sizeof(NMHDR) == 12);

// --- winmm and dsound -------------------------------------------------------------------------

struct WAVEFORMATEX {
  u16 wFormatTag;
  u16 nChannels;
  u32 nSamplesPerSec;
  u32 nAvgBytesPerSec;
  u16 nBlockAlign;
  u16 wBitsPerSample;
  // Counts extra format bytes that follow the record, not the record itself; 0 means that nothing
  // follows.
  u16 cbSize;
};
static_assert(sizeof(WAVEFORMATEX) == 18);
static_assert(offsetof(WAVEFORMATEX, nBlockAlign) == 12 && offsetof(WAVEFORMATEX, cbSize) == 16);

struct JOYCAPSA {
  u16 wMid;
  u16 wPid;
  char szPname[32];
  // Two ids and the 32-byte name put the first of these at 36. Minimum and maximum alternate per
  // axis, so the Y maximum is the fourth word, at 48.
  u32 wXmin, wXmax, wYmin, wYmax, wZmin, wZmax;
  u32 wNumButtons;
  u32 wPeriodMin, wPeriodMax;
  u32 wRmin, wRmax, wUmin, wUmax, wVmin, wVmax;
  u32 wCaps, wMaxAxes, wNumAxes, wMaxButtons;
  char szRegKey[32];
  char szOEMVxD[260];
};
static_assert(sizeof(JOYCAPSA) == 404);
static_assert(offsetof(JOYCAPSA, wXmin) == 36 && offsetof(JOYCAPSA, wYmax) == 48);

struct JOYINFOEX {
  u32 dwSize;
  // Chooses which of the values below are asked for, so both it and dwSize are inputs.
  u32 dwFlags;
  u32 dwXpos, dwYpos, dwZpos, dwRpos, dwUpos, dwVpos;
  u32 dwButtons;
  u32 dwButtonNumber;
  // The hat angle in hundredths of a degree, clockwise from forward; 9000 is right. A centred hat
  // is 0xFFFF, since 0 already means forward.
  u32 dwPOV;
  u32 dwReserved1, dwReserved2;
};
static_assert(sizeof(JOYINFOEX) == 52 && offsetof(JOYINFOEX, dwYpos) == 12 &&
              offsetof(JOYINFOEX, dwButtons) == 32);

// MCI parameter blocks of the digital-video device (every field 32-bit).
struct MCI_OPEN_PARMSA {
  u32 dwCallback;
  // An output of the open command that later commands use to name the device. It takes a full 32
  // bits despite its prefix.
  u32 wDeviceID;
  u32 lpstrDeviceType;
  u32 lpstrElementName;
  u32 lpstrAlias;
  u32 dwStyle;  // with MCI_DGV_OPEN_WS
  u32 hWndParent;
};
static_assert(sizeof(MCI_OPEN_PARMSA) == 28 && offsetof(MCI_OPEN_PARMSA, lpstrElementName) == 12 &&
              offsetof(MCI_OPEN_PARMSA, hWndParent) == 24);
struct MCI_STATUS_PARMS {
  u32 dwCallback;
  // The answer, written back by the status command; dwItem after it is the question.
  u32 dwReturn;
  u32 dwItem;
  u32 dwTrack;
};
static_assert(sizeof(MCI_STATUS_PARMS) == 16 && offsetof(MCI_STATUS_PARMS, dwItem) == 8);
struct MCI_SET_PARMS {
  u32 dwCallback;
  u32 dwTimeFormat;
  u32 dwAudio;
};
static_assert(sizeof(MCI_SET_PARMS) == 12 && offsetof(MCI_SET_PARMS, dwTimeFormat) == 4);
struct MCI_GENERIC_PARMS {
  // The other MCI blocks here begin with this same word, so the callback can be read through this
  // record whatever the command.
  u32 dwCallback;
};
struct MCI_DGV_WINDOW_PARMSA {
  u32 dwCallback;
  u32 hWnd;
  u32 nCmdShow;
  u32 lpstrText;
};
static_assert(sizeof(MCI_DGV_WINDOW_PARMSA) == 16 && offsetof(MCI_DGV_WINDOW_PARMSA, nCmdShow) == 8);
struct MCI_PLAY_PARMS {
  // The two positions count only when the command's flags say they are given, and then in the
  // device's current time format.
  u32 dwCallback;
  u32 dwFrom;
  u32 dwTo;
};
static_assert(sizeof(MCI_PLAY_PARMS) == 12);
// MCI_PUT and MCI_WHERE: the rectangle's right and bottom carry width and height.
struct MCI_DGV_RECT_PARMS {
  u32 dwCallback;
  // A 320 by 240 area at (10, 20) is stored as 10, 20, 320, 240; taking right minus left as for
  // other rectangles would give a width of 310.
  RECT rc;
};
static_assert(sizeof(MCI_DGV_RECT_PARMS) == 20 && offsetof(MCI_DGV_RECT_PARMS, rc) == 4);

// MCI commands, the items of MCI_STATUS and the modes it reports.
enum : u32 {
  // The fixed u32 base lets these compare directly with message words taken from the guest,
  // without sign conversion.
  MCI_OPEN = 0x803,
  MCI_CLOSE = 0x804,
  MCI_PLAY = 0x806,
  MCI_SEEK = 0x807,
  MCI_STOP = 0x808,
  MCI_PAUSE = 0x809,
  MCI_SET = 0x80D,
  MCI_STATUS = 0x814,
  MCI_REALIZE = 0x840,
  MCI_WINDOW = 0x841,
  MCI_PUT = 0x842,
  MCI_WHERE = 0x843,
  MCI_UPDATE = 0x854,
  MCI_RESUME = 0x855,
};
// The first two values also exist as plain MCI items; the window handle item belongs to the
// digital-video extension, hence its separate high range.
enum : u32 { MCI_STATUS_LENGTH = 1, MCI_STATUS_MODE = 4, MCI_DGV_STATUS_HWND = 0x4001 };
enum : u32 { MCI_MODE_STOP = 0x20D, MCI_MODE_PLAY = 0x20E, MCI_MODE_PAUSE = 0x211 };

struct TIMECAPS {
  // Both periods are in milliseconds.
  u32 wPeriodMin;
  u32 wPeriodMax;
};
static_assert(sizeof(TIMECAPS) == 8);

struct WAVEHDR {
  u32 lpData;
  u32 dwBufferLength;
  u32 dwBytesRecorded;
  u32 dwUser;
  // State shared with the guest, which may poll it for the done bit, so the header has to stay
  // valid in guest memory while its buffer is queued.
  u32 dwFlags;
  u32 dwLoops;
  u32 lpNext;
  u32 reserved;
};
static_assert(sizeof(WAVEHDR) == 32 && offsetof(WAVEHDR, dwFlags) == 16);

struct DSBUFFERDESC {
  u32 dwSize;
  u32 dwFlags;
  u32 dwBufferBytes;
  u32 dwReserved;
  // The guest address of a WAVEFORMATEX, and 0 when a primary buffer is described, so it cannot be
  // followed unconditionally.
  u32 lpwfxFormat;
};
static_assert(sizeof(DSBUFFERDESC) == 20);

struct DSCAPS {
  u32 dwSize;
  u32 dwFlags;
  u32 dwMinSecondarySampleRate;
  u32 dwMaxSecondarySampleRate;
  u32 dwPrimaryBuffers;
  u32 dwMaxHwMixingAllBuffers;
  u32 dwMaxHwMixingStaticBuffers;
  u32 dwMaxHwMixingStreamingBuffers;
  u32 dwFreeHwMixingAllBuffers;
  u32 dwFreeHwMixingStaticBuffers;
  u32 dwFreeHwMixingStreamingBuffers;
  // Fills out the size: eleven named words make 44 bytes, and 13 more make 96.
  u32 rest[13];
};
static_assert(sizeof(DSCAPS) == 96 && offsetof(DSCAPS, dwFreeHwMixingStreamingBuffers) == 40);

struct DSBCAPS {
  u32 dwSize;
  u32 dwFlags;
  u32 dwBufferBytes;
  u32 dwUnlockTransferRate;
  u32 dwPlayCpuOverhead;
};
static_assert(sizeof(DSBCAPS) == 20);

struct MMIOINFO {
  u32 dwFlags;
  u32 fccIOProc;
  u32 pIOProc;
  u32 wErrorRet;
  u32 htask;
  u32 cchBuffer;
  u32 pchBuffer;
  // A guest doing direct buffered access moves this itself between calls, so it must be read back
  // rather than remembered. It runs from pchBuffer up to the end pointers.
  u32 pchNext;
  u32 pchEndRead;
  u32 pchEndWrite;
  u32 lBufOffset;
  u32 lDiskOffset;
  u32 adwInfo[3];
  u32 dwReserved1;
  u32 dwReserved2;
  u32 hmmio;
};
static_assert(sizeof(MMIOINFO) == 72);
static_assert(offsetof(MMIOINFO, cchBuffer) == 20 && offsetof(MMIOINFO, lDiskOffset) == 44 &&
              offsetof(MMIOINFO, hmmio) == 68);

struct MMCKINFO {
  u32 ckid;
  // Counts the chunk's data without the 8-byte header or the pad byte that follows an odd size.
  u32 cksize;
  u32 fccType;
  // File position of the data, just past id and size: a chunk whose header starts at 12 has its
  // data at 20.
  u32 dwDataOffset;
  u32 dwFlags;
};
static_assert(sizeof(MMCKINFO) == 20 && offsetof(MMCKINFO, dwDataOffset) == 12);

// --- ole32 and storage ------------------------------------------------------------------------

struct STATSTG {
  // Address of a wide-character name that the caller has to free on Windows; it may be 0 when no
  // name was asked for.
  u32 pwcsName;
  u32 type;
  u64 cbSize;
  // Three 8-byte times from 16 to 40; together with the two words after them they place clsid at
  // 48.
  FILETIME mtime;
  FILETIME ctime;
  FILETIME atime;
  u32 grfMode;
  u32 grfLocksSupported;
  GUID clsid;
  u32 grfStateBits;
  u32 reserved;
};
static_assert(sizeof(STATSTG) == 72);
static_assert(offsetof(STATSTG, cbSize) == 8 && offsetof(STATSTG, grfMode) == 40 &&
              offsetof(STATSTG, clsid) == 48 && offsetof(STATSTG, grfStateBits) == 64);

#pragma pack(pop)
