// The message queue: retrieval order and filters, the pump hook, the full queue, quit, dead
// entries, dispatching, sending across threads and the trace.
#include <cstdlib>
#include <thread>

#include "fixture.h"
#include "runtime/kernel32_sync.h"
#include "runtime/kernel32_thread.h"

namespace user32_test {
namespace {

// Every test starts from the base set-up plus a clock that stands still at 1000 until the test
// moves g_now, so timers come due at exact values and not by real time.
class Queue : public User32Test {
 protected:
  void SetUp() override {
    User32Test::SetUp();
    use_fake_clock(1000);
  }
  // PeekMessageA with the given filter: the message number, or 0 for nothing.
  u32 peek(u32 hwnd = 0, u32 first = 0, u32 last = 0, u32 flags = 1) {
    // 0 also stands for an empty queue, so a posted message numbered 0 could not be told apart
    // here; the tests use numbers from 0x0F up. The default flags of 1 remove what is found.
    const u32 m = new_msg();
    return u_PeekMessageA(m, hwnd, first, last, flags) ? read_msg(m).message : 0;
  }
};

TEST_F(Queue, RetrievalOrderIsPostedQuitPaintTimer) {
  test_class();
  const u32 h = make(WS_VISIBLE);
  // Clears the paint a new visible window is due, so that the WM_PAINT seen below stems from the
  // InvalidateRect call.
  u_ValidateRect(h, 0);
  // The sources are armed in the reverse of the expected order (timer, paint, quit, posts), so
  // order of arrival cannot produce the expected result by chance.
  u_SetTimer(h, 9, 10, 0);
  g_now += 10;
  u_InvalidateRect(h, 0, 0);
  u_PostQuitMessage(3);
  u_PostMessageA(h, 0x400, 1, 2);
  u_PostMessageA(h, 0x401, 0, 0);

  const u32 m = new_msg();
  // WM_PAINT stands twice because removing it does not validate the window: it is produced again
  // at each peek and holds back the timer, which is already due, until ValidateRect is called.
  const u32 expected[] = {0x400, 0x401, WM_QUIT, WM_PAINT, WM_PAINT};
  for (u32 e : expected) {
    ASSERT_EQ(u_PeekMessageA(m, 0, 0, 0, 1), 1u);
    EXPECT_EQ(read_msg(m).message, e);
  }
  u_ValidateRect(h, 0);
  ASSERT_EQ(u_PeekMessageA(m, 0, 0, 0, 1), 1u);
  EXPECT_EQ(read_msg(m).message, WM_TIMER);
  EXPECT_EQ(read_msg(m).wParam, 9u);
  EXPECT_EQ(peek(), 0u);  // removal made the timer due again only at now + interval
  g_now += 10;
  EXPECT_EQ(peek(), WM_TIMER);
}

TEST_F(Queue, Filters) {
  // The same three windows for every case: a, a child of a, and b.
  const u32 a = 0x10010, a_kid = 0x10020, b = 0x10030;
  // The reset empties the window table, so slots 1, 2 and 3 are handed out again and the handles
  // (0x10000 + slot * 16) equal the constants used in the case table. Validating all three keeps a
  // WM_PAINT from turning up where a case expects nothing.
  auto fresh = [&] {
    hle_user32_reset();
    use_fake_clock(1000);
    test_class();
    ASSERT_EQ(make(WS_VISIBLE), a);
    ASSERT_EQ(child(a, 0, 0, 10, 10, WS_VISIBLE), a_kid);
    ASSERT_EQ(make(WS_VISIBLE), b);
    for (u32 h : {a, a_kid, b}) u_ValidateRect(h, 0);
  };
  // A first and last of 0 mean no range. The range cases use 0x0FF and 0x109, the direct
  // neighbours of 0x100 to 0x108, to pin both ends as inclusive or just outside.
  struct {
    const char* what;
    u32 post_hwnd, post_message, filter, first, last;
    bool found;
  } const cases[] = {
      {"no filter", b, 0x400, 0, 0, 0, true},
      {"own window", a, 0x400, a, 0, 0, true},
      {"descendant", a_kid, 0x400, a, 0, 0, true},
      {"other window", b, 0x400, a, 0, 0, false},
      {"thread only takes hwnd 0", a, 0x400, 0xFFFFFFFF, 0, 0, false},
      {"thread message", 0, 0x400, 0xFFFFFFFF, 0, 0, true},
      {"in range", a, 0x105, 0, 0x100, 0x108, true},
      {"below range", a, 0x0FF, 0, 0x100, 0x108, false},
      {"above range", a, 0x109, 0, 0x100, 0x108, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    u_PostMessageA(c.post_hwnd, c.post_message, 0, 0);
    // Two peeks without removal, one with removal and one more show that the entry survives the
    // first two and is gone after the third.
    EXPECT_EQ(peek(c.filter, c.first, c.last, 0), c.found ? c.post_message : 0);
    EXPECT_EQ(peek(c.filter, c.first, c.last, 0), c.found ? c.post_message : 0);  // PM_NOREMOVE kept it
    EXPECT_EQ(peek(c.filter, c.first, c.last, 1), c.found ? c.post_message : 0);
    EXPECT_EQ(peek(c.filter, c.first, c.last, 1), 0u);
  }

  // Made-up messages are never produced outside their range or for the thread filter.
  u_InvalidateRect(a, 0, 0);
  // Window a now has both a paint and a timer due (set at 1000 for 1 ms, clock at 1005), so each 0
  // below is the filter's doing. The 0x109 posted by the last case is still queued for a; none of
  // the filters below lets it through, but an unfiltered peek would return it.
  u_SetTimer(a, 1, 1, 0);
  g_now += 5;
  EXPECT_EQ(peek(0, 0x100, 0x108, 0), 0u);
  EXPECT_EQ(peek(0xFFFFFFFF, 0, 0, 0), 0u);
  EXPECT_EQ(peek(b, 0, 0, 0), 0u);
  EXPECT_EQ(peek(a, 0x0F, 0x0F, 0), WM_PAINT);
  EXPECT_EQ(peek(a, 0x113, 0x113, 0), WM_TIMER);
}

TEST_F(Queue, QuitIsProducedOnceAndNeverQueued) {
  const u32 m = new_msg();
  // A WM_QUIT posted this way sets the quit state instead of taking an entry, hence the queue
  // count of 0. GetMessageA answers 0 for it, and the exit code 5 comes back in wParam.
  EXPECT_EQ(u_PostMessageA(0, WM_QUIT, 5, 0), 1u);
  EXPECT_EQ(g_qn, 0u);
  EXPECT_EQ(u_GetMessageA(m, 0, 0, 0), 0u);
  EXPECT_EQ(read_msg(m).wParam, 5u);
  EXPECT_EQ(peek(), 0u);
  // PostThreadMessageA queues a WM_QUIT like any other entry.
  u_PostThreadMessageA(static_cast<u32>(hle_thread_id()), WM_QUIT, 7, 0);
  EXPECT_EQ(g_qn, 1u);
  // The result is 0 here too: it depends on the message number, not on whether the quit came from
  // the queue or from the quit state.
  EXPECT_EQ(u_GetMessageA(m, 0, 0, 0), 0u);
  EXPECT_EQ(read_msg(m).wParam, 7u);
}

TEST_F(Queue, GetMessageWithoutPumpReportsQuitAtOnce) {
  const u32 m = new_msg();
  // Filled with 0xAA beforehand, so the zero fields checked below must have been written by the
  // call and cannot be left over from a fresh record.
  guest_fill(m, 0xAA, sizeof(MSG));
  EXPECT_EQ(u_GetMessageA(m, 0, 0, 0), 0u);
  const MSG got = read_msg(m);
  EXPECT_EQ(got.message, WM_QUIT);
  EXPECT_EQ(got.hwnd | got.wParam | got.lParam | got.time, 0u);
}

int g_pumps = 0;
void pump_posts_on_third_call() {
  // The hook takes no argument, so the count lives in a global that the test resets. Call 1 comes
  // from the empty peek, calls 2 and 3 from GetMessageA, and the third ends its wait.
  if (++g_pumps == 3) u_PostMessageA(0, 0x500, 0, 0);
}

TEST_F(Queue, PumpHookRunsWhileTheQueueIsEmpty) {
  g_pumps = 0;
  hle_set_pump_hook(&pump_posts_on_third_call);
  EXPECT_EQ(peek(), 0u);  // one pump per empty peek
  EXPECT_EQ(g_pumps, 1);
  const u32 m = new_msg();
  EXPECT_EQ(u_GetMessageA(m, 0, 0, 0), 1u);  // pumps (and sleeps) until the post arrives
  EXPECT_EQ(read_msg(m).message, 0x500u);
  EXPECT_EQ(g_pumps, 3);
  u_PostMessageA(0, 0x501, 0, 0);
  EXPECT_EQ(u_WaitMessage(), 1u);
  EXPECT_EQ(g_pumps, 3);  // something queued: no pump
  hle_set_pump_hook(nullptr);
  EXPECT_EQ(peek(), 0x501u);
}

// Posting never fails: each post into a full queue drops the oldest entry and the count stays
// 1,024; the loss is reported once per flood.
TEST_F(Queue, FullQueueDropsTheOldestEntry) {
  // Fills the queue exactly, with wParam 0 to 1023. Nothing is lost yet, so the warning belongs to
  // the posts made after the capture starts.
  for (u32 i = 0; i < kUserQueue; ++i) ASSERT_EQ(u_PostMessageA(0, 0x400, i, 0), 1u);
  testing::internal::CaptureStderr();
  hle_set_last_error(0);
  // Three further posts, through three different entry points, push out wParam 0, 1 and 2. What
  // remains runs from 3 to 1026, and the one captured line covers all three losses.
  EXPECT_EQ(u_PostMessageA(0, 0x400, kUserQueue, 0), 1u);
  EXPECT_EQ(g_qn, kUserQueue);
  EXPECT_EQ(u_PostThreadMessageA(static_cast<u32>(hle_thread_id()), 0x400, kUserQueue + 1, 0), 1u);
  EXPECT_EQ(hle_post_message(0, 0x400, kUserQueue + 2, 0), 1u);
  EXPECT_EQ(hle_get_last_error(), 0u);
  EXPECT_EQ(g_qn, kUserQueue);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[user32] queue full: dropping the oldest messages\n");
  const u32 m = new_msg();
  for (u32 i = 3; i < kUserQueue + 3; ++i) {
    ASSERT_EQ(u_GetMessageA(m, 0, 0, 0), 1u);
    ASSERT_EQ(read_msg(m).wParam, i);
  }
  EXPECT_EQ(peek(), 0u);
}

TEST_F(Queue, EntriesOfADestroyedWindowAreSkipped) {
  test_class();
  const u32 a = make();
  const u32 b = make();
  u_PostMessageA(a, 0x400, 1, 0);
  u_PostMessageA(b, 0x400, 2, 0);
  u_PostMessageA(a, 0x400, 3, 0);
  u_DestroyWindow(a);
  const u32 m = new_msg();
  ASSERT_EQ(u_PeekMessageA(m, 0, 0, 0, 1), 1u);
  EXPECT_EQ(read_msg(m).wParam, 2u);
  EXPECT_EQ(peek(), 0u);
  u32 message = 0;
  // The host-side pop must agree with PeekMessageA that a's second entry is not there to be had.
  EXPECT_EQ(hle_msg_pop(&message, nullptr, nullptr), 0);
}

TEST_F(Queue, MessagesCarryTimeAndCursor) {
  test_class();
  const u32 h = make();
  g_now = 4242;
  hle_input_cursor(12, 34);
  u_PostMessageA(h, 0x400, 0, 0);
  const u32 m = new_msg();
  u_GetMessageA(m, 0, 0, 0);
  const MSG got = read_msg(m);
  EXPECT_EQ(got.hwnd, h);
  EXPECT_EQ(got.time, 4242u);
  EXPECT_EQ(got.pt.x, 12);
  EXPECT_EQ(got.pt.y, 34);
}

TEST_F(Queue, DispatchCallsTheProcedureOrTheTimerCallback) {
  test_class();
  const u32 h = make(WS_VISIBLE);
  const u32 m = new_msg();
  // The record is written by hand, so dispatching is tested without the queue. The recorder
  // answers 77 for 0x400, which shows that the procedure's result is passed back.
  guest_write(m, MSG{h, 0x400, 1, 2, 0, {}});
  g_answer_message = 0x400;
  g_answer_value = 77;
  EXPECT_EQ(u_DispatchMessageA(m), 77u);
  EXPECT_EQ(g_calls.back(), (call{h, 0x400, 1, 2}));

  u_SetTimer(h, 5, 10, kTimerProc);
  g_now += 10;
  // The range is needed because h is visible and still due a paint, which would be returned ahead
  // of the timer.
  ASSERT_EQ(u_PeekMessageA(m, 0, WM_TIMER, WM_TIMER, 1), 1u);
  EXPECT_EQ(read_msg(m).lParam, kTimerProc);
  u_DispatchMessageA(m);
  // The callback address travels in lParam, and dispatching calls it in place of the window
  // procedure. Its fourth argument is the current time, 1010 here, not lParam.
  EXPECT_EQ(g_timer_calls, (std::vector<call>{{h, WM_TIMER, 5, g_now}}));

  // After WM_PAINT a game window stays flagged (its procedure validates), a built-in one not.
  guest_write(m, MSG{h, WM_PAINT, 0, 0, 0, {}});
  // With this answer the recorder returns before it reaches DefWindowProcA, so nothing validates h
  // and the next peek still finds its paint.
  g_answer_message = WM_PAINT;
  g_answer_value = 0;
  u_DispatchMessageA(m);
  EXPECT_EQ(peek(0, WM_PAINT, WM_PAINT, 0), WM_PAINT);
  const u32 bar = u_CreateWindowExA(0, gstr("ScrollBar"), 0, WS_VISIBLE, 0, 0, 5, 5, 0, 0, 0, 0);
  // Takes h out of the running, so the next paint can only be the scroll bar's.
  u_ValidateRect(h, 0);
  ASSERT_EQ(u_PeekMessageA(m, 0, 0, 0, 1), 1u);
  EXPECT_EQ(read_msg(m).hwnd, bar);
  u_DispatchMessageA(m);
  EXPECT_EQ(peek(0, WM_PAINT, WM_PAINT, 0), 0u);
  guest_write(m, MSG{0x1FFF0, 0x400, 0, 0, 0, {}});
  EXPECT_EQ(u_DispatchMessageA(m), 0u);
}

TEST_F(Queue, TraceLinesWhenAskedFor) {
  test_class();
  const u32 h = make(0, 0, 0, 0, 1, 1);
  setenv("HLE_MSGTRACE", "", 1);
  hle_user32_reset();  // the switch is read again on first use
  test_class();
  const u32 h2 = make(0, 0, 0, 0, 1, 1);
  // 0x401 gets a nonzero answer and so a second trace line with the result; 0x400 ends in the
  // default procedure and has no result line. WM_MOUSEMOVE is sent as well and must leave no line.
  g_answer_message = 0x401;
  g_answer_value = 0x1234;
  testing::internal::CaptureStderr();
  u_SendMessageA(h2, 0x400, 1, 2);
  u_SendMessageA(h2, 0x401, 0, 0);
  u_SendMessageA(h2, WM_MOUSEMOVE, 0, 0);
  const std::string out = testing::internal::GetCapturedStderr();
  // Unset first, then reset: the reset makes the switch be read again, so later tests in this
  // process run without the trace.
  unsetenv("HLE_MSGTRACE");
  hle_user32_reset();
  EXPECT_EQ(out,
            "[msg] 10010 TestWnd#0 <- 0400 00000001 00000002\n"
            "[msg] 10010 TestWnd#0 <- 0401 00000000 00000000\n"
            "[msg] 10010     -> 00001234\n");
  (void)h;
}

// A window owned by another guest thread: a send from here waits until that thread retrieves.
TEST_F(Queue, CrossThreadSendIsDeliveredByTheOwnersRetrieval) {
  test_class();
  const u32 h = make();
  g_answer_message = 0x400;
  g_answer_value = 0x55;
  // 0 means "not answered yet", which works because the answer, 0x55, is nonzero. With an answer
  // of 0 the loop below would not end.
  std::atomic<u32> result{0};
  std::thread sender([&] { result = hle_send(h, 0x400, 3, 4); });
  const u32 m = new_msg();
  while (result.load() == 0) {
    u_PeekMessageA(m, 0, 0, 0, 1);  // delivers pending sends
    hle_block_begin();
    hle_block_end();
  }
  sender.join();
  EXPECT_EQ(result.load(), 0x55u);
  EXPECT_EQ(g_calls.back(), (call{h, 0x400, 3, 4}));
}

// Each waiting sender keeps delivering the sends addressed to it, so neither waits for ever.
TEST_F(Queue, TwoThreadsSendingToEachOtherBothFinish) {
  test_class();
  const u32 a = make();
  const u32 name = gstr("TestWnd");
  g_answer_message = 0x400;
  g_answer_value = 0x55;
  std::atomic<u32> b{0}, b_result{0};
  std::atomic<bool> go{false}, b_done{false};
  std::thread other([&] {
    // Created on this thread, so this thread owns b. Storing the handle also tells the main thread
    // that the window exists.
    b = hle_create_window(0, name, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);
    while (!go.load()) std::this_thread::yield();
    b_result = hle_send(a, 0x400, 1, 0);
    b_done = true;
  });
  while (b.load() == 0) {
    hle_block_begin();
    hle_block_end();
  }
  go = true;
  // The other thread has no retrieval loop, so this send has to be answered from inside its own
  // wait in hle_send.
  EXPECT_EQ(u_SendMessageA(b, 0x400, 2, 0), 0x55u);
  const u32 m = new_msg();
  // The main thread's send may finish first; it must go on retrieving, or the send to a could be
  // left unanswered.
  while (!b_done.load()) {
    u_PeekMessageA(m, 0, 0, 0, 1);
    hle_block_begin();
    hle_block_end();
  }
  hle_block_begin();
  other.join();
  hle_block_end();
  EXPECT_EQ(b_result.load(), 0x55u);
  EXPECT_EQ(got({0x400}).size(), 2u);
}

constexpr u32 kMakeWindowThread = 0x00431100;
u32 g_thread_window = 0;
u32 t_make_window_thread(u32 param) {
  // The parameter is the guest address of the class name. The handle leaves through a global, and
  // the thread returns without destroying its window.
  g_thread_window = u_CreateWindowExA(0, param, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  return 0;
}
RECOMP_STDCALL(kMakeWindowThread, t_make_window_thread);

TEST_F(Queue, SendToAWindowOfAnEndedThreadFails) {
  test_class();
  g_thread_window = 0;
  const u32 thread = k_CreateThread(0, 0, kMakeWindowThread, gstr("TestWnd"), 0, 0);
  ASSERT_NE(thread, 0u);
  // The send must come after the thread's end; while the owner still ran, it would wait for a
  // retrieval instead of failing.
  EXPECT_EQ(k_WaitForSingleObject(thread, kInfinite), kWaitObject0);
  ASSERT_NE(g_thread_window, 0u);
  testing::internal::CaptureStderr();
  EXPECT_EQ(u_SendMessageA(g_thread_window, 0x400, 0, 0), 0u);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("has ended"), std::string::npos);
  // The failed send must give its slot back, which state 0 shows.
  EXPECT_EQ(g_sent[0].state, 0);
}

TEST_F(Queue, MsgWaitReturnsForMessagesHandlesOrTimeout) {
  // A manual-reset event that starts unsignalled, so it stays set once SetEvent is called.
  const u32 ev = k_CreateEventA(0, 1, 0, 0);
  const u32 handles = hle_alloc_guest(4);
  wr32(handles, ev);
  EXPECT_EQ(u_MsgWaitForMultipleObjects(1, handles, 0, 0, 0xFF), kWaitTimeout);
  u_PostMessageA(0, 0x400, 0, 0);
  // A message is reported as the index just past the handles: 1 with one handle, 0 with none. The
  // wait does not remove the message, so the same post serves the remaining calls.
  EXPECT_EQ(u_MsgWaitForMultipleObjects(1, handles, 0, 0, 0xFF), 1u);
  EXPECT_EQ(u_MsgWaitForMultipleObjects(0, 0, 0, kInfinite, 0xFF), 0u);
  k_SetEvent(ev);
  // Both the event and the queued message are ready now; the handle wins and its index, 0, is
  // returned.
  EXPECT_EQ(u_MsgWaitForMultipleObjects(1, handles, 0, kInfinite, 0xFF), 0u);
}

}  // namespace
}  // namespace user32_test
