// The one message queue of the guest process: posting, synchronous and cross-thread sending,
// retrieval with WM_QUIT, WM_PAINT and WM_TIMER made up on the fly, the waits and the pump
// hook, dispatching into window procedures and the optional message trace.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hle/user32/user32_api.h"
#include "hle/user32/user32_internal.h"
#include "platform/runtime.h"
#include "runtime/hle.h"
#include "runtime/kernel32_strings.h"
#include "runtime/kernel32_sync.h"
#include "runtime/kernel32_thread.h"
#include "runtime/machine.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

tov_user_message g_q[kUserQueue];
u32 g_qn = 0;
u32 g_quit = 0, g_quit_code = 0;
tov_user_sent_message g_sent[kUserSentSlots];
u32 g_sent_waiting = 0;  // slots in state 1: a retrieval looks through the slots only then
void (*g_pump)() = nullptr;
void (*hle_proc_hook)(u32 hwnd, u32 message, u32 wParam, u32 lParam) = nullptr;

namespace {

constexpr u32 kHwndBroadcast = 0xFFFF;
// The longest a wait sleeps before it looks again without a wake-up: the pump hook's cadence,
// and the check that a send's receiver still lives.
constexpr u64 kMessageWaitUs = 1000;

// Message times and window timers keep a few milliseconds like Windows' own (which keeps 10 to
// 16): the coarse clock costs a post a fraction of the precise one.
u32 coarse_ticks_ms() { return static_cast<u32>(tov_runtime_coarse_time_ms()); }
u32 (*g_clock)() = &coarse_ticks_ms;
// Set once a flood's loss has been reported; cleared when the queue has drained.
bool g_full_reported = false;
int g_trace = -1;  // unknown until first use

bool trace_on() {
  if (g_trace < 0) g_trace = std::getenv("HLE_MSGTRACE") ? 1 : 0;
  return g_trace == 1;
}

u32 me() { return static_cast<u32>(hle_thread_id()); }

// A send made or answered by this thread whose wake-up is still owed: paid when the thread
// next waits (after it has released the machine, so the woken thread finds it free) or when
// the function that made it returns.
thread_local bool t_wake_owed = false;

void pay_wake() {
  if (!t_wake_owed) return;
  t_wake_owed = false;
  hle_wake_all();
}

struct wake_settler {
  wake_settler() = default;
  ~wake_settler() { pay_wake(); }
  wake_settler(const wake_settler&) = delete;
  wake_settler& operator=(const wake_settler&) = delete;
};

void remove_at(u32 i) {
  std::memmove(&g_q[i], &g_q[i + 1], (g_qn - i - 1) * sizeof g_q[0]);
  --g_qn;
  if (g_qn == 0) g_full_reported = false;
}

// Appends an entry for `thread`; the new count. Posting never fails: a full queue drops its
// oldest entry, so in a flood the latest key or notification still arrives.
u32 q_append(u32 hwnd, u32 message, u32 wParam, u32 lParam, u32 thread) {
  if (g_qn >= kUserQueue) {
    remove_at(0);
    if (!g_full_reported) std::fprintf(stderr, "[user32] queue full: dropping the oldest messages\n");
    g_full_reported = true;
  }
  g_q[g_qn++] = tov_user_message{hwnd, message, wParam, lParam, user_now(), g_cursor_x, g_cursor_y, thread};
  // Only its own thread takes a message for the poster's thread, and that thread is not waiting.
  if (thread != me()) hle_wake_all();
  return g_qn;
}

// Window filter: 0 any, 0xFFFFFFFF only thread messages, else the window or a descendant.
bool passes_window(u32 hwnd, u32 filter) {
  if (filter == 0) return true;
  if (filter == 0xFFFFFFFFu) return hwnd == 0;
  return user_is_self_or_descendant(hwnd, filter);
}

bool no_range(u32 first, u32 last) { return first == 0 && last == 0; }
bool in_range(u32 message, u32 first, u32 last) {
  return no_range(first, last) || (first <= message && message <= last);
}

bool next_message(tov_user_message* out, u32 filter, u32 first, u32 last, bool remove) {
  user_deliver_sent();
  const u32 self = me();
  while (g_qn > 0 && g_q[0].message == kDeadMessage) remove_at(0);

  for (u32 i = 0; i < g_qn; ++i) {
    const tov_user_message& e = g_q[i];
    if (e.message == kDeadMessage || (e.thread != 0 && e.thread != self)) continue;
    if (!passes_window(e.hwnd, filter) || !in_range(e.message, first, last)) continue;
    *out = e;
    if (remove) remove_at(i);
    return true;
  }
  const u32 now = user_now();
  if (g_quit && in_range(WM_QUIT, first, last)) {
    *out = tov_user_message{0, WM_QUIT, g_quit_code, 0, now, g_cursor_x, g_cursor_y, 0};
    if (remove) g_quit = 0;
    return true;
  }
  if (in_range(WM_PAINT, first, last) && filter != 0xFFFFFFFFu) {
    for (u32 s = 1; s < kUserWindows; ++s) {
      const tov_user_window& w = g_win[s];
      if (!w.used || !w.update_pending || !user_visible_chain(&w)) continue;
      if ((w.thread != 0 && w.thread != self) || !passes_window(w.hwnd, filter)) continue;
      *out = tov_user_message{w.hwnd, WM_PAINT, 0, 0, now, g_cursor_x, g_cursor_y, 0};
      return true;
    }
  }
  if (in_range(WM_TIMER, first, last) && filter != 0xFFFFFFFFu) {
    for (tov_user_timer& t : g_timer) {
      if (!t.used || static_cast<i32>(now - t.due) < 0) continue;
      if (filter != 0 && !user_is_self_or_descendant(t.hwnd, filter)) continue;
      // A window's timer is its thread's, like its posted messages.
      if (const tov_user_window* w = user_window(t.hwnd); w && w->thread != 0 && w->thread != self) continue;
      *out = tov_user_message{t.hwnd, WM_TIMER, t.id, t.proc, now, g_cursor_x, g_cursor_y, 0};
      if (remove) t.due = now + t.interval;
      return true;
    }
  }
  return false;
}

bool peek_any() {
  tov_user_message e;
  return next_message(&e, 0, 0, 0, false);
}

void write_msg(u32 at, const tov_user_message& e) {
  const MSG m{e.hwnd, e.message, e.wParam, e.lParam, e.time, POINT{e.pt_x, e.pt_y}};
  guest_write(at, m);
}

void need_msg(u32 at, const char* fn) {
  if (!guest_span_ok(at, sizeof(MSG))) hle_fatal("%s: message record at 0x%08X is not guest memory", fn, at);
}

void set_quit(u32 code) {
  g_quit = 1;
  g_quit_code = code;
  hle_wake_all();
}

const char* class_of(const tov_user_window* w) { return w ? g_cls[w->cls].name : "?"; }

u32 send_message(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  const wake_settler settle;
  const tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  const u32 self = me();
  if (w->thread != 0 && w->thread != self) {
    u32 i = 0;
    while (i < kUserSentSlots && g_sent[i].state != 0) ++i;
    if (i < kUserSentSlots) {
      const u32 target = w->thread;
      tov_user_sent_message& s = g_sent[i];
      s = tov_user_sent_message{hwnd, message, wParam, lParam, 0, target, 1};
      ++g_sent_waiting;
      t_wake_owed = true;
      for (;;) {
        const u64 seen = hle_wake_seen();
        user_deliver_sent();
        if (s.state == 2) break;
        if (s.state == 1 && hle_thread_id_ended(static_cast<int>(target))) {
          --g_sent_waiting;
          std::fprintf(stderr, "[user32] SendMessage %04X to %05X: its thread %u has ended\n", message, hwnd,
                       target);
          s.state = 0;
          return 0;
        }
        user_wait_for_messages(seen, kMessageWaitUs);
      }
      const u32 r = s.result;
      s.state = 0;
      return r;
    }
  }
  return user_call_proc(w->proc, hwnd, message, wParam, lParam);
}

}  // namespace

