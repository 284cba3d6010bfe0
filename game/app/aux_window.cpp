// The auxiliary window: a developer window with a fixed 1024x512 client area that snaps to a
// grid of 8 pixels and is dragged by its client area. Nothing draws into it.
#include "game/app/app.h"
#include "game/platform/app_words.h"
#include "game/platform/settings.h"
#include "game/routine_addresses.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_records.h"

namespace {

constexpr u32 kOverlapped = 0xCF0000;
constexpr u32 kAuxStyle = 0xF0CF0000;
constexpr u32 kMenuAux = 40003;
constexpr u32 kChecked = 8;
constexpr u32 kColorOnColor = 3;
constexpr i32 kClientWidth = 1024, kClientHeight = 512, kTop = 384;

// The outer size of a 1024x512 client area.
SIZE outer_size() {
  const u32 mark = hle_scratch_mark();
  const u32 rect = hle_scratch(sizeof(RECT));
  // AdjustWindowRect moves left and top below 0 to make room for the frame and the title, so the
  // size is the difference of the edges, not right and bottom alone.
  guest_write(rect, RECT{0, 0, kClientWidth, kClientHeight});
  win32_call<"AdjustWindowRect">(rect, kOverlapped, 0);
  const RECT r = guest_read<RECT>(rect);
  hle_scratch_release(mark);
  return SIZE{r.right - r.left, r.bottom - r.top};
}

}  // namespace

void aux_window_create() {
  const SIZE size = outer_size();
  const i32 screen = static_cast<i32>(win32_call<"GetSystemMetrics">(0));
  // A screen 1280 pixels wide gives x = 128. At 1024 or less the left border is put outside the
  // screen, so that the client area begins at the screen's left edge.
  const i32 x =
      screen > kClientWidth ? (screen - kClientWidth) / 2 : -static_cast<i32>(window_border_width.get());
  aux_window = win32_call<"CreateWindowExA">(0, aux_class_name, aux_class_name, kAuxStyle, x, kTop, size.cx,
                                             size.cy, 0, 0, app_instance.get(), 0);
  win32_call<"ShowWindow">(aux_window.get(), SW_SHOWDEFAULT);
  win32_call<"UpdateWindow">(aux_window.get());
  // The class has CS_OWNDC, so this DC and its stretch mode last until the window is destroyed,
  // and no ReleaseDC follows.
  aux_window_dc = win32_call<"GetDC">(aux_window.get());
  win32_call<"SetStretchBltMode">(aux_window_dc.get(), kColorOnColor);
  aux_window_shown = 1;
  win32_call<"CheckMenuItem">(main_menu.get(), kMenuAux, kChecked);
}

void aux_window_destroy() {
  // app_shutdown calls this without a check of its own, so a call while the window is not shown
  // has to do nothing.
  if (aux_window_shown == 0) return;
  win32_call<"DestroyWindow">(aux_window.get());
  win32_call<"CheckMenuItem">(main_menu.get(), kMenuAux, 0);
  aux_window = 0;
  aux_window_shown = 0;
}

u32 app_aux_window_proc(u32 hwnd, u32 msg, u32 wparam, u32 lparam) {
  switch (msg) {
    case WM_PAINT: {
      const u32 mark = hle_scratch_mark();
      const u32 ps = hle_scratch(sizeof(PAINTSTRUCT));
      // BeginPaint and EndPaint mark the window as painted; without them Windows would keep
      // sending WM_PAINT.
      win32_call<"BeginPaint">(hwnd, ps);
      win32_call<"EndPaint">(hwnd, ps);
      hle_scratch_release(mark);
      return 0;
    }
    case WM_CLOSE:
      aux_window_destroy();
      return 0;
    case WM_ERASEBKGND:
      // 1 tells Windows that the background is done, so the class's black brush fills it only
      // while game_active is 0.
      if (game_active != 0) return 1;
      break;
    case WM_GETMINMAXINFO: {
      const SIZE size = outer_size();
      MINMAXINFO* m = guest_rec<MINMAXINFO>(lparam);
      m->ptMaxSize = POINT{size.cx, size.cy};
      m->ptMaxTrackSize = POINT{size.cx, size.cy};
      return 1;
    }
    case WM_WINDOWPOSCHANGING: {
      WINDOWPOS* w = guest_rec<WINDOWPOS>(lparam);
      // Rounds x to the nearest multiple of 8, then goes back by the border width, so the client
      // area, not the frame, lies on the grid. With a border of 4, x = 101 gives 104 - 4 = 100.
      w->x = ((w->x + 4) & ~7) - static_cast<i32>(window_border_width.get());
      return 0;
    }
    case WM_NCHITTEST: {
      const u32 mark = hle_scratch_mark();
      const u32 rect = hle_scratch(sizeof(RECT)), point = hle_scratch(sizeof(POINT));
      win32_call<"GetClientRect">(aux_window.get(), rect);
      guest_write(point, POINT{static_cast<i32>(lparam & 0xFFFF), static_cast<i32>(lparam >> 16)});
      win32_call<"ScreenToClient">(aux_window.get(), point);
      const POINT p = guest_read<POINT>(point);
      const u32 inside = win32_call<"PtInRect">(rect, p.x, p.y);
      hle_scratch_release(mark);
      // Reporting the client area as title bar makes DefWindowProcA move the window when it is
      // dragged there.
      if (inside != 0) return HTCAPTION;
      break;
    }
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
      return 0;
    default:
      break;
  }
  return win32_call<"DefWindowProcA">(hwnd, msg, wparam, lparam);
}
RECOMP_STDCALL(routine_address::app_aux_window_proc, app_aux_window_proc);
