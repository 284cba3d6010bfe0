// Window timers, the windows-hook table, update areas with BeginPaint and EndPaint, and the
// coordinate queries. Windows have no non-client area: the client area is the whole window.
#include <algorithm>
#include <cstring>

#include "hle/gdi32/gdi.h"
#include "hle/user32/user32_api.h"
#include "hle/user32/user32_internal.h"
#include "runtime/reset.h"

// Each window carries one bounding rectangle in its own coordinates and a pending flag.
// Invalidation widens the rectangle, sets the flag and passes the overlap on to visible children;
// the message queue makes up WM_PAINT from the flag until painting or validation clears it. Timers
// are passive records: retrieval in the queue compares their due time with user_now() and moves it
// on when the message is taken. Hook procedures are only stored, one per hook type.
tov_user_timer g_timer[kUserTimers];
u32 g_hook[kUserHooks];

namespace {

struct rect {
  i32 l, t, r, b;
  bool empty() const { return l >= r || t >= b; }
};

rect window_rect_in_parent(const tov_user_window* w) { return rect{w->x, w->y, w->x + w->w, w->y + w->h}; }

// Rectangles that do not meet come out inverted, so callers test empty() first: spans 0..10 and
// 20..30 give l = 20, r = 10.
rect overlap(const rect& a, const rect& b) {
  return rect{std::max(a.l, b.l), std::max(a.t, b.t), std::min(a.r, b.r), std::min(a.b, b.b)};
}

void set_rect(u32 at, const rect& r) { guest_write(at, RECT{r.l, r.t, r.r, r.b}); }

}  // namespace

// --- update areas ------------------------------------------------------------------------------
void user_invalidate_rect(tov_user_window* w, i32 left, i32 top, i32 right, i32 bottom) {
  i32* u = w->update_rect;
  // Clearing an update drops only the flag and leaves old numbers behind, so they are merged only
  // while pending. The result is a bounding box: {0,0,10,10} with {50,50,60,60} becomes
  // {0,0,60,60}.
  if (w->update_pending) {
    u[0] = std::min(u[0], left);
    u[1] = std::min(u[1], top);
    u[2] = std::max(u[2], right);
    u[3] = std::max(u[3], bottom);
  } else {
    u[0] = left;
    u[1] = top;
    u[2] = right;
    u[3] = bottom;
  }
  w->update_pending = 1;
  if (w->style & WS_CLIPCHILDREN) return;
  const rect area{left, top, right, bottom};
  for (u32 s = 1; s < kUserWindows; ++s) {
    tov_user_window& c = g_win[s];
    if (!c.used || c.parent != w->hwnd || !(c.style & WS_VISIBLE)) continue;
    // The child's area is cut in the parent's coordinates, then moved to its own: a 100x50 child
    // at (20,10) under area {0,0,50,30} overlaps in {20,10,50,30} and gets {0,0,30,20}.
    const rect o = overlap(area, window_rect_in_parent(&c));
    if (!o.empty()) user_invalidate_rect(&c, o.l - c.x, o.t - c.y, o.r - c.x, o.b - c.y);
  }
}

void user_flag_whole(tov_user_window* w) {
  w->update_pending = 1;
  w->update_rect[0] = w->update_rect[1] = 0;
  w->update_rect[2] = w->w;
  w->update_rect[3] = w->h;
}

// Runs after a WM_PAINT dispatch. A built-in window whose procedure never validates would
// otherwise get WM_PAINT again at each retrieval; a TOV_KIND_GAME window keeps its flag until it
// validates itself.
void user_paint_done(u32 hwnd) {
  if (tov_user_window* w = user_window(hwnd); w && w->kind != TOV_KIND_GAME) w->update_pending = 0;
}

void user_invalidate(tov_user_window* w) {
  user_flag_whole(w);
  for (u32 s = 1; s < kUserWindows; ++s) {
    tov_user_window& o = g_win[s];
    // Hidden descendants are flagged too; retrieval passes over them until their whole chain is
    // visible.
    if (o.used && &o != w && user_is_self_or_descendant(o.hwnd, w->hwnd)) user_flag_whole(&o);
  }
}