u32 user_now() { return g_clock(); }

void user_wait_for_messages(u64 seen, u64 longest_us) {
  // A timer that falls due sooner ends the wait then (one already due was looked at, and is
  // another thread's or filtered out).
  const u32 now = user_now();
  for (const tov_user_timer& t : g_timer) {
    const i32 left_ms = static_cast<i32>(t.due - now);
    if (t.used && left_ms > 0 && static_cast<u64>(left_ms) * 1000 < longest_us)
      longest_us = static_cast<u64>(left_ms) * 1000;
  }
  if (t_wake_owed) {
    t_wake_owed = false;
    hle_wake_all_and_wait(seen, longest_us);
  } else {
    hle_wake_wait(seen, longest_us);
  }
}
void hle_user_set_clock(u32 (*ticks_ms)()) { g_clock = ticks_ms ? ticks_ms : &coarse_ticks_ms; }

u32 user_queue_push(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  u32 thread = 0;
  if (const tov_user_window* w = user_window(hwnd)) {
    thread = w->thread;
  } else if (hwnd == kHwndBroadcast) {
    for (u32 s = 1; s < kUserWindows; ++s)
      if (g_win[s].used && g_win[s].parent == 0) {
        thread = g_win[s].thread;
        break;
      }
  }
  return q_append(hwnd, message, wParam, lParam, thread);
}

