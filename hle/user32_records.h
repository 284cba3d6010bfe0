// Windows records of user32 as the guest lays them out. Stand-in until the one records header
// of the runtime holds them.
#pragma once

#include <cstddef>

#include "runtime/guest_mem.h"
#include "runtime/types.h"

#pragma pack(push, 1)
// Fixes the byte layout of 32-bit window records so host code can read and write them straight in
// guest memory. Handles and pointers are held as u32 guest values, which keeps the sizes equal on
// a 64-bit host. Packing is 1, and the asserts below the structs stop the build when a checked
// size or offset shifts.
struct RECT {
  i32 left, top, right, bottom;
};
struct POINT {
  i32 x, y;
};
struct MSG {
  u32 hwnd, message, wParam, lParam, time;
  POINT pt;
};
struct WNDCLASSA {
  u32 style, lpfnWndProc;
  i32 cbClsExtra, cbWndExtra;
  u32 hInstance, hIcon, hCursor, hbrBackground, lpszMenuName, lpszClassName;
};
struct WNDCLASSEXA {
  u32 cbSize, style, lpfnWndProc;
  i32 cbClsExtra, cbWndExtra;
  u32 hInstance, hIcon, hCursor, hbrBackground, lpszMenuName, lpszClassName, hIconSm;
};
struct CREATESTRUCTA {
  u32 lpCreateParams, hInstance, hMenu, hwndParent;
  // Height comes before width and y before x, so an initializer in the usual x, y order would swap
  // them.
  i32 cy, cx, y, x;
  u32 style, lpszName, lpszClass, dwExStyle;
};
struct CBT_CREATEWNDA {
  u32 lpcs, hwndInsertAfter;
};
struct PAINTSTRUCT {
  u32 hdc, fErase;
  RECT rcPaint;
  u32 fRestore, fIncUpdate;
  u8 rgbReserved[32];
};
struct MEASUREITEMSTRUCT {
  u32 CtlType, CtlID, itemID, itemWidth, itemHeight, itemData;
};
struct MSGBOXPARAMSA {
  u32 cbSize, hwndOwner, hInstance, lpszText, lpszCaption, dwStyle, lpszIcon, dwContextHelpId,
      lpfnMsgBoxCallback, dwLanguageId;
};
#pragma pack(pop)

static_assert(sizeof(RECT) == 16 && sizeof(POINT) == 8);
// Five u32 fields put pt at 20, and its 8 bytes end the record at 28.
static_assert(sizeof(MSG) == 28 && offsetof(MSG, time) == 16 && offsetof(MSG, pt) == 20);
static_assert(sizeof(WNDCLASSA) == 40 && offsetof(WNDCLASSA, lpszClassName) == 36);
static_assert(sizeof(WNDCLASSEXA) == 48 && offsetof(WNDCLASSEXA, style) == 4);
static_assert(sizeof(CREATESTRUCTA) == 48 && offsetof(CREATESTRUCTA, cy) == 16 &&
              offsetof(CREATESTRUCTA, dwExStyle) == 44);
static_assert(sizeof(CBT_CREATEWNDA) == 8);
static_assert(sizeof(PAINTSTRUCT) == 64 && offsetof(PAINTSTRUCT, rcPaint) == 8);
static_assert(sizeof(MEASUREITEMSTRUCT) == 24 && offsetof(MEASUREITEMSTRUCT, itemHeight) == 16);
static_assert(sizeof(MSGBOXPARAMSA) == 40 && offsetof(MSGBOXPARAMSA, lpszCaption) == 16);

// Stand-in until the runtime's span check lands: non-null and no wrap.
inline bool guest_span_ok(u32 addr, u32 len) {
  // The sum is taken in 64 bits: 0xFFFFFFF0 + 0x20 gives 0x100000010 and fails instead of wrapping
  // to 0x10. A span ending exactly at 4 GiB passes.
  return len == 0 || (addr != 0 && static_cast<u64>(addr) + len <= 0x100000000ull);
}
