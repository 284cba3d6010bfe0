// Window-manager tests: the library tables registered once, a fresh guest memory and window
// manager per test, and a recording window procedure registered as a game routine.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "hle/user32/user32.h"
#include "hle/user32/user32_api.h"
#include "hle/user32/user32_internal.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "support/guest.h"

namespace user32_test {

// Guest addresses of the test routines.
inline constexpr u32 kRecordProc = 0x00431000;  // window procedure that records every call
inline constexpr u32 kCbtHook = 0x00431010;     // CBT hook that records and answers g_cbt_answer
inline constexpr u32 kTimerProc = 0x00431020;   // timer procedure that records its call
inline constexpr u32 kEnumProc = 0x00431030;    // EnumChildWindows callback

struct call {
  u32 hwnd, message, wParam, lParam;
  bool operator==(const call&) const = default;
};
inline std::ostream& operator<<(std::ostream& o, const call& c) {
  return o << std::hex << "{" << c.hwnd << ", " << c.message << ", " << c.wParam << ", " << c.lParam << "}";
}

// What the routines saw, in order.
extern std::vector<call> g_calls;
extern std::vector<call> g_hook_calls;
extern std::vector<call> g_timer_calls;
extern std::vector<u32> g_enum_seen;
// Answers: the window procedure's answer to one message (else DefWindowProcA's), the CBT
// hook's answer, and the enumeration callback stops (answers 0) at this window.
extern u32 g_answer_message, g_answer_value;
extern u32 g_cbt_answer;
extern u32 g_enum_stop_at;
// The CREATESTRUCTA of the last WM_NCCREATE and the lpcs of the last CBT_CREATEWND.
extern CREATESTRUCTA g_last_create;
extern u32 g_cbt_lpcs;
// WM_MEASUREITEM records the procedure was given; it answers g_measure_height, then one more
// for each later request.
extern std::vector<MEASUREITEMSTRUCT> g_measured;
// The DRAWITEMSTRUCT records of WM_DRAWITEM, in order.
extern std::vector<DRAWITEMSTRUCT> g_drawn;
extern u32 g_measure_height;

void register_tables();

// The window manager's clock in tests: starts where a test puts it and moves only when told.
inline u32 g_now = 0;
inline u32 fake_clock() { return g_now; }
inline void use_fake_clock(u32 start) {
  g_now = start;
  hle_user_set_clock(&fake_clock);
}

class User32Test : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    register_tables();
    hle_user32_reset();
    g_calls.clear();
    g_hook_calls.clear();
    g_timer_calls.clear();
    g_enum_seen.clear();
    g_answer_message = 0xFFFFFFFF;
    g_cbt_answer = 0;
    g_enum_stop_at = 0;
    g_measured.clear();
    g_drawn.clear();
    g_measure_height = 20;
    mach_enter();
  }
  void TearDown() override {
    mach_leave();
    hle_user32_reset();
    GuestTest::TearDown();
  }

  // A zero-terminated guest copy of s.
  static u32 gstr(const char* s) {
    const u32 a = hle_alloc_guest(static_cast<u32>(std::strlen(s) + 1));
    guest_copy_in(a, s, std::strlen(s) + 1);
    return a;
  }
  // Registers the recording class "TestWnd" once per test.
  static u32 test_class() {
    WNDCLASSA wc{};
    wc.lpfnWndProc = kRecordProc;
    wc.lpszClassName = gstr("TestWnd");
    const u32 at = hle_alloc_guest(sizeof wc);
    guest_write(at, wc);
    return u_RegisterClassA(at);
  }
  static u32 make(u32 style = 0, u32 parent = 0, i32 x = 0, i32 y = 0, i32 w = 100, i32 h = 100, u32 id = 0) {
    static u32 name = 0;
    name = gstr("TestWnd");
    return u_CreateWindowExA(0, name, 0, style, x, y, w, h, parent, id, 0, 0);
  }
  static u32 child(u32 parent, i32 x, i32 y, i32 w, i32 h, u32 style = WS_VISIBLE, u32 id = 1) {
    return make(WS_CHILD | style, parent, x, y, w, h, id);
  }
  // Messages the recording procedure got, only those numbers listed (all when empty).
  static std::vector<call> got(std::initializer_list<u32> only = {}) {
    std::vector<call> r;
    for (const call& c : g_calls) {
      bool keep = only.size() == 0;
      for (u32 m : only) keep = keep || c.message == m;
      if (keep) r.push_back(c);
    }
    return r;
  }
  static u32 new_msg() { return hle_alloc_guest(sizeof(MSG)); }
  static MSG read_msg(u32 at) { return guest_read<MSG>(at); }
};

}  // namespace user32_test
