// Key translation, key state, host key and mouse injection, the hit test, capture and the
// other input-state services.
#include <algorithm>

#include "fixture.h"

namespace user32_test {
namespace {

// Checks how keys and mouse input turn into state and messages. Most tests create a window, inject
// input or write g_keys directly, then drain the queue and compare the whole list with literal
// messages, so an extra message fails as surely as a missing one. The key table, the press
// latches, the capture and the queue carry over from step to step within a test, so the order of
// the lines matters and a new step changes what later ones see. Calls that reach the window
// procedure directly are read from g_calls instead of the queue.
class Input : public User32Test {
 protected:
  void SetUp() override {
    User32Test::SetUp();
    // The record lives in guest memory, which the base SetUp prepares, so it is allocated after
    // that call.
    msg = new_msg();
  }
  // Every queued message, removed, oldest first.
  std::vector<call> drain() {
    std::vector<call> r;
    // The range 0x100 to 0x20F covers keyboard and mouse messages and leaves out WM_PAINT (0x0F),
    // which stays pending until the window is painted and would keep this loop running.
    while (u_PeekMessageA(msg, 0, 0x100, 0x20F, 1)) {
      const MSG m = read_msg(msg);
      r.push_back({m.hwnd, m.message, m.wParam, m.lParam});
    }
    return r;
  }
  u32 msg = 0;
};

TEST_F(Input, TranslateMessageMakesCharacters) {
  test_class();
  const u32 h = make();
  struct {
    const char* what;
    std::vector<u32> held;  // keys held down
    u32 caps;               // Caps Lock toggled on
    // An expected value of 0 means that no character is posted and the call answers 0. Caps Lock
    // and Shift cancel each other for letters, and Ctrl with the third letter, C, gives control
    // code 3.
    u32 message, key, expected;
  } const cases[] = {
      {"letter", {}, 0, WM_KEYDOWN, 'A', 'a'},
      {"shifted letter", {VK_SHIFT}, 0, WM_KEYDOWN, 'A', 'A'},
      {"caps letter", {}, 1, WM_KEYDOWN, 'A', 'A'},
      {"caps and shift", {VK_SHIFT}, 1, WM_KEYDOWN, 'A', 'a'},
      {"ctrl letter", {VK_CONTROL}, 0, WM_KEYDOWN, 'C', 3},
      {"shifted digit", {VK_SHIFT}, 0, WM_KEYDOWN, '1', '!'},
      {"shifted zero", {VK_SHIFT}, 0, WM_KEYDOWN, '0', ')'},
      {"keypad", {}, 0, WM_KEYDOWN, 0x65, '5'},
      {"keypad divide", {}, 0, WM_KEYDOWN, 0x6F, '/'},
      {"shifted semicolon", {VK_SHIFT}, 0, WM_KEYDOWN, 0xBA, ':'},
      {"quote", {}, 0, WM_KEYDOWN, 0xDE, '\''},
      {"enter", {}, 0, WM_KEYDOWN, 13, 13},
      {"system key", {}, 0, WM_SYSKEYDOWN, 'X', 'x'},
      {"function key", {}, 0, WM_KEYDOWN, 0x70, 0},
      {"key up", {}, 0, WM_KEYUP, 'A', 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::memset(g_keys, 0, sizeof g_keys);
    // 0x80 is the down bit of a key; the low bit, set for Caps Lock below, is its toggle. Clearing
    // the table first keeps one row's keys out of the next.
    for (u32 k : c.held) g_keys[k] = 0x80;
    g_keys[VK_CAPITAL] = static_cast<u8>(c.caps);
    // The lParam is an arbitrary mark that must come back unchanged in the character message.
    guest_write(msg, MSG{h, c.message, c.key, 0x00230001, 0, {}});
    EXPECT_EQ(u_TranslateMessage(msg), c.expected ? 1u : 0u);
    const std::vector<call> posted = drain();
    if (c.expected) {
      // A character from a system key is posted as WM_SYSCHAR, so the message kind follows the key
      // message and not the state of Alt.
      const u32 ch = c.message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
      EXPECT_EQ(posted, (std::vector<call>{{h, ch, c.expected, 0x00230001}}));
    } else {
      EXPECT_TRUE(posted.empty());
    }
  }
}

TEST_F(Input, ToAsciiAndMapVirtualKey) {
  const u32 state = hle_alloc_guest(256);
  const u32 out = hle_alloc_guest(2);
  struct {
    u32 vk;
    bool shift;
    u32 result, ch;
  } const ascii[] = {{'Q', false, 1, 'q'}, {'Q', true, 1, 'Q'}, {'2', true, 1, '@'}, {0x25, false, 0, 0}};
  for (const auto& c : ascii) {
    // The array is reused from row to row, so Shift is written both ways, down and up.
    wr8(state + VK_SHIFT, c.shift ? 0x80 : 0);
    // Both bytes are preset, so the 16-bit compare also proves that the high byte is cleared: 'q'
    // must read as 0x0071, not 0xFF71.
    wr16(out, 0xFFFF);
    EXPECT_EQ(u_ToAscii(c.vk, 0, state, out, 0), c.result) << c.vk;
    if (c.result) {
      EXPECT_EQ(rd16(out), c.ch) << c.vk;
    }
  }
  g_keys[VK_SHIFT] = 0x80;  // ToAscii takes Shift from the array, not the live state
  // With no state array the key counts as unshifted, although the live table has Shift down.
  // Without an output address the call answers 0.
  EXPECT_EQ(u_ToAscii('Q', 0, 0, out, 0), 1u);
  EXPECT_EQ(rd16(out), 'q');
  EXPECT_EQ(u_ToAscii('Q', 0, 0, 0, 0), 0u);

  // Type 0 turns a key code into a scan code, type 1 goes back, and type 2 gives the unshifted
  // character. Scan code 0x2A maps back to the generic Shift, 0x10, not to the left one; type 3
  // and codes without a mapping give 0.
  struct {
    u32 code, type, expected;
  } const map[] = {{'A', 0, 0x1E}, {0x7A, 0, 0x57}, {0x7B, 0, 0x58}, {0x25, 0, 0x4B}, {0x13, 0, 0},
                   {0x1E, 1, 'A'}, {0x2A, 1, 0x10}, {0, 1, 0},       {0x7F, 1, 0},    {'A', 2, 'a'},
                   {'5', 2, '5'},  {0x70, 2, 0},    {'A', 3, 0}};
  for (const auto& c : map)
    EXPECT_EQ(u_MapVirtualKeyA(c.code, c.type), c.expected) << c.code << "/" << c.type;
}

TEST_F(Input, KeyNames) {
  const u32 buf = hle_alloc_guest(32);
  struct {
    u32 scan;
    i32 size;
    const char* name;
  } const cases[] = {{0x01, 32, "Esc"}, {0x1E, 32, "A"}, {0x39, 32, "Space"}, {0x57, 32, "F11"},
                     {0x0C, 32, "-"},   {0x1C, 3, "En"}, {0x5A, 32, ""},      {0x02, 32, "1"}};
  for (const auto& c : cases) {
    // The scan code sits in bits 16 to 23, as in the lParam of a key message. The result is the
    // length without the terminator, so a buffer of 3 holds "En" and its zero, and an unknown scan
    // code gives an empty string and 0.
    EXPECT_EQ(u_GetKeyNameTextA(c.scan << 16 | 1, buf, c.size), std::strlen(c.name)) << c.scan;
    EXPECT_STREQ(guest_str(buf), c.name);
  }
  // A size of 0 leaves no room even for the terminator.
  EXPECT_EQ(u_GetKeyNameTextA(0x01 << 16, buf, 0), 0u);
}

TEST_F(Input, KeyStateReads) {
  hle_input_key(1, 'K', 0x25);
  // The stored byte is 0x81, down plus toggle, and it is sign-extended to 16 bits: 0xFF81. The
  // asynchronous read packs differently, with down in bit 15 and the press latch in bit 0.
  EXPECT_EQ(u_GetKeyState('K'), 0xFF81u);  // down, toggled
  // GetKeyState looks at the low byte of the code, while GetAsyncKeyState answers 0 for 256
  // further down.
  EXPECT_EQ(u_GetKeyState('K' | 0x100), 0xFF81u);
  EXPECT_EQ(u_GetAsyncKeyState('K'), 0x8001u);
  EXPECT_EQ(u_GetAsyncKeyState('K'), 0x8000u);  // the latch is read once
  hle_input_key(0, 'K', 0x25);
  EXPECT_EQ(u_GetKeyState('K'), 1u);
  // The second press flips the toggle back from 1 to 0, which is why the last GetKeyState of 'K'
  // reads 0.
  hle_input_key(1, 'K', 0x25);
  hle_input_key(0, 'K', 0x25);
  EXPECT_EQ(u_GetAsyncKeyState('K'), 1u);  // pressed and released between two reads
  EXPECT_EQ(u_GetAsyncKeyState('K'), 0u);
  EXPECT_EQ(u_GetKeyState('K'), 0u);
  EXPECT_EQ(u_GetAsyncKeyState(256), 0u);
  // The counter is compared with an earlier reading, because both kinds of left button read add to
  // it.
  const u32 reads = hle_lbutton_reads;
  u_GetKeyState(1);
  u_GetAsyncKeyState(1);
  EXPECT_EQ(hle_lbutton_reads, reads + 2);
  const u32 all = hle_alloc_guest(256);
  g_keys[0x41] = 0x80;
  EXPECT_EQ(u_GetKeyboardState(all), 1u);
  EXPECT_EQ(rd8(all + 0x41), 0x80);
  // The call sets the key's state and returns the table itself, so the new value can be read
  // through the result.
  EXPECT_EQ(hle_input_key_state(0x42, 1)[0x42], 0x80);
  EXPECT_EQ(g_qn, 0u);  // no window: nothing posted
}

TEST_F(Input, InjectedKeysBecomeKeyMessages) {
  test_class();
  const u32 h = make();
  u_SetFocus(h);
  hle_input_key(1, 'A', 0x1E);
  hle_input_key(1, 'A', 0x1E);  // auto-repeat: another down, no latch, toggle kept
  hle_input_key(0, 'A', 0x1E);
  // The lParam holds a repeat count of 1 and the scan code from bit 16: 0x1E gives 0x001E0001. A
  // release adds bits 30 and 31, hence 0xC01E0001; the repeated press does not set bit 30.
  EXPECT_EQ(drain(), (std::vector<call>{{h, WM_KEYDOWN, 'A', 0x001E0001},
                                        {h, WM_KEYDOWN, 'A', 0x001E0001},
                                        {h, WM_KEYUP, 'A', 0xC01E0001}}));
  // The value 1 means up and toggled once. Had the repeat toggled as well, it would be 0.
  EXPECT_EQ(g_keys['A'], 1);

  // Alt held and a letter: system keys with bit 29; F10 alone: system keys without it.
  hle_input_key(1, 0xA4, 0x38);
  hle_input_key(1, 'X', 0x2D);
  hle_input_key(0, 'X', 0x2D);
  // Alt's own release is an ordinary WM_KEYUP without bit 29, since Alt no longer counts as held
  // when the message is made. Releasing X first still gives 0xE02D0001, with bits 29, 30 and 31
  // set.
  hle_input_key(0, 0xA4, 0x38);
  hle_input_key(1, 0x79, 0x44);
  hle_input_key(0, 0x79, 0x44);
  EXPECT_EQ(drain(), (std::vector<call>{{h, WM_SYSKEYDOWN, 0xA4, 0x20380001},
                                        {h, WM_SYSKEYDOWN, 'X', 0x202D0001},
                                        {h, WM_SYSKEYUP, 'X', 0xE02D0001},
                                        {h, WM_KEYUP, 0xA4, 0xC0380001},
                                        {h, WM_SYSKEYDOWN, 0x79, 0x00440001},
                                        {h, WM_SYSKEYUP, 0x79, 0xC0440001}}));
}

TEST_F(Input, SidedModifiersFoldIntoTheGenericKey) {
  hle_input_key(1, 0xA0, 0x2A);  // left Shift
  EXPECT_EQ(g_keys[VK_SHIFT] & 0x80, 0x80);
  EXPECT_EQ(g_pressed[VK_SHIFT], 1);
  // The latch is cleared by hand, so that a new one from the right Shift would show in the next
  // check.
  g_pressed[VK_SHIFT] = 0;
  hle_input_key(1, 0xA1, 0x36);  // right Shift: generic already down, no new latch
  EXPECT_EQ(g_pressed[VK_SHIFT], 0);
  hle_input_key(0, 0xA0, 0x2A);
  EXPECT_EQ(g_keys[VK_SHIFT] & 0x80, 0x80);  // still held on the right
  hle_input_key(0, 0xA1, 0x36);
  EXPECT_EQ(g_keys[VK_SHIFT], 0);  // the generic key never toggles this way
  // The sided key keeps a toggle of its own, left at 1 by one press and release.
  EXPECT_EQ(g_keys[0xA0], 1);
}

TEST_F(Input, MouseGoesToTheWindowUnderThePointOrTheCapture) {
  test_class();
  const u32 back = make(WS_VISIBLE, 0, 0, 0, 320, 240);
  const u32 button = child(back, 100, 100, 50, 20);
  const u32 off = child(back, 10, 10, 20, 20, WS_VISIBLE | WS_DISABLED);
  // Shift is set in the table without a message, yet it appears as 0x04 in the wParam of each
  // mouse message below.
  hle_input_key_state(VK_SHIFT, 1);
  EXPECT_EQ(hle_input_mouse(0x201, 110, 105), button);
  EXPECT_EQ(hle_input_mouse(0x202, 110, 105), button);
  EXPECT_EQ(hle_input_mouse(0x200, 15, 15), back);  // a disabled child is not hit
  // Coordinates are relative to the window hit: (110, 105) less the button's corner (100, 100) is
  // (10, 5), packed with y in the high word. The press carries 0x05, Shift plus left button; the
  // release has already dropped the button bit.
  EXPECT_EQ(drain(), (std::vector<call>{{button, 0x201, 0x05, 5u << 16 | 10},
                                        {button, 0x202, 0x04, 5u << 16 | 10},
                                        {back, 0x200, 0x04, 15u << 16 | 15}}));
  EXPECT_EQ(g_cursor_x, 15);
  EXPECT_EQ(u_GetAsyncKeyState(1), 1u);
  EXPECT_EQ(g_keys[1], 1);  // toggled by the click

  u_SetCapture(button);
  EXPECT_EQ(hle_input_mouse(0x200, 5, 500), button);
  // Under capture the point may lie outside the window: 5 - 100 = -95 is 0xFFA1 in the low word,
  // and 500 - 100 = 400 goes in the high word.
  EXPECT_EQ(drain(), (std::vector<call>{{button, 0x200, 0x04, static_cast<u32>(400) << 16 | 0xFFA1}}));
  g_calls.clear();
  EXPECT_EQ(u_ReleaseCapture(), 1u);
  EXPECT_EQ(got({WM_CAPTURECHANGED}), (std::vector<call>{{button, WM_CAPTURECHANGED, 0, 0}}));
  EXPECT_EQ(hle_input_mouse(0x200, 400, 400), 0u);  // nothing there
  EXPECT_TRUE(drain().empty());

  int lx = 0, ly = 0;
  EXPECT_EQ(hle_window_at(120, 110, &lx, &ly), button);
  EXPECT_EQ(lx, 20);
  EXPECT_EQ(ly, 10);
  EXPECT_EQ(u_WindowFromPoint(1, 1), back);
  u_ShowWindow(back, 0);
  EXPECT_EQ(u_WindowFromPoint(120, 110), 0u);  // a hidden ancestor hides the child
  (void)off;
}

TEST_F(Input, KeysWithoutFocusOrActiveWindowChangeOnlyTheState) {
  test_class();
  const u32 h = make(WS_VISIBLE);  // becomes the active window
  u_SetFocus(0);
  // With no focus window, keys go to the active window.
  EXPECT_EQ(hle_focus_window(), h);
  EXPECT_EQ(hle_input_key(1, 'Z', 0x2C), 1);
  EXPECT_EQ(drain().size(), 1u);
  u_DestroyWindow(h);
  // The result 0 says that no window took the key, but the state is still updated: the down bit
  // goes and the toggle of the earlier press remains.
  EXPECT_EQ(hle_input_key(0, 'Z', 0x2C), 0);
  EXPECT_EQ(g_keys['Z'], 1);
  EXPECT_EQ(g_qn, 0u);
}

TEST_F(Input, HostPopSeesQuitOnce) {
  u32 m = 0, w = 0, l = 0;
  EXPECT_EQ(hle_post_message(0, 0x400, 1, 2), 1u);
  EXPECT_EQ(hle_post_message(0, WM_QUIT, 9, 0), 1u);
  EXPECT_EQ(hle_msg_pop(&m, &w, &l), 1);
  EXPECT_EQ((std::vector<u32>{m, w, l}), (std::vector<u32>{0x400, 1, 2}));
  EXPECT_EQ(hle_msg_pop(&m, &w, &l), 1);
  EXPECT_EQ((std::vector<u32>{m, w, l}), (std::vector<u32>{WM_QUIT, 9, 0}));
  EXPECT_EQ(hle_msg_pop(&m, &w, &l), 0);
}

TEST_F(Input, QueueDumpListsTheOldestEntries) {
  test_class();
  const u32 h = make(0, 0, 0, 0, 1, 1, 0);
  u_SetFocus(h);
  u_PostMessageA(h, 0x400, 1, 2);
  // No window has this handle, so the dump prints "?" in place of a class name.
  u_PostMessageA(0x1FFF0, 0x401, 3, 4);
  for (u32 i = 0; i < 20; ++i) u_PostMessageA(0, 0x402, i, 0);
  u_PostQuitMessage(0);
  testing::internal::CaptureStderr();
  hle_queue_dump();
  const std::string out = testing::internal::GetCapturedStderr();
  // The nested searches find the end of the third line, so just the header and the first two
  // entries are compared as text.
  EXPECT_EQ(out.substr(0, out.find('\n', out.find('\n', out.find('\n') + 1) + 1) + 1),
            "[user32] 22 queued, quit 1, focus 10010 capture 00000 active 00000\n"
            "  10010 TestWnd#0 <- 0400 00000001 00000002\n"
            "  1FFF0 ?#0 <- 0401 00000003 00000004\n");
  // The header and 16 entries make 17 lines, although 22 messages are queued. The quit request is
  // reported by its own flag and is not part of the 22.
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 17);
}

TEST_F(Input, FocusCaptureAndActivation) {
  test_class();
  const u32 a = make();
  const u32 b = make();
  // The result is the previously active window. Windows made without WS_VISIBLE do not become
  // active, so the first call finds none.
  EXPECT_EQ(u_SetActiveWindow(a), 0u);
  EXPECT_EQ(u_SetActiveWindow(b), a);
  EXPECT_EQ(u_SetActiveWindow(0x1FFF0), 0u);
  EXPECT_EQ(u_GetForegroundWindow(), b);
  EXPECT_EQ(u_SetForegroundWindow(a), 1u);
  EXPECT_EQ(u_GetActiveWindow(), a);
  EXPECT_EQ(u_SetForegroundWindow(0x1FFF0), 1u);  // a dead handle changes nothing
  EXPECT_EQ(u_GetActiveWindow(), a);
  EXPECT_EQ(u_SetCapture(0x1234), 0u);  // unchecked
  EXPECT_EQ(u_GetCapture(), 0x1234u);
  EXPECT_EQ(u_ReleaseCapture(), 1u);
  EXPECT_EQ(u_GetCapture(), 0u);
  EXPECT_EQ(u_GetDesktopWindow(), 0xFFF0u);
}

TEST_F(Input, MetricsColoursAndMessageBoxes) {
  struct {
    i32 index;
    u32 value;
  } const metrics[] = {{0, 640}, {1, 480}, {78, 640}, {4, 19}, {5, 1}, {43, 3}, {11, 32}, {32, 4}, {99, 0}};
  // An unknown index, such as 99, gives 0.
  for (const auto& m : metrics) EXPECT_EQ(u_GetSystemMetrics(m.index), m.value) << m.index;
  EXPECT_EQ(u_GetSysColor(5), 0xFFFFFFu);
  EXPECT_EQ(u_GetSysColor(8), 0u);
  // Colours are 0x00BBGGRR, so 0x808000 has blue and green at 0x80 and no red.
  EXPECT_EQ(u_GetSysColor(1), 0x808000u);
  EXPECT_EQ(u_GetSysColor(15), 0xC0C0C0u);

  testing::internal::CaptureStderr();
  // The box answers at once and logs its text. The answer depends on the button set in the low
  // bits of the type: yes/no gives 6 (yes), retry/cancel gives 4 (retry), and OK gives 1 even with
  // the icon bits 0x30. A null caption prints as nothing.
  EXPECT_EQ(u_MessageBoxA(0, gstr("Really?"), gstr("Tov"), 4), 6u);
  EXPECT_EQ(u_MessageBoxA(0, gstr("Again"), 0, 5), 4u);
  EXPECT_EQ(u_MessageBoxA(0, gstr("Note"), gstr("Tov"), 0x30), 1u);
  MSGBOXPARAMSA p{};
  p.lpszText = gstr("Indirect");
  const u32 at = hle_alloc_guest(sizeof p);
  guest_write(at, p);
  EXPECT_EQ(u_MessageBoxIndirectA(at), 1u);
  EXPECT_EQ(
      testing::internal::GetCapturedStderr(),
      "[MessageBox] Tov: Really?\n[MessageBox] : Again\n[MessageBox] Tov: Note\n[MessageBox] : Indirect\n");
}

}  // namespace
}  // namespace user32_test
