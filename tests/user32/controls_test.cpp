// The built-in controls: each class's answers to its messages, the notifications its parent
// gets, owner drawing, and the list and combo item store at its limits.
#include "fixture.h"
#include "hle/user32/user32_periph.h"
#include "runtime/win32_constants.h"

namespace user32_test {
namespace {

// Each test gets its own visible 300 x 200 parent. Controls are created under it, and the tests
// judge them by the messages the parent recorded in g_calls, the draw requests in g_drawn and the
// answers to sent messages.
class Controls : public User32Test {
 protected:
  void SetUp() override {
    User32Test::SetUp();
    test_class();
    parent_ = make(WS_VISIBLE, 0, 0, 0, 300, 200);
  }
  // A control of a built-in class under the recording parent.
  u32 control(const char* cls, u32 style, u32 id = 5, i32 w = 100, i32 h = 20) {
    const u32 h_ = u_CreateWindowExA(0, gstr(cls), gstr(""), WS_CHILD | WS_VISIBLE | style, 0, 0, w, h,
                                     parent_, id, 0, 0);
    EXPECT_NE(h_, 0u) << cls;
    // Drops what the parent received during creation, so that commands() shows just what the test
    // causes. It also drops the calls of controls made earlier, so create all of them before the
    // input under test.
    g_calls.clear();
    return h_;
  }
  static u32 send(u32 h, u32 m, u32 wp = 0, u32 lp = 0) { return u_SendMessageA(h, m, wp, lp); }
  // The WM_COMMAND notifications the parent got: (code, id, control).
  std::vector<call> commands() const {
    std::vector<call> r;
    // The high word of wParam is the notification code, the low word the control id, and lParam
    // the control's handle. Control 41 sending code 0x400 has wParam 0x04000029 and becomes
    // {0x400, 41, handle, 0}.
    for (const call& c : got({WM_COMMAND})) r.push_back({c.wParam >> 16, c.wParam & 0xFFFF, c.lParam, 0});
    return r;
  }
  // Packs a point with x in the low word and y in the high word. The mask keeps a negative x from
  // spilling into y; lp(5, 5) is 0x00050005.
  static u32 lp(i32 x, i32 y) { return (static_cast<u32>(x) & 0xFFFF) | static_cast<u32>(y) << 16; }
  static std::string text_of(u32 h) { return user_window(h)->text; }

