// The Windows records in guest memory, declared once each (packed, 32-bit layout).
// (Local stand-in holding the records this branch uses until the shared header lands.)
#pragma once

#include <cstddef>

#include "runtime/types.h"

#pragma pack(push, 1)

// --- kernel32 -------------------------------------------------------------------------------

struct STARTUPINFOA {
  u32 cb;
  u32 lpReserved;
  u32 lpDesktop;
  u32 lpTitle;
  u32 dwX, dwY, dwXSize, dwYSize, dwXCountChars, dwYCountChars, dwFillAttribute;
  u32 dwFlags;
  u16 wShowWindow;
  u16 cbReserved2;
  u32 lpReserved2;
  u32 hStdInput, hStdOutput, hStdError;
};
static_assert(sizeof(STARTUPINFOA) == 68);
static_assert(offsetof(STARTUPINFOA, dwFlags) == 44 && offsetof(STARTUPINFOA, wShowWindow) == 48);

// --- shared geometry --------------------------------------------------------------------------

struct POINT {
  i32 x;
  i32 y;
};
static_assert(sizeof(POINT) == 8);

struct RECT {
  i32 left;
  i32 top;
  i32 right;
  i32 bottom;
};
static_assert(sizeof(RECT) == 16);
static_assert(offsetof(RECT, right) == 8);

// --- user32 -----------------------------------------------------------------------------------

struct MSG {
  u32 hwnd;
  u32 message;
  u32 wParam;
  u32 lParam;
  u32 time;
  POINT pt;
};
static_assert(sizeof(MSG) == 28);
static_assert(offsetof(MSG, lParam) == 12 && offsetof(MSG, pt) == 20);

struct WNDCLASSA {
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
};
static_assert(sizeof(WNDCLASSA) == 40);
static_assert(offsetof(WNDCLASSA, hInstance) == 16 && offsetof(WNDCLASSA, lpszClassName) == 36);

struct WINDOWPLACEMENT {
  u32 length;
  u32 flags;
  u32 showCmd;
  POINT ptMinPosition;
  POINT ptMaxPosition;
  RECT rcNormalPosition;
};
static_assert(sizeof(WINDOWPLACEMENT) == 44);
static_assert(offsetof(WINDOWPLACEMENT, showCmd) == 8 && offsetof(WINDOWPLACEMENT, rcNormalPosition) == 28);

// --- winmm and dsound ---------------------------------------------------------------------------

struct JOYCAPSA {
  u16 wMid;
  u16 wPid;
  char szPname[32];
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

#pragma pack(pop)