void user_uncover(tov_user_window* w) {
  const rect area = window_rect_in_parent(w);
  if (area.empty()) return;
  if (tov_user_window* p = user_window(w->parent)) user_invalidate_rect(p, area.l, area.t, area.r, area.b);
  // Siblings need their own pass, because a parent with WS_CLIPCHILDREN does not hand the area
  // down. Both rectangles are in the common parent's coordinates.
  for (u32 s = 1; s < kUserWindows; ++s) {
    tov_user_window& o = g_win[s];
    if (!o.used || &o == w || o.parent != w->parent || !(o.style & WS_VISIBLE) || o.z <= w->z) continue;
    const rect ov = overlap(area, window_rect_in_parent(&o));
    if (!ov.empty()) user_invalidate_rect(&o, ov.l - o.x, ov.t - o.y, ov.r - o.x, ov.b - o.y);
  }
}

u32 u_InvalidateRect(u32 hwnd, u32 rect_at, u32 /*erase*/) {
  if (hwnd == 0) {
    for (u32 s = 1; s < kUserWindows; ++s)
      if (g_win[s].used && g_win[s].parent == 0) user_invalidate(&g_win[s]);
    return 1;
  }
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  if (rect_at) {
    if (!guest_span_ok(rect_at, sizeof(RECT))) return 0;
    const RECT r = guest_read<RECT>(rect_at);
    // An empty or inverted rectangle flags nothing, yet the call still succeeds.
    if (r.left < r.right && r.top < r.bottom) user_invalidate_rect(w, r.left, r.top, r.right, r.bottom);
  } else if (w->w > 0 && w->h > 0) {
    user_invalidate_rect(w, 0, 0, w->w, w->h);
  }
  return 1;
}

u32 u_ValidateRect(u32 hwnd, u32 /*rect_at*/) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  w->update_pending = 0;
  return 1;
}

// The result tells whether an update is pending, even when no rectangle could be written.
u32 u_GetUpdateRect(u32 hwnd, u32 rect_at, u32 /*erase*/) {
  const tov_user_window* w = user_window(hwnd);
  const bool ok_rect = rect_at && guest_span_ok(rect_at, sizeof(RECT));
  if (w && w->update_pending) {
    if (ok_rect)
      set_rect(rect_at, rect{w->update_rect[0], w->update_rect[1], w->update_rect[2], w->update_rect[3]});
    return 1;
  }
  if (ok_rect) set_rect(rect_at, rect{0, 0, 0, 0});
  return 0;
}

u32 u_BeginPaint(u32 hwnd, u32 paint) {
  const u32 dc = hle_gdi_window_dc();
  if (paint && guest_span_ok(paint, sizeof(PAINTSTRUCT))) {
    PAINTSTRUCT ps{};
    ps.hdc = dc;
    if (tov_user_window* w = user_window(hwnd))
      ps.rcPaint = RECT{w->update_rect[0], w->update_rect[1], w->update_rect[2], w->update_rect[3]};
    guest_write(paint, ps);
  }
  // Cleared only after rcPaint is filled, and before the guest draws, so an invalidation made
  // while painting sets the flag anew.
  if (tov_user_window* w = user_window(hwnd)) w->update_pending = 0;
  return dc;
}

// The DC comes from the structure, so the guest must pass the one BeginPaint filled.
u32 u_EndPaint(u32 /*hwnd*/, u32 paint) {
  if (paint && guest_span_ok(paint, sizeof(PAINTSTRUCT)))
    hle_gdi_release_dc(guest_rec<PAINTSTRUCT>(paint)->hdc);
  return 1;
}

// --- coordinates ---------------------------------------------------------------------------------
u32 u_GetClientRect(u32 hwnd, u32 rect_at) {
  const tov_user_window* w = user_window(hwnd);
  if (!w || !guest_span_ok(rect_at, sizeof(RECT))) return 0;
  set_rect(rect_at, rect{0, 0, w->w, w->h});
  return 1;
}

u32 u_GetWindowRect(u32 hwnd, u32 rect_at) {
  const tov_user_window* w = user_window(hwnd);
  if (!w || !guest_span_ok(rect_at, sizeof(RECT))) return 0;
  i32 x, y;
  user_screen_origin(w, &x, &y);
  set_rect(rect_at, rect{x, y, x + w->w, y + w->h});
  return 1;
}

