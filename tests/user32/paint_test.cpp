// Timers, update areas, BeginPaint and EndPaint, uncovering, and the coordinate queries.
#include "fixture.h"

namespace user32_test {
namespace {

// Checks timers, update rectangles and coordinate mapping in a window manager whose clock moves
// only when a test changes g_now. Reading the update rectangle leaves it in place, while
// collecting timers removes each one that is due. Tests that compare exact rectangles first
// validate their new visible windows, so that just the step under test shows. One guest rectangle,
// rect_at, serves both as input and as output: a call to update() can overwrite what set() stored,
// so set the rectangle again before reusing it.
class Paint : public User32Test {
 protected:
  void SetUp() override {
    User32Test::SetUp();
    use_fake_clock(5000);
    test_class();
    rect_at = hle_alloc_guest(sizeof(RECT));
    msg = new_msg();
  }
  // The update rectangle, or {} when the window is not flagged.
  std::vector<i32> update(u32 hwnd) {
    if (!u_GetUpdateRect(hwnd, rect_at, 0)) return {};
    const RECT r = guest_read<RECT>(rect_at);
    return {r.left, r.top, r.right, r.bottom};
  }
  void set(i32 l, i32 t, i32 r, i32 b) { guest_write(rect_at, RECT{l, t, r, b}); }
  // Timer messages retrievable now (removed), as {hwnd, id} pairs.
  std::vector<std::pair<u32, u32>> timers() {
    std::vector<std::pair<u32, u32>> r;
    // The loop ends because removing a timer message makes that timer due later, and the clock
    // stands still meanwhile.
    while (u_PeekMessageA(msg, 0, WM_TIMER, WM_TIMER, 1))
      r.push_back({read_msg(msg).hwnd, read_msg(msg).wParam});
    return r;
  }
  u32 rect_at = 0, msg = 0;
};

using pairs = std::vector<std::pair<u32, u32>>;

TEST_F(Paint, TimersFireOncePerDueTimeAndCoalesce) {
  const u32 h = make();
  EXPECT_EQ(u_SetTimer(h, 7, 100, 0), 7u);
  EXPECT_EQ(u_SetTimer(h, 7, 50, 0), 7u);  // reset in place: one timer, new interval
  // The interval of 50 counts from the second SetTimer, so the timer is not due at 49 ms and is
  // due at 50.
  g_now += 49;
  EXPECT_EQ(timers(), pairs{});
  g_now += 1;
  EXPECT_EQ(timers(), (pairs{{h, 7}}));
  g_now += 500;  // ten intervals late: one WM_TIMER, due again at now + 50
  EXPECT_EQ(timers(), (pairs{{h, 7}}));
  g_now += 49;
  EXPECT_EQ(timers(), pairs{});
  g_now += 1;
  ASSERT_EQ(u_PeekMessageA(msg, 0, 0, 0, 0), 1u);  // without removal it stays due
  ASSERT_EQ(u_PeekMessageA(msg, 0, 0, 0, 0), 1u);
  EXPECT_EQ(read_msg(msg).message, WM_TIMER);
  // Killing the timer also drops the message that was due but never removed, so nothing is left to
  // collect.
  EXPECT_EQ(u_KillTimer(h, 7), 1u);
  EXPECT_EQ(u_KillTimer(h, 7), 0u);
  EXPECT_EQ(timers(), pairs{});
}

TEST_F(Paint, ThreadTimersGetTheirOwnIdsAndTheTableHolds64) {
  // Without a window the requested id 7 is ignored and a new one is given: 256 plus the slot, so
  // the third timer gets 258.
  const u32 a = u_SetTimer(0, 7, 100, kTimerProc);
  const u32 b = u_SetTimer(0, 7, 100, kTimerProc);
  EXPECT_EQ(a, 256u);
  EXPECT_EQ(b, 257u);
  EXPECT_EQ(u_SetTimer(0, 7, 0, 0), 258u);
  g_now += 1;  // an interval of 0 is 1 ms
  EXPECT_EQ(timers(), (pairs{{0, 258}}));
  // Three slots are taken already, so the loop starts at 3 and fills the table; the next request
  // answers 0.
  for (u32 i = 3; i < kUserTimers; ++i) ASSERT_NE(u_SetTimer(0, 1, 10, 0), 0u);
  EXPECT_EQ(u_SetTimer(0, 1, 10, 0), 0u);
  EXPECT_EQ(u_KillTimer(0, 257), 1u);
  EXPECT_EQ(u_SetTimer(0, 1, 10, 0), 257u);  // the freed slot
}

TEST_F(Paint, DestroyingAWindowFreesItsTimers) {
  const u32 h = make();
  u_SetTimer(h, 1, 10, 0);
  u_DestroyWindow(h);
  g_now += 100;
  EXPECT_EQ(timers(), pairs{});
  // The first timer of a test takes slot 0, and it must be free again, not merely silent.
  EXPECT_EQ(g_timer[0].used, 0u);
}

TEST_F(Paint, InvalidationGrowsTheUpdateAreaAndReachesVisibleChildren) {
  const u32 p = make(WS_VISIBLE, 0, 0, 0, 200, 200);
  const u32 kid = child(p, 50, 50, 100, 100);
  const u32 hidden = child(p, 0, 0, 200, 200, 0);
  for (u32 h : {p, kid}) u_ValidateRect(h, 0);
  EXPECT_EQ(update(p), std::vector<i32>{});

  set(10, 10, 10, 20);  // empty: nothing flagged
  EXPECT_EQ(u_InvalidateRect(p, rect_at, 1), 1u);
  EXPECT_EQ(update(p), std::vector<i32>{});

  set(40, 40, 60, 70);
  u_InvalidateRect(p, rect_at, 0);
  EXPECT_EQ(update(p), (std::vector<i32>{40, 40, 60, 70}));
  // The child covers (50, 50) to (150, 150) of its parent. The overlap with the invalid area is
  // (50, 50) to (60, 70), which is (0, 0) to (10, 20) once the child's corner is subtracted.
  EXPECT_EQ(update(kid), (std::vector<i32>{0, 0, 10, 20}));  // the overlap, in the child's coordinates
  EXPECT_EQ(update(hidden), std::vector<i32>{});
  set(0, 0, 5, 5);
  u_InvalidateRect(p, rect_at, 0);
  EXPECT_EQ(update(p), (std::vector<i32>{0, 0, 60, 70}));  // the union

  // WS_CLIPCHILDREN keeps invalidation to the window itself.
  u_ValidateRect(kid, 0);
  // Index -16 replaces the whole style, so WS_VISIBLE has to be passed again or the parent would
  // become hidden.
  u_SetWindowLongA(p, -16, WS_VISIBLE | WS_CLIPCHILDREN);
  set(40, 40, 60, 70);
  u_InvalidateRect(p, rect_at, 0);
  EXPECT_EQ(update(kid), std::vector<i32>{});
  EXPECT_EQ(u_InvalidateRect(0x1FFF0, 0, 0), 0u);
  EXPECT_EQ(u_InvalidateRect(0, 0, 0), 1u);  // every window, whole
  EXPECT_EQ(update(kid), (std::vector<i32>{0, 0, 100, 100}));
}

TEST_F(Paint, BeginPaintTakesTheUpdateAreaAndStopsWmPaint) {
  const u32 h = make(WS_VISIBLE, 0, 0, 0, 50, 40);
  u_ValidateRect(h, 0);
  set(1, 2, 3, 4);
  u_InvalidateRect(h, rect_at, 0);
  ASSERT_EQ(u_PeekMessageA(msg, 0, 0, 0, 1), 1u);
  EXPECT_EQ(read_msg(msg).message, WM_PAINT);
  EXPECT_EQ(u_PeekMessageA(msg, 0, 0, 0, 1), 1u);  // PM_REMOVE does not clear it
  const u32 ps = hle_alloc_guest(sizeof(PAINTSTRUCT));
  // The record is filled with a non-zero pattern, so the fields found to be 0 below must have been
  // written by BeginPaint.
  guest_fill(ps, 0xEE, sizeof(PAINTSTRUCT));
  const u32 dc = u_BeginPaint(h, ps);
  const PAINTSTRUCT painted = guest_read<PAINTSTRUCT>(ps);
  EXPECT_EQ(painted.hdc, dc);
  EXPECT_EQ((std::vector<i32>{painted.rcPaint.left, painted.rcPaint.top, painted.rcPaint.right,
                              painted.rcPaint.bottom}),
            (std::vector<i32>{1, 2, 3, 4}));
  EXPECT_EQ(painted.fErase | painted.fRestore | painted.rgbReserved[0], 0u);
  // Taking the update area already ends the WM_PAINT messages, before EndPaint is called.
  EXPECT_EQ(u_PeekMessageA(msg, 0, 0, 0, 1), 0u);
  EXPECT_EQ(u_EndPaint(h, ps), 1u);

  // UpdateWindow paints at once.
  u_InvalidateRect(h, 0, 0);
  // UpdateWindow sends WM_PAINT straight to the window procedure, so it is looked for in g_calls
  // and not in the queue.
  g_calls.clear();
  EXPECT_EQ(u_UpdateWindow(h), 1u);
  EXPECT_EQ(got({WM_PAINT}).size(), 1u);
}

TEST_F(Paint, HidingUncoversTheParentAndLowerSiblings) {
  const u32 p = make(WS_VISIBLE, 0, 0, 0, 200, 200);
  const u32 top = child(p, 10, 10, 50, 50);
  const u32 below = child(p, 30, 30, 50, 50);  // created later: lower in z-order
  for (u32 h : {p, top, below}) u_ValidateRect(h, 0);
  u_ShowWindow(top, 0);
  EXPECT_EQ(update(p), (std::vector<i32>{10, 10, 60, 60}));
  // The hidden window covered (10, 10) to (60, 60) and this sibling starts at (30, 30), so the
  // part uncovered is its upper left 30 by 30.
  EXPECT_EQ(update(below), (std::vector<i32>{0, 0, 30, 30}));

  // Destroying a visible window uncovers it as well; destroying a hidden one does not.
  for (u32 h : {p, below}) u_ValidateRect(h, 0);
  u_DestroyWindow(top);
  EXPECT_EQ(update(p), std::vector<i32>{});
  u_DestroyWindow(below);
  EXPECT_EQ(update(p), (std::vector<i32>{30, 30, 80, 80}));
}

TEST_F(Paint, RedrawWindowFlagsValidatesAndPaintsNow) {
  const u32 p = make(WS_VISIBLE, 0, 0, 0, 100, 100);
  const u32 kid = child(p, 0, 0, 10, 10);
  for (u32 h : {p, kid}) u_ValidateRect(h, 0);
  // Flag 1 invalidates just the window itself, flag 0x80 adds its children, 0x100 paints at once
  // and 8 validates. This differs from InvalidateRect, which reaches visible children unless the
  // parent has WS_CLIPCHILDREN.
  u_RedrawWindow(p, 0, 0, 1);
  EXPECT_EQ(update(p), (std::vector<i32>{0, 0, 100, 100}));
  EXPECT_EQ(update(kid), std::vector<i32>{});
  u_RedrawWindow(p, 0, 0, 1 | 0x80);
  EXPECT_EQ(update(kid), (std::vector<i32>{0, 0, 10, 10}));
  g_calls.clear();
  u_RedrawWindow(p, 0, 0, 0x100);
  // The parent is painted before its child, and the order of the recorded calls is part of the
  // check.
  EXPECT_EQ(got({WM_PAINT}), (std::vector<call>{{p, WM_PAINT, 0, 0}, {kid, WM_PAINT, 0, 0}}));
  u_RedrawWindow(p, 0, 0, 8);
  EXPECT_EQ(update(p), std::vector<i32>{});
}

TEST_F(Paint, CoordinatesAddUpTheAncestors) {
  const u32 p = make(0, 0, 100, 50, 300, 300);
  const u32 kid = child(p, 10, 20, 100, 100);
  const u32 grandkid = child(kid, 1, 2, 5, 6);
  ASSERT_EQ(u_GetWindowRect(grandkid, rect_at), 1u);
  RECT r = guest_read<RECT>(rect_at);
  // The corners of the chain add up: x is 100 + 10 + 1 = 111 and y is 50 + 20 + 2 = 72. The size
  // of 5 by 6 then gives 116 and 78.
  EXPECT_EQ((std::vector<i32>{r.left, r.top, r.right, r.bottom}), (std::vector<i32>{111, 72, 116, 78}));
  ASSERT_EQ(u_GetClientRect(grandkid, rect_at), 1u);
  r = guest_read<RECT>(rect_at);
  EXPECT_EQ((std::vector<i32>{r.left, r.top, r.right, r.bottom}), (std::vector<i32>{0, 0, 5, 6}));
  EXPECT_EQ(u_GetClientRect(0x1FFF0, rect_at), 0u);

  const u32 pt = hle_alloc_guest(16);
  guest_write(pt, POINT{1, 1});
  ASSERT_EQ(u_ClientToScreen(kid, pt), 1u);
  EXPECT_EQ(guest_read<POINT>(pt).x, 111);
  EXPECT_EQ(guest_read<POINT>(pt).y, 71);
  ASSERT_EQ(u_ScreenToClient(grandkid, pt), 1u);
  // The screen point (111, 71) less the grandchild's corner (111, 72) is (0, -1). Points outside
  // the window are not clamped.
  EXPECT_EQ(guest_read<POINT>(pt).x, 0);
  EXPECT_EQ(guest_read<POINT>(pt).y, -1);
  EXPECT_EQ(u_ScreenToClient(0x1FFF0, pt), 0u);
  EXPECT_EQ(guest_read<POINT>(pt).y, -1);

  guest_write(pt, POINT{0, 0});
  guest_write(pt + 8, POINT{5, 5});
  // The result packs the offset applied, x in the low word and y in the high word, here the
  // child's screen corner (110, 70).
  EXPECT_EQ(u_MapWindowPoints(kid, 0, pt, 2), 110u | 70u << 16);
  EXPECT_EQ(guest_read<POINT>(pt + 8).x, 115);
  // For a negative offset the low word is masked, because the sign bits of -110 would otherwise
  // spill into the half that holds y.
  EXPECT_EQ(u_MapWindowPoints(0, kid, pt, 1),
            (0xFFFFu & static_cast<u32>(-110)) | (static_cast<u32>(-70) << 16));
  EXPECT_EQ(guest_read<POINT>(pt).x, 0);
}

}  // namespace
}  // namespace user32_test
