// Window records and classes: creation and destruction order, the CBT hook, classes, longs,
// z-order, showing and activation, text and the tree queries.
#include "fixture.h"
#include "runtime/kernel32_thread.h"

namespace user32_test {
namespace {

using Windows = User32Test;

TEST_F(Windows, CreateAndDestroySendTheirMessagesInOrder) {
  test_class();
  // Handles are 0x10000 + slot * 16, and slot 0 is not used: the first window is 0x10010, the
  // second 0x10020. Many checks in these tests rely on that numbering.
  const u32 top = make(WS_VISIBLE);
  EXPECT_EQ(top, 0x10010u);
  const u32 kid = child(top, 10, 10, 20, 20, WS_VISIBLE, 7);
  EXPECT_EQ(kid, 0x10020u);
  const std::vector<call> created = got();
  // The size check guards the fixed indexes below, which would otherwise read past the end of a
  // shorter list.
  ASSERT_GE(created.size(), 6u);
  EXPECT_EQ(created[0].message, WM_NCCREATE);
  EXPECT_EQ(created[1].message, WM_CREATE);
  EXPECT_EQ(created[2], (call{top, WM_SHOWWINDOW, 1, 0}));
  // The WM_CREATE parameter is the CREATESTRUCTA with the defaulted values.
  EXPECT_EQ(created[1].lParam, created[0].lParam);
  EXPECT_EQ(created[3].hwnd, kid);
  EXPECT_EQ(created[3].message, WM_NCCREATE);
  EXPECT_EQ(created[4].message, WM_CREATE);
  // The low word is 1, the number of WM_CREATE, and the high word is the child's id: 7 gives
  // 0x70001. The parent is told after the child's own WM_CREATE.
  EXPECT_EQ(created[5], (call{top, WM_PARENTNOTIFY, 7u << 16 | 1, kid}));
  EXPECT_EQ(g_active, top);  // the first visible top-level window

  g_calls.clear();
  EXPECT_EQ(u_DestroyWindow(top), 1u);
  // The child is torn down completely, WM_NCDESTROY included, before the parent receives its
  // WM_DESTROY.
  EXPECT_EQ(got({WM_DESTROY, WM_NCDESTROY}), (std::vector<call>{{kid, WM_DESTROY, 0, 0},
                                                                {kid, WM_NCDESTROY, 0, 0},
                                                                {top, WM_DESTROY, 0, 0},
                                                                {top, WM_NCDESTROY, 0, 0}}));
  EXPECT_EQ(u_IsWindow(top), 0u);
  EXPECT_EQ(u_IsWindow(kid), 0u);
  EXPECT_EQ(g_active, 0u);
  EXPECT_EQ(u_DestroyWindow(top), 0u);
}

TEST_F(Windows, CbtHookSeesTheCreationAndCanCancelIt) {
  test_class();
  // 5 is WH_CBT. The hook answers g_cbt_answer, which starts at 0 and so lets the creation go on.
  const u32 hook = u_SetWindowsHookExA(5, kCbtHook, 0, 0);
  EXPECT_EQ(hook, 0x484B0006u);
  const u32 title = gstr("hello");
  u32 name = gstr("TestWnd");
  const u32 h = u_CreateWindowExA(0, name, title, 0, 1, 2, 3, 4, 0, 0, 0, 0x99);
  ASSERT_EQ(g_hook_calls.size(), 1u);
  // The hook routine stores its arguments in the fields of a call record in order: the code sits
  // in hwnd, its wParam (the new window's handle) in message, and its lParam in wParam.
  EXPECT_EQ(g_hook_calls[0].hwnd, 3u);  // HCBT_CREATEWND
  EXPECT_EQ(g_hook_calls[0].message, h);
  EXPECT_TRUE(g_calls.empty() || g_calls[0].message == WM_NCCREATE);

  // A nonzero answer cancels the creation before WM_NCCREATE, so the window procedure must not
  // have been called at all.
  g_cbt_answer = 1;
  g_calls.clear();
  name = gstr("TestWnd");
  EXPECT_EQ(u_CreateWindowExA(0, name, 0, 0, 0, 0, 5, 5, 0, 0, 0, 0), 0u);
  EXPECT_TRUE(g_calls.empty());
  u_UnhookWindowsHookEx(hook);
  g_cbt_answer = 0;
  EXPECT_EQ(make(), 0x10020u);  // the cancelled slot is free again
}

TEST_F(Windows, CreateStructHoldsTheDefaultedValues) {
  test_class();
  u_SetWindowsHookExA(5, kCbtHook, 0, 0);
  const u32 title = gstr("T");
  const u32 name = gstr("TestWnd");
  // The width is CW_USEDEFAULT, which makes the height given, 9, count for nothing: both are taken
  // from the screen, 640 by 480. The position 3, 4 is an ordinary value and stays.
  u_CreateWindowExA(0x8, name, title, WS_CHILD, 3, 4, 0x80000000, 9, 0, 42, 0, 0x77);
  // The recorder copies the structure while it handles WM_NCCREATE, so the checks read that copy
  // and not guest memory after the call.
  const CREATESTRUCTA& cs = g_last_create;
  EXPECT_EQ(cs.lpCreateParams, 0x77u);
  EXPECT_EQ(cs.hMenu, 42u);
  EXPECT_EQ(cs.cx, 640);  // CW_USEDEFAULT size: the screen
  EXPECT_EQ(cs.cy, 480);
  EXPECT_EQ(cs.x, 3);
  EXPECT_EQ(cs.lpszName, title);
  EXPECT_EQ(cs.lpszClass, name);
  EXPECT_EQ(cs.dwExStyle, 8u);
  EXPECT_EQ(g_cbt_lpcs, g_calls[0].lParam);  // the hook's CBT_CREATEWND points at the same record
}

TEST_F(Windows, CreateFailuresLeaveNoWindow) {
  test_class();
  // The recorder answers -1 to WM_CREATE, which makes the creation fail. The half-made window goes
  // away without a WM_DESTROY.
  g_answer_message = WM_CREATE;
  g_answer_value = 0xFFFFFFFF;
  EXPECT_EQ(make(), 0u);
  EXPECT_TRUE(got({WM_DESTROY}).empty());
  // Back to a number that none of the messages here use, so the recorder passes everything on to
  // the default procedure again.
  g_answer_message = 0xFFFFFFFF;

  testing::internal::CaptureStderr();
  // Cleared first, so that 1407 (ERROR_CANNOT_FIND_WND_CLASS) must come from the failing creation.
  hle_set_last_error(0);
  EXPECT_EQ(u_CreateWindowExA(0, gstr("NoSuchClass"), 0, 0, 0, 0, 1, 1, 0, 0, 0, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 1407u);
  // A class value below 0x10000 is an atom, not the address of a string, so there is no name to
  // print and the message says "(atom)".
  EXPECT_EQ(u_CreateWindowExA(0, 0xC0FF, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "[user32] CreateWindowEx: no class NoSuchClass\n[user32] CreateWindowEx: no class (atom)\n");
}

TEST_F(Windows, DefaultSizeFollowsTheScreen) {
  test_class();
  // A default x replaces y as well, so the 5 is dropped, just as the default width overrides the
  // height of 0. The window ends up covering the whole screen.
  const u32 h = make(0, 0, static_cast<i32>(0x80000000), 5, static_cast<i32>(0x80000000), 0);
  RECT r;
  const u32 at = hle_alloc_guest(sizeof r);
  ASSERT_EQ(u_GetWindowRect(h, at), 1u);
  r = guest_read<RECT>(at);
  EXPECT_EQ((std::vector<i32>{r.left, r.top, r.right, r.bottom}), (std::vector<i32>{0, 0, 640, 480}));
  const u32 small = make(0, 0, 10, 10, 50, 50);

  g_calls.clear();
  // A window that covers the old screen exactly follows the new size and is told so; WM_SIZE packs
  // height and width as 600 << 16 | 800. The small window keeps its right edge at 10 + 50 = 60.
  hle_set_screen_size(800, 600);
  EXPECT_EQ(u_GetSystemMetrics(0), 800u);
  EXPECT_EQ(u_GetSystemMetrics(1), 600u);
  u_GetWindowRect(h, at);
  r = guest_read<RECT>(at);
  EXPECT_EQ((std::vector<i32>{r.left, r.top, r.right, r.bottom}), (std::vector<i32>{0, 0, 800, 600}));
  EXPECT_EQ(got({WM_SIZE, WM_MOVE}),
            (std::vector<call>{{h, WM_SIZE, 0, 600u << 16 | 800}, {h, WM_MOVE, 0, 0}}));
  u_GetWindowRect(small, at);
  EXPECT_EQ(guest_read<RECT>(at).right, 60);  // did not cover the old screen
}

TEST_F(Windows, ClassesAreFoundByNameOrAtom) {
  const u32 atom = test_class();
  EXPECT_EQ(atom, test_class());  // same name, same entry
  EXPECT_EQ(atom, 0xC000u + 12);  // after the built-in classes ("mdiclient" and "MDICLIENT" are one)
  const u32 info = hle_alloc_guest(sizeof(WNDCLASSA));
  // The lookup ignores case, and the name field handed back is the caller's own pointer, not the
  // spelling used at registration.
  const u32 upper = gstr("TESTWND");
  ASSERT_EQ(u_GetClassInfoA(0, upper, info), 1u);
  EXPECT_EQ(guest_read<WNDCLASSA>(info).lpfnWndProc, kRecordProc);
  EXPECT_EQ(guest_read<WNDCLASSA>(info).lpszClassName, upper);
  EXPECT_EQ(u_GetClassInfoA(0, gstr("Nope"), info), 0u);
  ASSERT_EQ(u_GetClassInfoA(0, 0x84, info), 1u);  // the ScrollBar atom
  EXPECT_EQ(guest_read<WNDCLASSA>(info).lpfnWndProc, hle_resolve("hle.DefWindowProc"));

  const u32 h = u_CreateWindowExA(0, atom, 0, 0, 0, 0, 1, 1, 0, 0, 0, 0);
  ASSERT_NE(h, 0u);
  const u32 buf = hle_alloc_guest(16);
  // The size counts the terminator: 5 leaves room for four characters, so "TestWnd" is cut to
  // "Test". A size of 0 leaves no room and gives 0.
  EXPECT_EQ(u_GetClassNameA(h, buf, 5), 4u);
  EXPECT_STREQ(guest_str(buf), "Test");
  EXPECT_EQ(u_GetClassNameA(h, buf, 0), 0u);
  EXPECT_STREQ(hle_window_class(h), "TestWnd");
  EXPECT_STREQ(hle_window_class(0x10000), "");

  // The table holds 64 classes.
  u32 last = 1;
  // The loop stops at the first refusal. 64 attempts are enough, as the built-in classes and
  // TestWnd already hold part of the table.
  for (int i = 0; last != 0 && i < 64; ++i) {
    WNDCLASSA wc{};
    wc.lpszClassName = gstr(std::string("C").append(std::to_string(i)).c_str());
    const u32 at = hle_alloc_guest(sizeof wc);
    guest_write(at, wc);
    last = u_RegisterClassA(at);
  }
  EXPECT_EQ(last, 0u);
  EXPECT_EQ(g_ncls, 64u);
}

TEST_F(Windows, WindowLongs) {
  test_class();
  const u32 h = make(0x00CF0000);
  // The negative indexes are the procedure (-4), style (-16), id (-12) and user data (-21). 0 and
  // 124 fall in the extra bytes, which start as zero; 128 and -99 name nothing and also give 0.
  struct {
    i32 index;
    u32 expected;
  } const cases[] = {{-4, kRecordProc}, {-16, 0x00CF0000}, {-12, 0}, {-21, 0}, {0, 0},
                     {124, 0},          {128, 0},          {-99, 0}};
  for (const auto& c : cases) EXPECT_EQ(u_GetWindowLongA(h, c.index), c.expected) << c.index;
  // Setting returns the value before the call: 0 the first time, then the 5 just stored.
  EXPECT_EQ(u_SetWindowLongA(h, -21, 5), 0u);
  EXPECT_EQ(u_SetWindowLongA(h, -21, 6), 5u);
  // An index into the extra bytes is rounded down to a multiple of 4, so 6 / 4 = 1 stores the
  // value that is read back at 4.
  EXPECT_EQ(u_SetWindowLongA(h, 6, 0xABCD), 0u);  // word 1 of the extra bytes
  EXPECT_EQ(u_GetWindowLongA(h, 4), 0xABCDu);
  EXPECT_EQ(u_SetWindowLongA(h, 128, 1), 0u);
  EXPECT_EQ(u_GetWindowLongA(0x12345, -16), 0u);

  // GWL_HWNDPARENT: the owner of a top-level window; never an ancestor loop.
  const u32 other = make();
  EXPECT_EQ(u_SetWindowLongA(h, -8, other), 0u);
  EXPECT_EQ(u_GetParent(h), other);
  const u32 kid = child(h, 0, 0, 5, 5);
  const u32 grandkid = child(kid, 0, 0, 2, 2);
  // Making the grandchild the parent of kid would close a loop, and a walk up the parents would
  // not end. The call returns 0 and kid stays under h, as the last check shows.
  EXPECT_EQ(u_SetWindowLongA(kid, -8, grandkid), 0u);
  EXPECT_EQ(u_SetWindowLongA(kid, -8, 0x1FFF0), 0u);  // no such window
  EXPECT_EQ(u_GetParent(kid), h);

  // A dead parent handle is no link: not even to the window that takes that slot.
  const u32 next = user_slot_handle(5);  // the next free slot
  EXPECT_EQ(child(next, 0, 0, 1, 1), next);
  EXPECT_EQ(u_GetParent(next), 0u);
}

TEST_F(Windows, DialogLongsAndTheirIndexes) {
  test_class();
  const u32 h = make();
  // h is the first window and so has slot 1. Setting the kind in its record is enough to switch
  // the meaning of indexes 0 to 8.
  g_win[1].kind = TOV_KIND_DIALOG;              // a dialog's own procedure is not needed for its longs
  EXPECT_EQ(u_SetWindowLongA(h, 4, 0xD0), 0u);  // DWL_DLGPROC
  EXPECT_EQ(u_SetWindowLongA(h, 0, 0x11), 0u);  // DWL_MSGRESULT
  EXPECT_EQ(u_SetWindowLongA(h, 8, 0x22), 0u);  // DWL_USER
  EXPECT_EQ(u_GetWindowLongA(h, 4), 0xD0u);
  EXPECT_EQ(u_GetWindowLongA(h, 0), 0x11u);
  EXPECT_EQ(u_GetWindowLongA(h, 8), 0x22u);
  // This differs from an ordinary window, where index 6 would be rounded down to 4 and return the
  // 0xD0 stored there.
  EXPECT_EQ(u_GetWindowLongA(h, 6), 0x22u);  // every other index up to 8 is DWL_USER
  EXPECT_EQ(u_GetWindowLongA(h, 12), 0u);    // beyond: the extra bytes
  EXPECT_EQ(u_GetWindowLongA(h, 128), 0u);
}

// The list and combo procedures are the controls' own; the recorder stands in for them so
// that creation's measuring steps can be seen.
TEST_F(Windows, OwnerDrawListsAskTheirParentForItemHeights) {
  test_class();
  const u32 parent = make();
  u32 probe = hle_alloc_guest(sizeof(WNDCLASSA));
  u_GetClassInfoA(0, 0x83, probe);  // registers the built-in classes
  // The classes must be changed before the controls are created, since measuring happens during
  // creation. The parent is a TestWnd, so the recorder is also what receives and answers
  // WM_MEASUREITEM.
  for (u32 i = 0; i < g_ncls; ++i)
    if (g_cls[i].kind == TOV_KIND_LISTBOX || g_cls[i].kind == TOV_KIND_COMBOBOX) g_cls[i].proc = kRecordProc;

  // Style 0x10 is LBS_OWNERDRAWFIXED, which makes the list ask its parent for the height once, as
  // it is created.
  const u32 list = u_CreateWindowExA(0, gstr("ListBox"), 0, WS_CHILD | 0x10, 0, 0, 80, 60, parent, 5, 0, 0);
  ASSERT_NE(list, 0u);
  ASSERT_EQ(g_measured.size(), 1u);
  // Type 2 is a list box, and 13 is the height proposed before the parent answers. The recorder
  // replies 20 + 1 - 1 = 20, which becomes the item height.
  EXPECT_EQ((std::vector<u32>{g_measured[0].CtlType, g_measured[0].CtlID, g_measured[0].itemID,
                              g_measured[0].itemWidth, g_measured[0].itemHeight}),
            (std::vector<u32>{2, 5, 0, 80, 13}));
  const tov_user_window* l = &g_win[(list - 0x10000) >> 4];
  EXPECT_EQ(l->control.item_height, 20);
  EXPECT_EQ(l->h, 60);

  // The recorder's answer grows with the number of entries here, so clearing starts it at 20
  // again: the combo gets 20 for its first question and 21 for its second.
  g_measured.clear();
  const u32 combo =
      u_CreateWindowExA(0, gstr("ComboBox"), 0, WS_CHILD | 0x10 | 2, 0, 0, 90, 200, parent, 6, 0, 0);
  ASSERT_EQ(g_measured.size(), 2u);
  // Item -1 asks for the field and item 0 for the rows of the list. The different answers show
  // which one ends up where: 20 + 6 = 26 for the field, 21 for the rows.
  EXPECT_EQ((std::vector<u32>{g_measured[0].CtlType, g_measured[0].itemID, g_measured[0].itemHeight}),
            (std::vector<u32>{3, 0xFFFFFFFF, 11}));
  EXPECT_EQ((std::vector<u32>{g_measured[1].CtlType, g_measured[1].itemID, g_measured[1].itemHeight}),
            (std::vector<u32>{3, 0, 17}));
  const tov_user_window* c = &g_win[(combo - 0x10000) >> 4];
  EXPECT_EQ(c->combo_field_h, 26);  // the answer + 6
  EXPECT_EQ(c->control.item_height, 21);
  // The 200 asked for at creation is not the window's height: that is 26 + 4 = 30, and the 200 is
  // kept for the dropped list.
  EXPECT_EQ(c->h, 30);  // a drop-down combo is its field plus 4
  EXPECT_EQ(c->combo_drop_h, 200);

  // Sizing a drop-down combo keeps its height; a larger height becomes the dropped height.
  u_MoveWindow(combo, 0, 0, 90, 300, 1);
  EXPECT_EQ(c->h, 30);
  EXPECT_EQ(c->combo_drop_h, 300);
}

TEST_F(Windows, ZOrderQueries) {
  test_class();
  const u32 p = make(WS_VISIBLE, 0, 0, 0, 100, 100);
  const u32 a = child(p, 0, 0, 50, 50);
  const u32 b = child(p, 0, 0, 50, 50);
  const u32 c = child(p, 0, 0, 50, 50);
  // Creation order: later windows have larger z, so the first child is on top.
  EXPECT_EQ(u_GetWindow(p, 5), a);
  // The second argument of GetWindow is 5 for the first child, 2 for the next window below and 3
  // for the one above. Past the lowest window the answer is 0.
  EXPECT_EQ(u_GetWindow(a, 2), b);
  EXPECT_EQ(u_GetWindow(c, 3), b);
  EXPECT_EQ(u_GetWindow(c, 2), 0u);
  EXPECT_EQ(u_BringWindowToTop(c), 1u);
  EXPECT_EQ(u_GetTopWindow(p), c);
  // Flags 3 leave position and size alone, so the zero coordinates are ignored and only the order
  // changes: c, a, b becomes a, b, c, and the next call makes it a, c, b.
  EXPECT_EQ(u_SetWindowPos(c, 1, 0, 0, 0, 0, 3), 1u);  // HWND_BOTTOM
  EXPECT_EQ(u_GetWindow(b, 2), c);
  EXPECT_EQ(u_SetWindowPos(c, a, 0, 0, 0, 0, 3), 1u);  // just below a
  EXPECT_EQ(u_GetWindow(a, 2), c);
  EXPECT_EQ(u_GetWindow(c, 2), b);
  // All three children cover 0 to 50, so the topmost answers. At 70 only the parent is hit, and x
  // = 100 is already outside, as the right edge is exclusive.
  EXPECT_EQ(u_ChildWindowFromPoint(p, 10, 10), a);
  EXPECT_EQ(u_ChildWindowFromPoint(p, 70, 70), p);
  EXPECT_EQ(u_ChildWindowFromPoint(p, 100, 10), 0u);
  EXPECT_EQ(u_GetTopWindow(0), p);
}

TEST_F(Windows, ShowActivatesUnlessAskedNotTo) {
  test_class();
  const u32 a = make();
  const u32 b = make();
  // ShowWindow returns the earlier visibility, not success: 0 here because a was hidden, 1 below
  // because it was already showing.
  EXPECT_EQ(u_ShowWindow(a, 8), 0u);  // SW_SHOWNA
  EXPECT_EQ(g_active, 0u);
  EXPECT_EQ(u_IsWindowVisible(a), 1u);
  EXPECT_EQ(got({WM_SHOWWINDOW}), (std::vector<call>{{a, WM_SHOWWINDOW, 1, 0}}));

  g_calls.clear();
  // Showing a window that is already visible still activates it. Nothing was active before, so the
  // application activation comes first and the focus last.
  EXPECT_EQ(u_ShowWindow(a, 5), 1u);
  EXPECT_EQ(g_active, a);
  EXPECT_EQ(g_focus, a);
  EXPECT_EQ(got({WM_ACTIVATEAPP, WM_NCACTIVATE, WM_ACTIVATE, WM_SETFOCUS}),
            (std::vector<call>{{a, WM_ACTIVATEAPP, 1, 0},
                               {a, WM_NCACTIVATE, 1, 0},
                               {a, WM_ACTIVATE, 1, 0},
                               {a, WM_SETFOCUS, 0, 0}}));

  g_calls.clear();
  u_ShowWindow(b, 1);
  // The active window changes before the focus does. WM_KILLFOCUS names the window that gains the
  // focus, WM_SETFOCUS the one that loses it.
  EXPECT_EQ(got({WM_ACTIVATE, WM_KILLFOCUS, WM_SETFOCUS}),
            (std::vector<call>{{b, WM_ACTIVATE, 1, a}, {a, WM_KILLFOCUS, b, 0}, {b, WM_SETFOCUS, a, 0}}));
  g_calls.clear();
  EXPECT_EQ(u_ShowWindow(b, 0), 1u);
  EXPECT_EQ(got({WM_SHOWWINDOW}), (std::vector<call>{{b, WM_SHOWWINDOW, 0, 0}}));
  EXPECT_EQ(u_ShowWindow(b, 0), 0u);
}

TEST_F(Windows, EnableAndFocus) {
  test_class();
  const u32 h = make();
  EXPECT_EQ(u_SetFocus(h), 0u);
  // SetFocus returns the window that had the focus, so a refused call gives h and leaves the focus
  // where it is.
  EXPECT_EQ(u_SetFocus(0x10FF0), h);  // invalid: refused
  EXPECT_EQ(g_focus, h);
  g_calls.clear();
  // The result tells whether the window was disabled before the call: 0 here, then 1 twice.
  // Disabling the focused window also clears the focus.
  EXPECT_EQ(u_EnableWindow(h, 0), 0u);
  EXPECT_EQ(g_focus, 0u);
  EXPECT_EQ(u_IsWindowEnabled(h), 0u);
  EXPECT_EQ(u_EnableWindow(h, 0), 1u);  // no change, no message
  EXPECT_EQ(u_EnableWindow(h, 1), 1u);
  // WM_KILLFOCUS is in the filter to show that it is absent: the focus is dropped without that
  // message. The repeated disable adds no WM_ENABLE either.
  EXPECT_EQ(got({WM_ENABLE, WM_KILLFOCUS}), (std::vector<call>{{h, WM_ENABLE, 0, 0}, {h, WM_ENABLE, 1, 0}}));
}

TEST_F(Windows, TextGoesThroughTheWindowProcedure) {
  test_class();
  const u32 h = u_CreateWindowExA(0, gstr("TestWnd"), gstr("Title"), 0, 0, 0, 1, 1, 0, 0, 0, 0);
  const u32 buf = hle_alloc_guest(8);
  EXPECT_EQ(u_GetWindowTextLengthA(h), 5u);
  // The size includes the terminator, so 4 leaves three characters.
  EXPECT_EQ(u_GetWindowTextA(h, buf, 4), 3u);
  EXPECT_STREQ(guest_str(buf), "Tit");
  EXPECT_EQ(u_SetWindowTextA(h, gstr("New")), 1u);
  EXPECT_EQ(u_GetWindowTextA(h, buf, 8), 3u);
  EXPECT_STREQ(guest_str(buf), "New");
  EXPECT_EQ(u_FindWindowA(gstr("testwnd"), gstr("New")), h);
  EXPECT_EQ(u_FindWindowA(0, gstr("Nope")), 0u);
  // Children are searched too, in slot order: the child in the lower slot is found first.
  const u32 kid = u_CreateWindowExA(0, gstr("TestWnd"), gstr("Kid"), WS_CHILD, 0, 0, 1, 1, h, 1, 0, 0);
  const u32 top = u_CreateWindowExA(0, gstr("TestWnd"), gstr("Kid"), 0, 0, 0, 1, 1, 0, 0, 0, 0);
  // The search below depends on this order, so the test stops if the child did not get the lower
  // slot.
  ASSERT_LT(kid, top);
  EXPECT_EQ(u_FindWindowA(gstr("TestWnd"), gstr("Kid")), kid);
  u_DestroyWindow(kid);
  EXPECT_EQ(u_FindWindowA(0, gstr("Kid")), top);
  // A nonzero byte is planted first, so the zero read back shows that the failed call empties the
  // caller's buffer.
  wr8(buf, 'x');
  EXPECT_EQ(u_GetWindowTextA(0x10FF0, buf, 8), 0u);
  EXPECT_EQ(rd8(buf), 0);
  // The recorder must have seen the text requests, so GetWindowTextA asks the procedure instead of
  // reading the record itself.
  EXPECT_GE(got({WM_GETTEXT}).size(), 2u);

  // Text is kept to 511 characters.
  const std::string long_text(600, 'a');
  u_SetWindowTextA(h, gstr(long_text.c_str()));
  EXPECT_EQ(u_GetWindowTextLengthA(h), 511u);
}

TEST_F(Windows, CloseAndSystemCloseDestroy) {
  test_class();
  const u32 a = make();
  const u32 b = make();
  // The recorder hands WM_CLOSE on to DefWindowProcA, and it is that default handling which
  // destroys the window.
  EXPECT_EQ(u_SendMessageA(a, WM_CLOSE, 0, 0), 0u);
  EXPECT_EQ(u_IsWindow(a), 0u);
  // The low four bits of a system command do not count: 0xF061 & 0xFFF0 is 0xF060, SC_CLOSE.
  u_SendMessageA(b, WM_SYSCOMMAND, 0xF061, 0);
  EXPECT_EQ(u_IsWindow(b), 0u);
  EXPECT_EQ(u_DefWindowProcA(b, WM_ERASEBKGND, 0, 0), 0u);  // no window any more
}

TEST_F(Windows, DefaultProcedureAnswers) {
  test_class();
  const u32 h = make();
  // The order matters at one point: WM_GETFONT returns the 0x55 that the WM_SETFONT case before it
  // stored. 0x132 and 0x138 are the two ends of the control colour messages, which share one brush
  // answer; 0x139 lies just past them and gets 0.
  struct {
    u32 message, wParam, expected;
  } const cases[] = {{WM_ERASEBKGND, 0, 1},  {WM_NCHITTEST, 0, 1},   {WM_MOUSEACTIVATE, 0, 1},
                     {0x132, 0, 0x0DB00001}, {0x138, 0, 0x0DB00001}, {0x139, 0, 0},
                     {WM_SETFONT, 0x55, 0},  {WM_GETFONT, 0, 0x55},  {WM_GETTEXT, 0, 0}};
  for (const auto& c : cases) EXPECT_EQ(u_DefWindowProcA(h, c.message, c.wParam, 0), c.expected) << c.message;
}

TEST_F(Windows, EnumerationAndTreeWalks) {
  test_class();
  const u32 p = make();
  const u32 a = child(p, 0, 0, 1, 1);
  const u32 a1 = child(a, 0, 0, 1, 1);
  const u32 b = child(p, 0, 0, 1, 1);
  make();  // unrelated
  // The walk goes depth first: a, then its child a1, then its sibling b. The parent itself and the
  // unrelated window are not reported.
  EXPECT_EQ(u_EnumChildWindows(p, kEnumProc, 0), 1u);
  EXPECT_EQ(g_enum_seen, (std::vector<u32>{a, a1, b}));
  g_enum_seen.clear();
  // The callback returns 0 at a1, which must end the whole walk and not just that branch, so b is
  // not visited.
  g_enum_stop_at = a1;
  u_EnumChildWindows(p, kEnumProc, 0);
  EXPECT_EQ(g_enum_seen, (std::vector<u32>{a, a1}));
  EXPECT_EQ(u_GetParent(a1), a);
  EXPECT_EQ(hle_first_hwnd(), p);
  EXPECT_EQ(hle_dialog_item(p, 1), a);
}

TEST_F(Windows, HandlesAreCheckedExactly) {
  test_class();
  const u32 h = make();
  // In turn: null, a handle off the 16-byte step, slot 0x801 with no window in it, the unused slot
  // 0, a value below the base, and h with an extra high bit. The last would pass if the slot
  // number were simply masked out.
  for (u32 bad : {0u, h + 1, h + 0x8000, 0x10000u, 0xFFF0u, h | 0x100000})
    EXPECT_EQ(u_IsWindow(bad), 0u) << bad;
  EXPECT_EQ(u_IsWindow(h), 1u);
}

}  // namespace
}  // namespace user32_test
