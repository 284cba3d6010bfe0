// libFuzzer target for the window manager: any sequence of window, queue, paint and input
// calls (up to 64 windows) leaves the tables sound: every live record holds its own handle,
// no window is its own ancestor, the queue stays within its capacity and no call crashes.
#include <array>
#include <cstdlib>

#include "hle/user32/user32.h"
#include "hle/user32/user32_api.h"
#include "hle/user32/user32_internal.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/startup.h"

namespace {

constexpr u32 kFuzzProc = 0x00433000;
constexpr int kMaxWindows = 64;
constexpr u32 kArgBytes = 256;  // room for any record or string a message points at

// Messages whose lParam is a pointer (a string, a buffer or a record): the harness hands
// these mapped guest memory, as a correct caller does; any other lParam is a plain value.
bool lparam_is_pointer(u32 message) {
  switch (message) {
    case WM_CREATE:
    case WM_SETTEXT:
    case WM_GETTEXT:
    case WM_GETMINMAXINFO:
    case WM_DRAWITEM:
    case WM_MEASUREITEM:
    case WM_WINDOWPOSCHANGING:
    case WM_NOTIFY:
    case WM_HELP:
    case WM_NCCREATE:
    case WM_MDICREATE:
      return true;
    default:
      return false;
  }
}

u32 fuzz_proc(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  return win32_call<"DefWindowProcA">(hwnd, message, wParam, lParam);
}
RECOMP_STDCALL(kFuzzProc, fuzz_proc);

struct reader {
  const u8* p;
  size_t n;
  u8 byte() {
    if (n == 0) return 0;
    --n;
    return *p++;
  }
  i32 small() { return static_cast<i8>(byte()); }
};

// Windows take the lowest free slot and the input makes at most kMaxWindows, so after each call
// only those slots can hold one; the whole table is checked once the input ends.
void check_tables(u32 slots = kMaxWindows + 1) {
  for (u32 s = 1; s < slots; ++s) {
    const tov_user_window& w = g_win[s];
    if (!w.used) continue;
    if (w.hwnd != user_slot_handle(s) || user_window(w.hwnd) != &w) std::abort();
    // The parent chain ends: a cycle would loop the tree walks.
    u32 h = w.parent;
    for (u32 steps = 0; h != 0; ++steps) {
      if (h == w.hwnd || steps > kUserWindows) std::abort();
      const tov_user_window* p = user_window(h);
      if (!p) break;
      h = p->parent;
    }
  }
  if (g_qn > kUserQueue) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* data, size_t size) {
  hle_mem_init();
  tov_reset_all();
  recomp_host_init();
  mach_enter();
  const u32 name = hle_alloc_guest(8);
  guest_copy_in(name, "Fuzz", 5);
  WNDCLASSA wc{};
  wc.lpfnWndProc = kFuzzProc;
  wc.lpszClassName = name;
  const u32 wc_at = hle_alloc_guest(sizeof wc);
  guest_write(wc_at, wc);
  u_RegisterClassA(wc_at);
  const u32 scratch = hle_alloc_guest(64);
  const u32 arg = hle_alloc_guest(kArgBytes);
  int created = 0;

  reader r{data, size};
  auto pick = [&] {
    const u8 b = r.byte();
    return b == 0 ? 0u : user_slot_handle(1 + b % kMaxWindows);
  };
  while (r.n > 0) {
    switch (r.byte() % 16) {
      case 0:
        if (created < kMaxWindows) {
          ++created;
          const u8 bits = r.byte();
          const u32 style = (bits & 1 ? WS_VISIBLE : 0) | (bits & 2 ? WS_CHILD : 0) |
                            (bits & 4 ? WS_DISABLED : 0) | (bits & 8 ? WS_CLIPCHILDREN : 0);
          const u32 parent = pick();
          u_CreateWindowExA(0, name, 0, style, r.small(), r.small(), r.small(), r.small(), parent, 0, 0, 0);
        }
        break;
      case 1:
        u_DestroyWindow(pick());
        break;
      case 2: {
        const u32 h = pick();
        u_SetWindowLongA(h, -8, pick());
        break;
      }
      case 3: {
        const u32 h = pick();
        u_ShowWindow(h, r.byte() & 7);
        break;
      }
      case 4: {
        const u32 h = pick(), after = pick();
        u_SetWindowPos(h, after, r.small(), r.small(), r.small(), r.small(), r.byte());
        break;
      }
      case 5: {
        const u32 h = pick();
        guest_write(scratch, RECT{r.small(), r.small(), r.small(), r.small()});
        u_InvalidateRect(h, r.byte() & 1 ? scratch : 0, 0);
        break;
      }
      case 6: {
        const u32 h = pick();
        const u32 low = r.byte();
        const u32 message = low | static_cast<u32>(r.byte() & 3) << 8;
        const u32 wparam = r.byte();  // below kArgBytes: a buffer size fits the buffer
        u32 lparam = r.byte();
        if (lparam_is_pointer(message)) {
          // Up to 63 input bytes, zeros after them: a string ends inside the buffer.
          guest_write(arg, std::array<u8, kArgBytes>{});
          for (u32 i = 0, n = lparam & 63; i < n; ++i) wr8(arg + i, r.byte());
          lparam = arg;
        }
        if (message != WM_TIMER) u_PostMessageA(h, message, wparam, lparam);
        break;
      }
      case 7: {
        const u32 filter = r.byte() == 0xFF ? 0xFFFFFFFFu : pick();
        const u32 first = r.byte(), last = first + r.byte();
        if (u_PeekMessageA(scratch, filter, first, last, r.byte() & 1)) u_DispatchMessageA(scratch);
        break;
      }
      case 8: {
        const int down = r.byte() & 1;
        const u32 key = r.byte();
        hle_input_key(down, key, r.byte());
        break;
      }
      case 9: {
        static constexpr u32 kMouse[] = {0x200, 0x201, 0x202, 0x204, 0x205, 0x207, 0x208};
        const u32 message = kMouse[r.byte() % 7];
        hle_input_mouse(message, r.small(), r.small());
        break;
      }
      case 10: {
        const u32 h = pick();
        const u32 id = r.byte();
        if (r.byte() & 1) {
          u_SetTimer(h, id, r.byte(), 0);
        } else {
          u_KillTimer(h, id);
        }
        break;
      }
      case 11: {
        const u32 h = pick();
        switch (r.byte() % 4) {
          case 0:
            u_EnableWindow(h, r.byte() & 1);
            break;
          case 1:
            u_SetFocus(h);
            break;
          case 2:
            u_SetCapture(h);
            break;
          default:
            u_ReleaseCapture();
            break;
        }
        break;
      }
      case 12:
        u_SendMessageA(pick(), WM_CLOSE, 0, 0);
        break;
      case 13: {
        const u32 h = pick();
        u_MoveWindow(h, r.small(), r.small(), r.small(), r.small(), 1);
        break;
      }
      case 14: {
        const u32 h = pick();
        const u32 low = r.byte();
        u_RedrawWindow(h, 0, 0, low | static_cast<u32>(r.byte() & 1) << 8);
        break;
      }
      default: {
        const u32 h = pick();
        const u32 m = hle_alloc_guest(sizeof(POINT) * 2);
        guest_write(m, POINT{r.small(), r.small()});
        u_MapWindowPoints(h, pick(), m, 1);
        u_ChildWindowFromPoint(h, r.small(), r.small());
        hle_window_at(r.small(), r.small(), nullptr, nullptr);
        break;
      }
    }
    check_tables();
  }
  check_tables(kUserWindows);
  mach_leave();
  return 0;
}