void user_queue_kill_window(u32 hwnd) {
  for (u32 i = 0; i < g_qn; ++i)
    if (g_q[i].hwnd == hwnd) g_q[i].message = kDeadMessage;
}

u32 user_call_proc(u32 proc, u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  if (hle_proc_hook) hle_proc_hook(hwnd, message, wParam, lParam);
  if (proc == 0) return 0;
  const tov_user_window* w = user_window(hwnd);
  const bool traced =
      w && trace_on() && message != WM_SETCURSOR && message != WM_NCHITTEST && message != WM_MOUSEMOVE;
  if (traced)
    std::fprintf(stderr, "[msg] %05X %s#%u <- %04X %08X %08X\n", hwnd, class_of(w), w->id, message, wParam,
                 lParam);
  const u32 r = hle_call_guest(proc, {hwnd, message, wParam, lParam});
  if (traced && r != 0) std::fprintf(stderr, "[msg] %05X     -> %08X\n", hwnd, r);
  return r;
}

void user_deliver_sent() {
  if (g_sent_waiting == 0) return;
  const u32 self = me();
  for (tov_user_sent_message& s : g_sent) {
    if (s.state != 1 || s.target_thread != self) continue;
    s.state = 3;
    --g_sent_waiting;
    const tov_user_window* w = user_window(s.hwnd);
    s.result = w ? user_call_proc(w->proc, s.hwnd, s.message, s.wParam, s.lParam) : 0;
    s.state = 2;
    t_wake_owed = true;
  }
}

// --- host calls -----------------------------------------------------------------------------
void hle_set_pump_hook(void (*pump)()) {
  mach_enter();
  g_pump = pump;
  mach_leave();
}

u32 hle_send(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  mach_enter();
  const u32 r = send_message(hwnd, message, wParam, lParam);
  mach_leave();
  return r;
}

u32 hle_post_message(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  mach_enter();
  u32 r = 1;
  if (message == WM_QUIT) {
    set_quit(wParam);
  } else {
    r = user_queue_push(hwnd, message, wParam, lParam) ? 1 : 0;
  }
  mach_leave();
  return r;
}

int hle_msg_pop(u32* message, u32* wParam, u32* lParam) {
  mach_enter();
  int r = 0;
  while (g_qn > 0 && g_q[0].message == kDeadMessage) remove_at(0);
  if (g_qn > 0) {
    const tov_user_message e = g_q[0];
    remove_at(0);
    if (message) *message = e.message;
    if (wParam) *wParam = e.wParam;
    if (lParam) *lParam = e.lParam;
    r = 1;
  } else if (g_quit) {
    g_quit = 0;
    if (message) *message = WM_QUIT;
    if (wParam) *wParam = g_quit_code;
    if (lParam) *lParam = 0;
    r = 1;
  }
  mach_leave();
  return r;
}

void hle_queue_dump() {
  mach_enter();
  std::fprintf(stderr, "[user32] %d queued, quit %d, focus %05X capture %05X active %05X\n",
               static_cast<int>(g_qn), static_cast<int>(g_quit), g_focus, g_capture, g_active);
  for (u32 i = 0; i < g_qn && i < 16; ++i) {
    const tov_user_message& e = g_q[i];
    const tov_user_window* w = user_window(e.hwnd);
    std::fprintf(stderr, "  %05X %s#%u <- %04X %08X %08X\n", e.hwnd, class_of(w), w ? w->id : 0, e.message,
                 e.wParam, e.lParam);
  }
  mach_leave();
}

// --- emulated functions ---------------------------------------------------------------------
u32 u_PostMessageA(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  if (message == WM_QUIT) {
    set_quit(wParam);
    return 1;
  }
  if (hwnd == 0) {
    q_append(0, message, wParam, lParam, me());
  } else {
    user_queue_push(hwnd, message, wParam, lParam);
  }
  return 1;
}