namespace {
// Changes the guest's point in place. With the window's origin at (100,50), sign 1 turns (5,5)
// into (105,55) and sign -1 turns it back.
u32 shift_point(u32 hwnd, u32 point, int sign) {
  const tov_user_window* w = user_window(hwnd);
  if (!w || !guest_span_ok(point, sizeof(POINT))) return 0;
  i32 x, y;
  user_screen_origin(w, &x, &y);
  POINT p = guest_read<POINT>(point);
  p.x += sign * x;
  p.y += sign * y;
  guest_write(point, p);
  return 1;
}
}  // namespace

u32 u_ClientToScreen(u32 hwnd, u32 point) { return shift_point(hwnd, point, 1); }
u32 u_ScreenToClient(u32 hwnd, u32 point) { return shift_point(hwnd, point, -1); }

u32 u_MapWindowPoints(u32 from, u32 to, u32 points, u32 count) {
  i32 fx = 0, fy = 0, tx = 0, ty = 0;
  // A handle that names no window leaves its origin at (0,0), which means screen coordinates.
  if (const tov_user_window* w = user_window(from)) user_screen_origin(w, &fx, &fy);
  if (const tov_user_window* w = user_window(to)) user_screen_origin(w, &tx, &ty);
  const i32 dx = fx - tx, dy = fy - ty;
  if (count != 0 && guest_items_ok(points, count, 8)) {
    for (u32 i = 0; i < count; ++i) {
      POINT p = guest_read<POINT>(points + 8 * i);
      p.x += dx;
      p.y += dy;
      guest_write(points + 8 * i, p);
    }
  }
  // Masking keeps a negative dx out of the upper half. Origins (100,50) and (30,20) give dx 70, dy
  // 30 and the result 0x001E0046.
  return (static_cast<u32>(dx) & 0xFFFF) | static_cast<u32>(dy) << 16;
}

// --- timers ----------------------------------------------------------------------------------------
u32 u_SetTimer(u32 hwnd, u32 id, u32 elapse, u32 proc) {
  // An interval of 0 would leave the timer due again the moment it was taken.
  const u32 interval = elapse ? elapse : 1;
  const u32 due = user_now() + interval;
  if (hwnd != 0) {
    // Setting a window's existing id again restarts that timer in its slot instead of adding a
    // second one.
    for (tov_user_timer& t : g_timer)
      if (t.used && t.hwnd == hwnd && t.id == id) {
        t.interval = interval;
        t.due = due;
        t.proc = proc;
        return id;
      }
  }
  for (u32 i = 0; i < kUserTimers; ++i) {
    tov_user_timer& t = g_timer[i];
    if (t.used) continue;
    // Without a window the id passed in is ignored and made from the slot, so slot 3 gives 259;
    // KillTimer needs that returned id with hwnd 0.
    t = tov_user_timer{hwnd, hwnd == 0 ? 256 + i : id, interval, due, proc, 1};
    return t.id;
  }
  return 0;
}

u32 u_KillTimer(u32 hwnd, u32 id) {
  for (tov_user_timer& t : g_timer)
    if (t.used && t.hwnd == hwnd && t.id == id) {
      t = tov_user_timer{};
      return 1;
    }
  return 0;
}

// A timer left behind would still come due, since retrieval skips a timer by thread only when its
// window exists.
void user_timers_free_window(u32 hwnd) {
  for (tov_user_timer& t : g_timer)
    if (t.used && t.hwnd == hwnd) t = tov_user_timer{};
}

// --- hooks -----------------------------------------------------------------------------------------
u32 u_SetWindowsHookExA(i32 type, u32 proc, u32 /*module*/, u32 /*thread*/) {
  if (type < -1 || type > 14) return 0;
  // Types -1 to 14 map to slots 0 to 15, so type 2 uses slot 3. A second hook of the same type
  // replaces the first and gets the same handle.
  const u32 slot = static_cast<u32>(type + 1);
  g_hook[slot] = proc;
  return kUserHookBase + slot;
}

u32 u_UnhookWindowsHookEx(u32 hook) {
  if (hook >= kUserHookBase && hook < kUserHookBase + kUserHooks) g_hook[hook - kUserHookBase] = 0;
  return 1;
}

u32 u_CallNextHookEx(u32 /*hook*/, i32 /*code*/, u32 /*wParam*/, u32 /*lParam*/) { return 0; }

// --- reset -------------------------------------------------------------------------------------------
void user_paint_reset() {
  std::memset(g_timer, 0, sizeof g_timer);
  std::memset(g_hook, 0, sizeof g_hook);
}
TOV_ON_RESET(user_paint_reset);