  u32 parent_ = 0;
};

TEST_F(Controls, ButtonClicksChecksAndStates) {
  const u32 box = control("Button", 3, 11);  // auto check box
  // The press alone takes the capture and the focus and shows the button pushed. The check changes
  // and the parent hears of it when the button is released inside.
  send(box, WM_LBUTTONDOWN, 0, lp(5, 5));
  EXPECT_EQ(g_capture, box);
  EXPECT_EQ(g_focus, box);
  EXPECT_EQ(send(box, 0xF2), 0x4u | 0x8u);  // pushed and focused
  send(box, WM_LBUTTONUP, 0, lp(5, 5));
  EXPECT_EQ(g_capture, 0u);
  EXPECT_EQ(send(box, 0xF0), 1u);
  EXPECT_EQ(commands(), (std::vector<call>{{0, 11, box, 0}}));
  // Released outside: no click, no notification, the pushed state is gone.
  g_calls.clear();
  send(box, WM_LBUTTONDOWN, 0, lp(5, 5));
  // The box is 100 pixels wide, so x = 100 is the first column outside it.
  send(box, WM_LBUTTONUP, 0, lp(100, 5));
  EXPECT_EQ(send(box, 0xF0), 1u);
  EXPECT_EQ(send(box, 0xF2) & 0x4, 0u);
  EXPECT_TRUE(commands().empty());

  const u32 three = control("Button", 6, 12);
  std::vector<u32> states;
  // Four clicks on a three-state button go through 1, 2 and 0 and show the wrap back to 1. The
  // Space below then moves it from 1 to 2.
  for (int i = 0; i < 4; ++i) {
    send(three, 0xF5);
    states.push_back(send(three, 0xF0));
  }
  EXPECT_EQ(states, (std::vector<u32>{1, 2, 0, 1}));
  send(three, 0x101, 0x20);  // Space released: a click
  EXPECT_EQ(send(three, 0xF0), 2u);

  // Dialog codes by button type; BM_SETSTYLE changes only the low word.
  struct code_case {
    u32 type, code;
  };
  for (const code_case c :
       {code_case{0, 0x2000}, {1, 0x10}, {3, 0}, {4, 0x40}, {9, 0x40}, {11, 0x2000}, {7, 0}}) {
    // The same button is restyled for each type, which lets the check after the loop see whether
    // the high style word survived all seven changes.
    send(box, 0xF4, c.type);
    EXPECT_EQ(send(box, 0x87), c.code) << c.type;
  }
  EXPECT_EQ(user_window(box)->style & 0xFFFF0000u, WS_CHILD | WS_VISIBLE);
  // A group box takes no press.
  send(box, 0xF4, 7);
  send(box, WM_LBUTTONDOWN, 0, lp(1, 1));
  EXPECT_EQ(send(box, 0xF2) & 0x4, 0u);
}

TEST_F(Controls, AutoRadioButtonsUncheckTheirSiblingsWhateverTheirGroups) {
  // Both radio buttons carry the group flag, so a search that stopped at group borders would leave
  // the other one checked. Here a click on either clears its siblings regardless.
  const u32 a = control("Button", 9 | 0x20000, 1);  // WS_GROUP
  const u32 b = control("Button", 9 | 0x20000, 2);
  const u32 plain = control("Button", 4, 3);
  const u32 check = control("Button", 3, 4);
  // Both start checked. The click on a must clear the plain radio button (type 4) as well, but
  // leave the check box (type 3) alone.
  send(plain, 0xF1, 1);
  send(check, 0xF1, 1);
  send(a, 0xF5);
  EXPECT_EQ((std::vector<u32>{send(a, 0xF0), send(b, 0xF0), send(plain, 0xF0), send(check, 0xF0)}),
            (std::vector<u32>{1, 0, 0, 1}));
  send(b, 0xF5);
  EXPECT_EQ((std::vector<u32>{send(a, 0xF0), send(b, 0xF0)}), (std::vector<u32>{0, 1}));
}

TEST_F(Controls, OwnerDrawnButtonsAndStaticsAskTheParentToDraw) {
  const u32 button = control("Button", 11, 21, 40, 16);
  send(button, 0xF3, 1);
  // Written straight into the window record, so that no other message runs before the paint. The
  // pending update set next must be gone once the paint is handled.
  user_window(button)->style |= WS_DISABLED;
  user_window(button)->update_pending = 1;
  send(button, WM_PAINT);
  EXPECT_EQ(user_window(button)->update_pending, 0u);
  ASSERT_EQ(g_drawn.size(), 1u);
  const DRAWITEMSTRUCT d = g_drawn[0];
  // itemState combines the two changes made above: 0x4 for the disabled style and 0x1 for the
  // pushed state. The item rectangle checked next is the whole 40 x 16 control.
  EXPECT_EQ((std::vector<u32>{d.CtlType, d.CtlID, d.itemID, d.itemAction, d.itemState, d.hwndItem, d.hDC}),
            (std::vector<u32>{4, 21, 0, 1, 0x4 | 0x1, button, 0x0DC00001}));
  EXPECT_EQ((std::vector<i32>{d.rcItem.left, d.rcItem.top, d.rcItem.right, d.rcItem.bottom}),
            (std::vector<i32>{0, 0, 40, 16}));
  EXPECT_EQ(got({WM_DRAWITEM})[0].wParam, 21u);

  g_drawn.clear();
  const u32 stat = control("Static", 0xD, 22, 30, 10);
  send(stat, WM_PAINT);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(g_drawn[0].CtlType, 5u);
  g_drawn.clear();
  // A static with style 0 is the counter-check: it paints without asking the parent.
  const u32 text = control("Static", 0, 23);
  send(text, WM_PAINT);
  EXPECT_TRUE(g_drawn.empty());
}

TEST_F(Controls, StaticImagesHitTestAndNotify) {
  const u32 quiet = control("Static", 0, 31);
  // Style bit 0x100 is what makes a static take the mouse: with it the hit test answers 1 and a
  // press is reported to the parent, without it the hit test answers -1 and the press stays
  // silent.
  const u32 loud = control("Static", 0x100, 32);
  EXPECT_EQ(send(quiet, 0x84), 0xFFFFFFFFu);
  EXPECT_EQ(send(loud, 0x84), 1u);
  // Setting an image answers the previous one: 0 at first, then 0x1234. Reading it back gives the
  // 0x5678 set last.
  EXPECT_EQ(send(quiet, 0x172, 0, 0x1234), 0u);
  EXPECT_EQ(send(quiet, 0x172, 0, 0x5678), 0x1234u);
  EXPECT_EQ(send(quiet, 0x173), 0x5678u);
  send(quiet, WM_LBUTTONDOWN);
  send(loud, WM_LBUTTONDOWN);
  EXPECT_EQ(commands(), (std::vector<call>{{0, 32, loud, 0}}));
  // Text goes through the default procedure.
  EXPECT_EQ(send(quiet, WM_SETTEXT, 0, gstr("Movie")), 1u);
  EXPECT_EQ(text_of(quiet), "Movie");
}

TEST_F(Controls, EditTypingSelectionAndLimits) {
  const u32 e = control("Edit", 0, 41);
  EXPECT_EQ(send(e, WM_SETTEXT, 0, gstr("hello")), 1u);
  // Setting the text sends 0x300 alone, while typing below sends 0x400 and then 0x300.
  EXPECT_EQ(commands(), (std::vector<call>{{0x300, 41, e, 0}}));
  // The selection is packed with its end in the high word and its start in the low word. New text
  // leaves the caret behind the last character, here 5.
  EXPECT_EQ(send(e, 0xB0), 5u << 16 | 5u);
  send(e, 0xB1, 1, 3);
  const u32 s = hle_alloc_guest(4), t = hle_alloc_guest(4);
  // When guest addresses are passed, the start and the end are stored there in addition to the
  // packed answer.
  EXPECT_EQ(send(e, 0xB0, s, t), 3u << 16 | 1u);
  EXPECT_EQ(rd32(s), 1u);
  EXPECT_EQ(rd32(t), 3u);
  g_calls.clear();
  send(e, WM_CHAR, 'X');  // replaces "el"
  EXPECT_EQ(text_of(e), "hXlo");
  EXPECT_EQ(commands(), (std::vector<call>{{0x400, 41, e, 0}, {0x300, 41, e, 0}}));
  send(e, WM_CHAR, 8);  // backspace
  EXPECT_EQ(text_of(e), "hlo");
  send(e, WM_CHAR, 7);  // other control characters are ignored
  EXPECT_EQ(text_of(e), "hlo");
  send(e, WM_KEYDOWN, 0x24);  // Home
  // Home put the caret at 0, so Delete takes the h and leaves "lo".
  send(e, WM_KEYDOWN, 0x2E);  // Delete
  EXPECT_EQ(text_of(e), "lo");
  send(e, WM_KEYDOWN, 0x23);  // End
  send(e, WM_KEYDOWN, 0x27);  // Right stays at the end
  send(e, WM_KEYDOWN, 0x25);  // Left
  EXPECT_EQ(send(e, 0xB0), 1u << 16 | 1u);
  // A start of 0xFFFFFFFF gives an empty selection at the end of the text: the caret was at 1
  // after Left and is now at 2.
  send(e, 0xB1, 0xFFFFFFFF, 0);
  EXPECT_EQ(send(e, 0xB0), 2u << 16 | 2u);
  send(e, 0xB1, 9, 0xFFFFFFFF);  // limited to the length
  EXPECT_EQ(send(e, 0xB0), 2u << 16 | 2u);
  send(e, 0xB1, 2, 0);  // ordered
  EXPECT_EQ(send(e, 0xB0), 2u << 16 | 0u);
  // The selection 0 to 2 covers all of "lo", so the inserted text replaces it and the caret ends
  // up behind "AB".
  send(e, 0xC2, 0, gstr("AB"));
  EXPECT_EQ(text_of(e), "AB");
  EXPECT_EQ(send(e, 0xB0), 2u << 16 | 2u);

  // The limit, the 511-character buffer and read-only.
  EXPECT_EQ(send(e, 0xD5), 0x7FFFFFFEu);
  // With "AB" in the field one more character fits: C is taken and D refused. A limit of 0 then
  // brings back the default.
  send(e, 0xC5, 3);
  send(e, WM_CHAR, 'C');
  send(e, WM_CHAR, 'D');
  EXPECT_EQ(text_of(e), "ABC");
  send(e, 0xC5, 0);
  EXPECT_EQ(send(e, 0xD5), 0x7FFFFFFEu);
  const std::string full(511, 'z');
  send(e, WM_SETTEXT, 0, gstr(full.c_str()));
  send(e, WM_CHAR, 'q');
  EXPECT_EQ(text_of(e), full);
  // Removing two characters makes room in the full buffer: 511 - 2 + 1 = 510 characters remain,
  // the q followed by 509 z.
  send(e, 0xB1, 0, 2);
  send(e, WM_CHAR, 'q');  // the selection goes, the character comes in
  EXPECT_EQ(text_of(e), std::string("q").append(full, 2));
  EXPECT_EQ(send(e, 0xCF, 1), 1u);
  send(e, WM_CHAR, 'r');
  EXPECT_EQ(text_of(e)[0], 'q');
  EXPECT_EQ(send(e, 0x87), 0x83u);
  // Style bit 0x4 adds 0x4 to the dialog code of a plain edit, 0x83.
  EXPECT_EQ(send(control("Edit", 0x4), 0x87), 0x87u);
}

TEST_F(Controls, ListBoxStoreSortsFindsAndKeepsTheSelection) {
  // Bit 0x2 of the style sorts the items and bit 0x1 has the list notify its parent. The plain
  // list below has neither and keeps the order of insertion.
  const u32 sorted = control("ListBox", 0x2 | 0x1, 51, 100, 40);
  for (const char* s : {"beta", "Alpha", "gamma"}) send(sorted, 0x180, 0, gstr(s));
  const u32 buf = hle_alloc_guest(64);
  std::vector<std::string> order;
  for (u32 i = 0; i < send(sorted, 0x18B); ++i) {
    const u32 n = send(sorted, 0x189, i, buf);
    order.push_back(guest_str(buf));
    EXPECT_EQ(n, order.back().size());
  }
  EXPECT_EQ(order, (std::vector<std::string>{"Alpha", "beta", "gamma"}));
  const u32 plain = control("ListBox", 0, 52);
  for (const char* s : {"beta", "Alpha", "gamma"}) send(plain, 0x180, 0, gstr(s));
  EXPECT_EQ(send(plain, 0x189, 0, buf), 4u);
  EXPECT_STREQ(guest_str(buf), "beta");

  // Selection moves with inserts and deletes.
  send(plain, 0x186, 0);
  EXPECT_EQ(send(plain, 0x181, 0, gstr("first")), 0u);
  EXPECT_EQ(send(plain, 0x188), 1u);
  for (const char* s : {"d", "e", "f"}) send(plain, 0x180, 0, gstr(s));
  // Of seven items number 5, "e", is selected. Deleting item 3 leaves six and moves the selection
  // to 4, still "e". Deleting that item leaves no selection.
  send(plain, 0x186, 5);
  EXPECT_EQ(send(plain, 0x182, 3), 6u);
  EXPECT_EQ(send(plain, 0x188), 4u);
  send(plain, 0x182, 4);
  EXPECT_EQ(send(plain, 0x188), 0xFFFFFFFFu);
  EXPECT_EQ(send(plain, 0x182, 9), 0xFFFFFFFFu);
  EXPECT_EQ(send(plain, 0x186, 9), 0xFFFFFFFFu);
  // An index past the end appends: five items remained, so the new one gets index 5.
  EXPECT_EQ(send(plain, 0x181, 99, gstr("end")), 5u);

  // Searches start after wParam and wrap; prefix and exact, case-insensitive.
  EXPECT_EQ(send(sorted, 0x18F, 0xFFFFFFFF, gstr("GA")), 2u);
  EXPECT_EQ(send(sorted, 0x18F, 2, gstr("al")), 0u);  // from the last index round to 0
  EXPECT_EQ(send(sorted, 0x1A2, 0xFFFFFFFF, gstr("bet")), 0xFFFFFFFFu);
  EXPECT_EQ(send(sorted, 0x1A2, 0xFFFFFFFF, gstr("BETA")), 1u);
  EXPECT_EQ(send(sorted, 0x18F, 0xFFFFFFFF, 0), 0xFFFFFFFFu);
  EXPECT_EQ(send(sorted, 0x18C, 0xFFFFFFFF, gstr("g")), 2u);
  EXPECT_EQ(send(sorted, 0x188), 2u);

  // Item data, rectangles, hit tests and the selection queries.
  send(sorted, 0x19A, 1, 0xABCD);
  EXPECT_EQ(send(sorted, 0x199, 1), 0xABCDu);
  EXPECT_EQ(send(sorted, 0x199, 7), 0xFFFFFFFFu);
  const u32 r = hle_alloc_guest(16);
  // Item 1 becomes the top row. Rows are 13 pixels high, so item 2 is the second row and covers 13
  // to 26.
  send(sorted, 0x197, 1);
  EXPECT_EQ(send(sorted, 0x198, 2, r), 1u);
  EXPECT_EQ((std::vector<i32>{guest_read<RECT>(r).top, guest_read<RECT>(r).bottom}),
            (std::vector<i32>{13, 26}));
  // y = 14 falls in the second row, 14 / 13 = 1, and the top index 1 makes that item 2. y = 40 is
  // below the 40 pixel list: the answer is the last item with 1 in the high word. An empty list
  // gives item 0 with the same mark.
  EXPECT_EQ(send(sorted, 0x1A9, 0, lp(0, 14)), 2u);
  EXPECT_EQ(send(sorted, 0x1A9, 0, lp(0, 40)), 0x10002u);
  EXPECT_EQ(send(control("ListBox", 0), 0x1A9, 0, lp(0, 40)), 0x10000u);
  EXPECT_EQ(send(sorted, 0x187, 2), 1u);
  EXPECT_EQ(send(sorted, 0x190), 1u);
  // The 1 in wParam is the room in the buffer, counted in indices.
  EXPECT_EQ(send(sorted, 0x191, 1, buf), 1u);
  EXPECT_EQ(rd32(buf), 2u);
  send(sorted, 0x185, 0, 0);
  EXPECT_EQ(send(sorted, 0x190), 0u);

  // Keys and clicks with LBS_NOTIFY.
  g_calls.clear();
  // With nothing selected, Down goes to item 0 and then to item 1, and each change notifies once.
  send(sorted, WM_KEYDOWN, 0x28);
  send(sorted, WM_KEYDOWN, 0x28);
  EXPECT_EQ(send(sorted, 0x188), 1u);
  send(sorted, WM_LBUTTONDBLCLK, 0, lp(3, 3));  // top index 1: the same item, no change
  EXPECT_EQ(commands(), (std::vector<call>{{1, 51, sorted, 0}, {1, 51, sorted, 0}, {2, 51, sorted, 0}}));
  EXPECT_EQ(send(sorted, 0x184), 0u);
  EXPECT_EQ(send(sorted, 0x18B), 0u);
  EXPECT_EQ(send(sorted, 0x188), 0xFFFFFFFFu);
}

TEST_F(Controls, TheSeventeenthItemGrowsTheStore) {
  const u32 list = control("ListBox", 0);
  // Forty items leave a capacity of 64. Reading all of them back shows that texts stored before
  // the growth survived it.
  for (int i = 0; i < 40; ++i) send(list, 0x180, 0, gstr(("item" + std::to_string(i)).c_str()));
  EXPECT_EQ(user_window(list)->item_capacity, 64u);
  const u32 buf = hle_alloc_guest(16);
  for (int i = 0; i < 40; ++i) {
    send(list, 0x189, static_cast<u32>(i), buf);
    EXPECT_EQ(std::string(guest_str(buf)), "item" + std::to_string(i));
  }
}

TEST_F(Controls, OwnerDrawnDataOnlyListsKeepTheirDataAndDrawVisibleRows) {
  const u32 list = control("ListBox", 0x10, 61, 80, 30);  // owner-drawn, no strings
  send(list, 0x1A0, 0, 10);
  for (u32 d : {0x111u, 0x222u, 0x333u, 0x444u, 0x555u}) send(list, 0x180, 0, d);
  const u32 buf = hle_alloc_guest(8);
  // Without strings, the text request copies the item's 4 bytes of data and answers their size, so
  // the buffer is read as a word.
  EXPECT_EQ(send(list, 0x189, 2, buf), 4u);
  EXPECT_EQ(rd32(buf), 0x333u);
  EXPECT_EQ(send(list, 0x199, 4), 0x555u);
  send(list, 0x186, 1);
  g_drawn.clear();
  send(list, WM_PAINT);
  ASSERT_EQ(g_drawn.size(), 4u);  // 30 / 10 rows plus one
  EXPECT_EQ(
      (std::vector<u32>{g_drawn[1].CtlType, g_drawn[1].itemID, g_drawn[1].itemState, g_drawn[1].itemData}),
      (std::vector<u32>{2, 1, 1, 0x222}));
  // The fourth row starts at the list's bottom edge; the fifth item is not drawn.
  EXPECT_EQ(g_drawn[3].rcItem.top, 30);

  const u32 combo = control("ComboBox", 0x10 | 0x3, 62, 90, 24);  // drop-down list, owner-drawn
  send(combo, 0x143, 0, 0x77);
  // A combo box draws its selected item alone, so one request is expected where the list made
  // four.
  send(combo, 0x14E, 0);
  g_drawn.clear();
  send(combo, WM_PAINT);
  ASSERT_EQ(g_drawn.size(), 1u);
  EXPECT_EQ(
      (std::vector<u32>{g_drawn[0].CtlType, g_drawn[0].itemID, g_drawn[0].itemState, g_drawn[0].itemData}),
      (std::vector<u32>{3, 0, 0x1000, 0x77}));
}

TEST_F(Controls, ComboBoxTextDropDownAndKeys) {
  const u32 c = control("ComboBox", 0x100 | 0x3, 71);
  for (const char* s : {"Low", "High", "Medium"}) send(c, 0x143, 0, gstr(s));
  // Bit 0x100 of the style sorts the items to High, Low, Medium, so index 1 is "Low".
  EXPECT_EQ(send(c, 0x14E, 1), 1u);
  EXPECT_EQ(text_of(c), "Low");
  EXPECT_EQ(send(c, 0x14E, 0xFFFFFFFF), 0xFFFFFFFFu);
  EXPECT_EQ(send(c, 0x147), 0xFFFFFFFFu);
  EXPECT_EQ(text_of(c), "Low");  // untouched
  g_calls.clear();
  // The selection was cleared just before, so Down starts over at item 0.
  send(c, WM_KEYDOWN, 0x28);
  EXPECT_EQ(text_of(c), "High");
  EXPECT_EQ(send(c, 0x14F, 1), 1u);
  EXPECT_EQ(send(c, 0x157), 1u);
  // A click on the open combo box closes it. The parent hears 1 for the key, 7 for the opening and
  // 8 for the closing.
  send(c, WM_LBUTTONDOWN);
  EXPECT_EQ(send(c, 0x157), 0u);
  EXPECT_EQ(commands(), (std::vector<call>{{1, 71, c, 0}, {7, 71, c, 0}, {8, 71, c, 0}}));
  EXPECT_EQ(send(c, 0x14C, 0xFFFFFFFF, gstr("me")), 2u);
  EXPECT_EQ(send(c, 0x148, 2, hle_alloc_guest(16)), 6u);
  EXPECT_EQ(send(c, 0x149, 9), 0xFFFFFFFFu);
  EXPECT_EQ(send(c, 0x141), 1u);
  send(c, 0x153, 0xFFFFFFFF, 30);  // the selection field: ignored
  send(c, 0x153, 0, 15);
  EXPECT_EQ(send(c, 0x154), 15u);
}

TEST_F(Controls, TrackbarPositionFromThePointer) {
  const u32 tb = control("msctls_trackbar32", 0, 81, 110, 20);
  // The range is 0 to 10. Of the 110 pixels 5 at each end are not used, which leaves the 100 the
  // positions are computed from.
  send(tb, 0x406, 0, lp(0, 10));
  send(tb, WM_LBUTTONDOWN, 0, lp(55, 5));  // (10 x 50 + 50) / 100 = 5
  EXPECT_EQ(send(tb, 0x400), 5u);
  send(tb, 0x200, 0, lp(200, 5));
  EXPECT_EQ(send(tb, 0x400), 10u);  // clamped
  send(tb, WM_LBUTTONUP, 0, lp(0, 5));
  EXPECT_EQ(send(tb, 0x400), 0u);
  EXPECT_EQ(g_capture, 0u);
  std::vector<u32> scrolls;
  for (const call& k : got({0x114})) scrolls.push_back(k.wParam);
  // Press and move each send code 5 with the position in the high word, the release sends code 4
  // with the final position, and a closing 8 carries none.
  EXPECT_EQ(scrolls, (std::vector<u32>{5u << 16 | 5, 10u << 16 | 5, 0u << 16 | 4, 8}));
  send(tb, 0x200, 0, lp(80, 5));  // not dragging
  EXPECT_EQ(send(tb, 0x400), 0u);
  send(tb, 0x405, 0, 99);
  EXPECT_EQ(send(tb, 0x400), 10u);

  // Ten pixels wide: the divisor is 1.
  const u32 narrow = control("msctls_trackbar32", 0x2, 82, 10, 20);
  send(narrow, 0x406, 0, lp(0, 100));
  send(narrow, WM_LBUTTONDOWN, 0, lp(6, 5));
  EXPECT_EQ(send(narrow, 0x400), 100u);
  EXPECT_EQ(got({0x115}).size(), 1u);  // vertical
  const u32 r = hle_alloc_guest(16);
  // Position 5 of 10 has its centre at 5 + 50 = 55 and the thumb starts 5 pixels to the left of
  // it. The channel checked below spans the usable width, 5 to 105.
  send(tb, 0x405, 0, 5);
  send(tb, 0x419, 0, r);
  EXPECT_EQ(guest_read<RECT>(r).left, 50);
  send(tb, 0x41A, 0, r);
  EXPECT_EQ((std::vector<i32>{guest_read<RECT>(r).left, guest_read<RECT>(r).top, guest_read<RECT>(r).right}),
            (std::vector<i32>{5, 8, 105}));
}

TEST_F(Controls, ProgressHotKeyAndListViewAnswers) {
  const u32 p = control("msctls_progress32", 0, 91);
  struct step {
    u32 message, wParam, lParam, result;
  };
  // The rows are one sequence on one bar, so their order matters. Setting, adding and stepping
  // answer the position before the change: 40 is set, 30 added, then a step of 10 is taken from
  // 70. Once the step is 3, the next one goes from 80 to 83.
  const step steps[] = {
      {0x401, 0, lp(0, 50), 0}, {0x402, 40, 0, 0}, {0x403, 30, 0, 40},  // past the maximum: not clamped
      {0x408, 0, 0, 70},        {0x405, 0, 0, 70}, {0x408, 0, 0, 80},
      {0x404, 3, 0, 0},         {0x405, 0, 0, 80}, {0x408, 0, 0, 83},
  };
  for (const step& s : steps)
    EXPECT_EQ(send(p, s.message, s.wParam, s.lParam), s.result) << std::hex << s.message;

  const u32 hk = control("msctls_hotkey32", 0, 92);
  send(hk, 0x401, 0x241);
  EXPECT_EQ(send(hk, 0x402), 0x241u);
  const u32 lv = control("SysListView32", 0, 93);
  EXPECT_EQ(send(lv, 0x1004), 0u);
  EXPECT_EQ(send(lv, 0x100C), 0xFFFFFFFFu);
  EXPECT_EQ((std::vector<u32>{send(lv, 0x101B), send(lv, 0x1007), send(lv, 0x1061)}),
            (std::vector<u32>{0, 1, 2}));
  EXPECT_EQ(send(lv, 0x1050), 0u);
}

TEST_F(Controls, MdiClientCreatesChildren) {
  const u32 client = control("MDICLIENT", 0, 95, 200, 200);
  EXPECT_EQ(send(client, 0x229), 0u);
  const u32 m = hle_alloc_guest(sizeof(MDICREATESTRUCTA));
  // The record asks for no style at all. The child still gets the child and visible bits and the
  // extended style 0x40, and the 0x99 in the last field arrives as its creation parameter.
  guest_write(m, MDICREATESTRUCTA{gstr("TestWnd"), gstr("doc"), 0x400000, 1, 2, 30, 40, 0, 0x99});
  const u32 kid = send(client, 0x220, 0, m);
  ASSERT_NE(kid, 0u);
  const tov_user_window* w = user_window(kid);
  EXPECT_EQ(w->parent, client);
  EXPECT_EQ(w->exstyle, 0x40u);
  EXPECT_EQ(w->style & 0x50000000u, 0x50000000u);
  EXPECT_EQ(g_last_create.lpCreateParams, 0x99u);
  // The new child answers as the active one; before it was created the same message gave 0.
  EXPECT_EQ(send(client, 0x229), kid);
}

}  // namespace
}  // namespace user32_test