u32 u_PostThreadMessageA(u32 thread, u32 message, u32 wParam, u32 lParam) {
  q_append(0, message, wParam, lParam, thread);
  return 1;
}

void u_PostQuitMessage(u32 code) { set_quit(code); }

u32 u_SendMessageA(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  return send_message(hwnd, message, wParam, lParam);
}

u32 u_GetMessageA(u32 msg, u32 hwnd, u32 first, u32 last) {
  need_msg(msg, "GetMessageA");
  const wake_settler settle;
  tov_user_message e;
  for (;;) {
    bool got = next_message(&e, hwnd, first, last, true);
    u64 seen = 0;
    if (!got) {
      if (!g_pump) {
        write_msg(msg, tov_user_message{0, WM_QUIT, 0, 0, 0, 0, 0, 0});
        return 0;
      }
      g_pump();
      // Read after the pump: what it posts is found by the look that follows.
      seen = hle_wake_seen();
      got = next_message(&e, hwnd, first, last, true);
    }
    if (got) {
      write_msg(msg, e);
      return e.message == WM_QUIT ? 0 : 1;
    }
    user_wait_for_messages(seen, kMessageWaitUs);
  }
}

u32 u_PeekMessageA(u32 msg, u32 hwnd, u32 first, u32 last, u32 remove) {
  need_msg(msg, "PeekMessageA");
  const wake_settler settle;
  tov_user_message e;
  const bool take = remove & 1;
  bool got = next_message(&e, hwnd, first, last, take);
  if (!got && g_pump) {
    g_pump();
    got = next_message(&e, hwnd, first, last, take);
  }
  if (!got) return 0;
  write_msg(msg, e);
  return 1;
}

u32 u_WaitMessage() {
  const wake_settler settle;
  while (!peek_any()) {
    if (!g_pump) return 1;
    g_pump();
    const u64 seen = hle_wake_seen();
    if (peek_any()) break;
    user_wait_for_messages(seen, kMessageWaitUs);
  }
  return 1;
}

u32 u_MsgWaitForMultipleObjects(u32 count, u32 handles, u32 wait_all, u32 timeout, u32 /*wake_mask*/) {
  const wake_settler settle;
  u32 hs[kWaitMaxObjects];
  const u32 n = count > kWaitMaxObjects ? kWaitMaxObjects : count;
  if (n > 0) {
    if (!guest_span_ok(handles, 4 * n))
      hle_fatal("MsgWaitForMultipleObjects: handles at 0x%08X are not guest memory", handles);
    for (u32 i = 0; i < n; ++i) hs[i] = rd32(handles + 4 * i);
  }
  const u32 start = user_now();
  for (;;) {
    const u64 seen = hle_wake_seen();
    if (n > 0) {
      const u32 r = hle_wait(static_cast<int>(n), hs, static_cast<int>(wait_all), 0);
      if (r != kWaitTimeout) return r;
    }
    if (peek_any()) return n;
    if (timeout != kInfinite && user_now() - start >= timeout) return kWaitTimeout;
    user_wait_for_messages(seen, kMessageWaitUs);
  }
}

u32 u_DispatchMessageA(u32 msg) {
  need_msg(msg, "DispatchMessageA");
  const MSG m = guest_read<MSG>(msg);
  if (m.message == WM_TIMER && m.lParam != 0)
    return hle_call_guest(m.lParam, {m.hwnd, WM_TIMER, m.wParam, user_now()});
  const tov_user_window* w = user_window(m.hwnd);
  if (!w) return 0;
  const u32 r = user_call_proc(w->proc, m.hwnd, m.message, m.wParam, m.lParam);
  if (m.message == WM_PAINT) user_paint_done(m.hwnd);
  return r;
}

u32 u_CallWindowProcA(u32 proc, u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  return user_call_proc(proc, hwnd, message, wParam, lParam);
}

u32 u_SetMessageQueue(i32 /*size*/) { return 1; }

// --- reset ------------------------------------------------------------------------------------
void user_queue_reset() {
  g_qn = 0;
  g_quit = g_quit_code = 0;
  std::memset(g_sent, 0, sizeof g_sent);
  g_sent_waiting = 0;
  g_pump = nullptr;
  hle_proc_hook = nullptr;
  g_clock = &coarse_ticks_ms;
  g_full_reported = false;
  g_trace = -1;
}
TOV_ON_RESET(user_queue_reset);
