// The guest routines of the window-manager tests, registered at their guest addresses.
#include "fixture.h"
#include "runtime/startup.h"

namespace user32_test {

std::vector<call> g_calls;
std::vector<call> g_hook_calls;
std::vector<call> g_timer_calls;
std::vector<u32> g_enum_seen;
u32 g_answer_message = 0xFFFFFFFF, g_answer_value = 0;
u32 g_cbt_answer = 0;
u32 g_enum_stop_at = 0;
CREATESTRUCTA g_last_create;
u32 g_cbt_lpcs = 0;
std::vector<MEASUREITEMSTRUCT> g_measured;
std::vector<DRAWITEMSTRUCT> g_drawn;
u32 g_measure_height = 20;

// Once per test: the reset between tests empties the shim table.
void register_tables() { recomp_host_init(); }

namespace {

// Calls DefWindowProcA through its shim, as a game's procedure does.
u32 t_record_proc(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  g_calls.push_back({hwnd, message, wParam, lParam});
  if (message == WM_NCCREATE) g_last_create = guest_read<CREATESTRUCTA>(lParam);
  if (message == WM_MEASUREITEM) {
    // Answer as a parent does: the height goes into the record, after noting what was asked.
    auto* m = guest_rec<MEASUREITEMSTRUCT>(lParam);
    g_measured.push_back(*m);
    m->itemHeight = g_measure_height + static_cast<u32>(g_measured.size()) - 1;
    return 1;
  }
  if (message == 0x2B) g_drawn.push_back(guest_read<DRAWITEMSTRUCT>(lParam));  // WM_DRAWITEM
  if (message == g_answer_message) return g_answer_value;
  return win32_call<"DefWindowProcA">(hwnd, message, wParam, lParam);
}
RECOMP_STDCALL(kRecordProc, t_record_proc);

u32 t_cbt_hook(u32 code, u32 wParam, u32 lParam) {
  g_hook_calls.push_back({code, wParam, lParam, 0});
  g_cbt_lpcs = guest_read<CBT_CREATEWNDA>(lParam).lpcs;
  return g_cbt_answer;
}
RECOMP_STDCALL(kCbtHook, t_cbt_hook);

void t_timer_proc(u32 hwnd, u32 message, u32 id, u32 time) {
  g_timer_calls.push_back({hwnd, message, id, time});
}
RECOMP_STDCALL(kTimerProc, t_timer_proc);

u32 t_enum_proc(u32 hwnd, u32 /*lParam*/) {
  g_enum_seen.push_back(hwnd);
  return hwnd == g_enum_stop_at ? 0 : 1;
}
RECOMP_STDCALL(kEnumProc, t_enum_proc);

}  // namespace
}  // namespace user32_test
