// Keyboard and pointer state, host input injection, key translation, the hit test, focus,
// capture and activation, system colours and metrics, message boxes, the functions answered
// with a constant, and the read-only window queries host code uses.
#include <cstdio>
#include <cstring>

#include "hle/gdi32/gdi.h"
#include "hle/user32/user32_api.h"
#include "hle/user32/user32_internal.h"
#include "runtime/machine.h"
#include "runtime/reset.h"
#include "runtime/win32_constants.h"

// Bit 7 of an entry means the key is down and bit 0 is its toggle, flipped on a fresh press. This
// is the layout GetKeyboardState hands out, so u_GetKeyboardState can copy the array without
// converting it.
u8 g_keys[256];
// One latch per key, set to 1 when a key goes from up to down and cleared when u_GetAsyncKeyState
// reads it, so a tap that starts and ends between two reads is still reported once.
u8 g_pressed[256];
// Counts left button queries through u_GetKeyState and u_GetAsyncKeyState; a read through
// u_GetKeyboardState is not counted.
u32 hle_lbutton_reads = 0;
i32 g_cursor_x = 0, g_cursor_y = 0;
// A counter, not a flag: the cursor counts as shown while it is 0 or more, so the reset value of 0
// means visible.
i32 g_cursor_shown = 0;
u32 g_current_cursor = 0;
tov_user_cursor g_cursors[kUserCursors];
u32 g_ncursors = 0;

namespace {

constexpr u32 VK_LBUTTON = 1, VK_RBUTTON = 2, VK_MBUTTON = 4;

bool down(u32 vk) { return (g_keys[vk & 0xFF] & 0x80) != 0; }

// Set-1 scan codes of the virtual keys that have one.
struct scan_entry {
  u8 vk, scan;
};
constexpr scan_entry kScanCodes[] = {
    {0x08, 0x0E}, {0x09, 0x0F}, {0x0D, 0x1C}, {0x10, 0x2A}, {0x11, 0x1D}, {0x12, 0x38}, {0x1B, 0x01},
    {0x20, 0x39}, {0x21, 0x49}, {0x22, 0x51}, {0x23, 0x4F}, {0x24, 0x47}, {0x25, 0x4B}, {0x26, 0x48},
    {0x27, 0x4D}, {0x28, 0x50}, {0x2D, 0x52}, {0x2E, 0x53}, {'0', 0x0B},  {'1', 0x02},  {'2', 0x03},
    {'3', 0x04},  {'4', 0x05},  {'5', 0x06},  {'6', 0x07},  {'7', 0x08},  {'8', 0x09},  {'9', 0x0A},
    {'A', 0x1E},  {'B', 0x30},  {'C', 0x2E},  {'D', 0x20},  {'E', 0x12},  {'F', 0x21},  {'G', 0x22},
    {'H', 0x23},  {'I', 0x17},  {'J', 0x24},  {'K', 0x25},  {'L', 0x26},  {'M', 0x32},  {'N', 0x31},
    {'O', 0x18},  {'P', 0x19},  {'Q', 0x10},  {'R', 0x13},  {'S', 0x1F},  {'T', 0x14},  {'U', 0x16},
    {'V', 0x2F},  {'W', 0x11},  {'X', 0x2D},  {'Y', 0x15},  {'Z', 0x2C},  {0x70, 0x3B}, {0x71, 0x3C},
    {0x72, 0x3D}, {0x73, 0x3E}, {0x74, 0x3F}, {0x75, 0x40}, {0x76, 0x41}, {0x77, 0x42}, {0x78, 0x43},
    {0x79, 0x44}, {0x7A, 0x57}, {0x7B, 0x58},
};

// The pair list turned into a direct index at compile time. Virtual keys without an entry keep 0,
// which therefore means "no scan code".
struct scan_table {
  u8 of_vk[256];
  constexpr scan_table() : of_vk{} {
    for (const scan_entry& e : kScanCodes) of_vk[e.vk] = e.scan;
  }
};
constexpr scan_table kScan;

// Key names by set-1 scan code (0..88); the keys left out have one-character names.
constexpr const char* kKeyNames[89] = {
    nullptr,       "Esc",   nullptr,   nullptr,   nullptr,     nullptr,     nullptr, nullptr,       nullptr,
    nullptr,       nullptr, nullptr,   nullptr,   nullptr,     "Backspace", "Tab",   nullptr,       nullptr,
    nullptr,       nullptr, nullptr,   nullptr,   nullptr,     nullptr,     nullptr, nullptr,       nullptr,
    nullptr,       "Enter", "Ctrl",    nullptr,   nullptr,     nullptr,     nullptr, nullptr,       nullptr,
    nullptr,       nullptr, nullptr,   nullptr,   nullptr,     nullptr,     "Shift", nullptr,       nullptr,
    nullptr,       nullptr, nullptr,   nullptr,   nullptr,     nullptr,     nullptr, nullptr,       nullptr,
    "Right Shift", "Num *", "Alt",     "Space",   "Caps Lock", "F1",        "F2",    "F3",          "F4",
    "F5",          "F6",    "F7",      "F8",      "F9",        "F10",       "Pause", "Scroll Lock", "Num 7",
    "Num 8",       "Num 9", "Num -",   "Num 4",   "Num 5",     "Num 6",     "Num +", "Num 1",       "Num 2",
    "Num 3",       "Num 0", "Num Del", "Sys Req", nullptr,     nullptr,     "F11",   "F12",
};
// One-character key names by scan code (0..54).
constexpr char kKeyChars[55] = {
    0,   0,   '1',  '2', '3', '4',  '5', '6', '7', '8', '9', '0', '-', '=', 0,   0,   'Q', 'W', 'E',
    'R', 'T', 'Y',  'U', 'I', 'O',  'P', '[', ']', 0,   0,   'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K',
    'L', ';', '\'', '`', 0,   '\\', 'Z', 'X', 'C', 'V', 'B', 'N', 'M', ',', '.', '/', 0,
};

// Maps the left and right Shift, Ctrl and Alt keys to their side-neutral key. 0 means the key has
// no such partner; the side-neutral keys themselves also give 0.
u32 fold_generic(u32 vk) {
  if (vk == 0xA0 || vk == 0xA1) return VK_SHIFT;
  if (vk == 0xA2 || vk == 0xA3) return VK_CONTROL;
  if (vk == 0xA4 || vk == 0xA5) return VK_MENU;
  return 0;
}

// The latch test has to come before the write, because afterwards the button always reads as down.
// From 0x00 a press gives 0x81, a release leaves 0x01, and the next press gives 0x80.
void press_button(u32 slot) {
  if (!down(slot)) g_pressed[slot] = 1;
  g_keys[slot] = static_cast<u8>(0x80 | ((g_keys[slot] & 1) ^ 1));
}

// Counts live ancestors, 0 for a top-level window. The bound of kUserWindows ends the walk even if
// the parent links were to form a loop.
i32 live_depth(const tov_user_window* w) {
  i32 n = 0;
  for (const tov_user_window* p = user_window(w->parent); p && n < static_cast<i32>(kUserWindows);
       p = user_window(p->parent))
    ++n;
  return n;
}

// Finds the window that takes the mouse at a screen point. Among the candidates the deepest in the
// parent chain wins, so a child beats its parent; at equal depth the later created_seq wins.
// local_x and local_y may be null and are left alone when nothing is hit.
u32 window_at(int x, int y, int* local_x, int* local_y) {
  const tov_user_window* best = nullptr;
  i32 best_depth = 0, best_x = 0, best_y = 0;
  for (u32 s = 1; s < kUserWindows; ++s) {
    const tov_user_window& w = g_win[s];
    // Disabled and static windows are passed over rather than blocking the search, so a point on a
    // label can resolve to the dialog behind it.
    if (!w.used || (w.style & WS_DISABLED) || w.kind == TOV_KIND_STATIC || !user_visible_chain(&w)) continue;
    i32 ox, oy;
    user_screen_origin(&w, &ox, &oy);
    // The right and bottom edges are exclusive: a window at x 10 with width 5 covers 10 to 14.
    if (x < ox || y < oy || x >= ox + w.w || y >= oy + w.h) continue;
    const i32 depth = live_depth(&w);
    if (!best || depth > best_depth || (depth == best_depth && w.created_seq > best->created_seq)) {
      best = &w;
      best_depth = depth;
      best_x = ox;
      best_y = oy;
    }
  }
  if (!best) return 0;
  if (local_x) *local_x = x - best_x;
  if (local_y) *local_y = y - best_y;
  return best->hwnd;
}

}  // namespace

// --- key translation -------------------------------------------------------------------------
u32 user_vk_char(u32 vk, bool shift) {
  // Indexed by the digit's value, hence ')' first for '0'; Shift with '2' picks entry 2, '@'.
  static const char kShiftedDigits[] = ")!@#$%^&*(";
  struct punct {
    u8 vk;
    char plain, shifted;
  };
  static constexpr punct kPunct[] = {
      {0xBA, ';', ':'},  {0xBB, '=', '+'}, {0xBC, ',', '<'},  {0xBD, '-', '_'},
      {0xBE, '.', '>'},  {0xBF, '/', '?'}, {0xC0, '`', '~'},  {0xDB, '[', '{'},
      {0xDC, '\\', '|'}, {0xDD, ']', '}'}, {0xDE, '\'', '"'},
  };
  if (vk == 8 || vk == 9 || vk == 13 || vk == 27 || vk == 32) return vk;
  if (vk >= '0' && vk <= '9') return shift ? static_cast<u8>(kShiftedDigits[vk - '0']) : vk;
  if (vk >= 'A' && vk <= 'Z') {
    const bool caps = (g_keys[VK_CAPITAL] & 1) != 0;
    // Shift and Caps Lock cancel each other: both off or both on gives lower case, exactly one
    // gives the capital. 'A' is 65 and 65 + 32 is 'a'.
    return shift == caps ? vk + 32 : vk;
  }
  if (vk >= 0x60 && vk <= 0x69) return '0' + (vk - 0x60);
  switch (vk) {
    case 0x6A:
      return '*';
    case 0x6B:
      return '+';
    case 0x6D:
      return '-';
    case 0x6E:
      return '.';
    case 0x6F:
      return '/';
    default:
      break;
  }
  for (const punct& p : kPunct)
    if (p.vk == vk) return static_cast<u8>(shift ? p.shifted : p.plain);
  return 0;
}

// Queues the character message for a key press, with the same window and lParam as the press. It
// returns 0 for other messages, for keys without a character and when the push fails.
u32 u_TranslateMessage(u32 msg) {
  if (!guest_span_ok(msg, sizeof(MSG))) return 0;
  const MSG m = guest_read<MSG>(msg);
  if (m.message != WM_KEYDOWN && m.message != WM_SYSKEYDOWN) return 0;
  const u32 key = m.wParam;
  // Ctrl with a letter gives the control codes 1 to 26, so Ctrl+C is 67 - 64 = 3. With Ctrl held,
  // other keys still go through the normal translation.
  const u32 ch = down(VK_CONTROL) && key >= 'A' && key <= 'Z' ? key - 64 : user_vk_char(key, down(VK_SHIFT));
  if (ch == 0) return 0;
  return user_queue_push(m.hwnd, m.message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR, ch, m.lParam) ? 1 : 0;
}

// Shift comes from the guest's own 256-byte key array, not from g_keys; without an array the key
// counts as unshifted. A result of 1 means one 16-bit value was written to out.
u32 u_ToAscii(u32 vk, u32 /*scan*/, u32 key_state, u32 out, u32 /*flags*/) {
  if (out == 0 || !guest_span_ok(out, 2)) return 0;
  bool shift = false;
  if (key_state) {
    if (!guest_span_ok(key_state, 256)) return 0;
    shift = (rd8(key_state + VK_SHIFT) & 0x80) != 0;
  }
  const u32 ch = vk < 256 ? user_vk_char(vk, shift) : 0;
  if (ch == 0) return 0;
  wr16(out, static_cast<u16>(ch));
  return 1;
}

// Type 0 turns a virtual key into a scan code, type 1 does the reverse by a linear search, and
// type 2 gives a character. For 'A' (0x41) type 0 gives 0x1E, and type 1 turns 0x1E back into
// 0x41.
u32 u_MapVirtualKeyA(u32 code, u32 type) {
  switch (type) {
    case 0:
      return code < 256 ? kScan.of_vk[code] : 0;
    case 1:
      if (code == 0) return 0;
      for (u32 vk = 0; vk < 256; ++vk)
        if (kScan.of_vk[vk] == code) return vk;
      return 0;
    case 2:
      return code < 256 ? user_vk_char(code, false) : 0;
    default:
      return 0;
  }
}

// --- keyboard state ----------------------------------------------------------------------------
u32 u_GetKeyState(i32 vk) {
  const u32 k = static_cast<u32>(vk) & 0xFF;
  if (k == VK_LBUTTON) ++hle_lbutton_reads;
  // Bits 8 to 15 repeat the down bit, so the low 16 bits read as a negative SHORT while the key is
  // held: 0xFF80, or 0xFF81 with the toggle on. Callers may test the sign or the 0x8000 bit.
  return (g_keys[k] & 1) | (g_keys[k] & 0x80 ? 0xFF80u : 0);
}

u32 u_GetAsyncKeyState(i32 vk) {
  if (vk < 0 || vk >= 256) return 0;
  if (static_cast<u32>(vk) == VK_LBUTTON) ++hle_lbutton_reads;
  // Bit 15 is the present state and bit 0 the latch. After a quick tap the first call returns 1
  // and the second 0.
  const u32 r = (g_keys[vk] & 0x80 ? 0x8000u : 0) | g_pressed[vk];
  g_pressed[vk] = 0;
  return r;
}

u32 u_GetKeyboardState(u32 buffer) {
  if (!guest_span_ok(buffer, 256)) return 0;
  guest_copy_in(buffer, g_keys, 256);
  return 1;
}

u32 u_GetKeyNameTextA(u32 lParam, u32 buffer, i32 size) {
  // Negative sizes must be stopped here, since the cast to u32 below would turn them into huge
  // ones.
  if (size <= 0) return 0;
  // The scan code sits in bits 16 to 23 of a key message's lParam; the mask keeps seven of them.
  // 0x001C0001 gives 28, "Enter".
  const u32 scan = (lParam >> 16) & 0x7F;
  char one[2] = {0, 0};
  const char* name = scan < 89 ? kKeyNames[scan] : nullptr;
  if (!name) {
    // Scan 30 has no long name and becomes "A". A scan code in neither table leaves an empty
    // string, so the result is 0 characters.
    one[0] = scan < 55 ? kKeyChars[scan] : 0;
    name = one;
  }
  return user_copy_cut(buffer, static_cast<u32>(size), name);
}

// --- focus, capture, activation -----------------------------------------------------------------
u32 u_GetFocus() { return g_focus; }
u32 u_GetCapture() { return g_capture; }
u32 u_GetActiveWindow() { return g_active; }
u32 u_GetForegroundWindow() { return g_active; }
u32 u_GetDesktopWindow() { return kUserDesktop; }

// Returns the previous focus even when the handle is rejected. 0 is accepted and passed on, which
// takes the focus away from every window.
u32 u_SetFocus(u32 hwnd) {
  const u32 old = g_focus;
  if (hwnd != 0 && !user_window(hwnd)) return old;
  user_set_focus(hwnd);
  return old;
}

u32 u_SetCapture(u32 hwnd) {
  const u32 old = g_capture;
  g_capture = hwnd;
  return old;
}

u32 u_ReleaseCapture() {
  const u32 old = g_capture;
  // Cleared before the message goes out, so a handler that asks for the capture sees none, and one
  // that takes a new capture does not have it wiped on return.
  g_capture = 0;
  if (user_window(old)) hle_send(old, WM_CAPTURECHANGED, 0, 0);
  return 1;
}

// Unlike u_SetForegroundWindow it reports a dead handle with 0, but 0 also comes back when no
// window was active before.
u32 u_SetActiveWindow(u32 hwnd) {
  if (!user_window(hwnd)) return 0;
  const u32 old = g_active;
  g_active = hwnd;
  return old;
}

// Succeeds for any handle; only a live window becomes active.
u32 u_SetForegroundWindow(u32 hwnd) {
  if (user_window(hwnd)) g_active = hwnd;
  return 1;
}

// --- system colours, metrics and message boxes -------------------------------------------------
u32 u_GetSysColor(i32 index) { return gdi_system_colour(index); }

// The full-window and virtual-desktop sizes are answered with the plain screen size, and an index
// without a case gives 0.
u32 u_GetSystemMetrics(i32 index) {
  switch (index) {
    case 0:
    case 16:
    case 78:
      return static_cast<u32>(g_screen_w);
    case 1:
    case 17:
    case 79:
      return static_cast<u32>(g_screen_h);
    case 2:
    case 3:
      return 16;
    case 4:
      return 19;
    case 5:
    case 6:
    case 19:
    case 75:
    case 80:
      return 1;
    case 7:
    case 8:
    case 43:
      return 3;
    case 11:
    case 12:
    case 13:
    case 14:
      return 32;
    case 32:
    case 33:
    case 36:
    case 37:
      return 4;
    default:
      return 0;
  }
}

namespace {
const char* text_or_empty(u32 at) { return at ? guest_str(at) : ""; }
}  // namespace

// Shows nothing and does not wait: the text goes to stderr and an answer is picked from the button
// set in the low four bits of type. For type 0x24 the set is 4, Yes/No, and the answer 6 is Yes;
// set 5 answers Retry, and the default is OK.
u32 u_MessageBoxA(u32 /*hwnd*/, u32 text, u32 caption, u32 type) {
  std::fprintf(stderr, "[MessageBox] %s: %s\n", text_or_empty(caption), text_or_empty(text));
  switch (type & 0xF) {
    case 3:
    case 4:
      return 6;
    case 5:
      return 4;
    default:
      return 1;
  }
}

u32 u_MessageBoxIndirectA(u32 params) {
  if (!guest_span_ok(params, sizeof(MSGBOXPARAMSA))) return 0;
  const MSGBOXPARAMSA p = guest_read<MSGBOXPARAMSA>(params);
  std::fprintf(stderr, "[MessageBox] %s: %s\n", text_or_empty(p.lpszCaption), text_or_empty(p.lpszText));
  return 1;
}

u32 u_WindowFromPoint(i32 x, i32 y) { return window_at(x, y, nullptr, nullptr); }

// --- host input injection ------------------------------------------------------------------------
int hle_input_key(int down_flag, u32 virtual_key, u32 scan_code) {
  mach_enter();
  const u32 k = virtual_key & 0xFF, scan = scan_code & 0xFF;
  const u8 b = g_keys[k];
  if (down_flag) {
    if (!(b & 0x80)) g_pressed[k] = 1;
    // Auto-repeat must not flip the toggle, so it changes only if the key was up. Caps Lock goes
    // 0x00, 0x81 on press, 0x81 on repeat, 0x01 on release, then 0x80 on the next press.
    g_keys[k] = static_cast<u8>(0x80 | (b & 0x80 ? b & 1 : (b & 1) ^ 1));
  } else {
    g_keys[k] = b & 1;
  }
  // The side-neutral key is down while either side is held: with both Shifts down, releasing one
  // leaves VK_SHIFT down. This has to run before the VK_MENU tests below, which read the neutral
  // slot.
  if (const u32 g = fold_generic(k)) {
    const u32 left = g == VK_SHIFT ? 0xA0 : g == VK_CONTROL ? 0xA2 : 0xA4;
    if (down_flag && !down(g)) g_pressed[g] = 1;
    g_keys[g] = static_cast<u8>(((g_keys[left] | g_keys[left + 1]) & 0x80) | (g_keys[g] & 1));
  }
  // Repeat count 1, the scan code from bit 16, and bit 29 while Alt is held. With scan code 0x1E
  // and no Alt, a press gives 0x001E0001 and a release 0xC01E0001.
  u32 lParam = 1 | scan << 16 | (down(VK_MENU) ? 1u << 29 : 0);
  if (!down_flag) lParam |= 0xC0000000u;
  const bool sys = k == VK_MENU || k == VK_F10 || down(VK_MENU);
  const u32 message = down_flag ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
  const u32 target = g_focus ? g_focus : g_active;
  int posted = 0;
  if (target) posted = user_queue_push(target, message, k, lParam) ? 1 : 0;
  mach_leave();
  return posted;
}

// Sets or clears only the down bit: no message, latch, toggle or left/right folding, unlike
// hle_input_key. The returned pointer is the live array, not a copy.
u8* hle_input_key_state(u32 virtual_key, int down_flag) {
  mach_enter();
  u8& b = g_keys[virtual_key & 0xFF];
  b = static_cast<u8>(down_flag ? b | 0x80 : b & ~0x80);
  mach_leave();
  return g_keys;
}

// Host entry point for one mouse event in screen coordinates. Returns the window chosen as target,
// whether or not the queue took the message, or 0 if none was found.
u32 hle_input_mouse(u32 message, int x, int y) {
  mach_enter();
  g_cursor_x = x;
  g_cursor_y = y;
  // Button state changes before the message is built, so a button-down message carries its own
  // button in wParam and a button-up message does not. Releases keep the toggle bit.
  switch (message) {
    case 0x201:
      press_button(VK_LBUTTON);
      break;
    case 0x202:
      g_keys[VK_LBUTTON] &= 1;
      break;
    case 0x204:
      press_button(VK_RBUTTON);
      break;
    case 0x205:
      g_keys[VK_RBUTTON] &= 1;
      break;
    case 0x207:
      press_button(VK_MBUTTON);
      break;
    case 0x208:
      g_keys[VK_MBUTTON] &= 1;
      break;
    default:
      break;
  }
  int lx = 0, ly = 0;
  u32 target = 0;
  // A live capture window gets the event wherever the pointer is, so lx and ly may be negative or
  // beyond its size. If the captured handle is dead, the ordinary hit test decides.
  if (const tov_user_window* c = user_window(g_capture)) {
    i32 ox, oy;
    user_screen_origin(c, &ox, &oy);
    target = g_capture;
    lx = x - ox;
    ly = y - oy;
  } else {
    target = window_at(x, y, &lx, &ly);
  }
  if (target) {
    const u32 mk = (down(VK_LBUTTON) ? 0x01 : 0) | (down(VK_RBUTTON) ? 0x02 : 0) |
                   (down(VK_SHIFT) ? 0x04 : 0) | (down(VK_CONTROL) ? 0x08 : 0) |
                   (down(VK_MBUTTON) ? 0x10 : 0);
    // The mask keeps a negative x out of the y half: x -5 and y 3 pack to 0x0003FFFB.
    user_queue_push(target, message, mk, static_cast<u32>(ly) << 16 | (static_cast<u32>(lx) & 0xFFFF));
  }
  mach_leave();
  return target;
}

void hle_input_cursor(int x, int y) {
  mach_enter();
  g_cursor_x = x;
  g_cursor_y = y;
  mach_leave();
}

int hle_cursor_shown() { return g_cursor_shown >= 0 ? 1 : 0; }
u32 hle_current_cursor() { return g_current_cursor; }

// The result points into g_cursors, so its contents change when the table does, for example when
// user_input_reset zeroes it.
const tov_user_cursor* hle_cursor_image(u32 handle) {
  for (u32 i = 0; i < g_ncursors && i < kUserCursors; ++i)
    if (g_cursors[i].handle == handle) return &g_cursors[i];
  return nullptr;
}

// --- read-only window queries ----------------------------------------------------------------------
u32 hle_window_at(int x, int y, int* local_x, int* local_y) {
  mach_enter();
  const u32 r = window_at(x, y, local_x, local_y);
  mach_leave();
  return r;
}

u32 hle_focus_window() {
  mach_enter();
  const u32 r = g_focus ? g_focus : g_active;
  mach_leave();
  return r;
}

int hle_is_window(u32 hwnd) {
  mach_enter();
  const int r = user_window(hwnd) ? 1 : 0;
  mach_leave();
  return r;
}

// Each output pointer may be null, and none is written for a dead handle. Right and bottom are
// exclusive: left 100 with width 50 gives right 150.
int hle_window_screen_rect(u32 hwnd, int* left, int* top, int* right, int* bottom) {
  mach_enter();
  int r = 0;
  if (const tov_user_window* w = user_window(hwnd)) {
    i32 x, y;
    user_screen_origin(w, &x, &y);
    if (left) *left = x;
    if (top) *top = y;
    if (right) *right = x + w->w;
    if (bottom) *bottom = y + w->h;
    r = 1;
  }
  mach_leave();
  return r;
}

// Returns the name held in the class table, not a copy, and an empty string for a dead handle.
const char* hle_window_class(u32 hwnd) {
  mach_enter();
  const tov_user_window* w = user_window(hwnd);
  const char* r = w ? g_cls[w->cls].name : "";
  mach_leave();
  return r;
}

u32 hle_window_parent(u32 hwnd) {
  mach_enter();
  const u32 r = u_GetParent(hwnd);
  mach_leave();
  return r;
}

// Looks at direct children only and stops at the first match in slot order, so with duplicate ids
// the lowest slot wins.
u32 hle_dialog_item(u32 dialog, u32 id) {
  mach_enter();
  u32 r = 0;
  for (u32 s = 1; s < kUserWindows && r == 0; ++s)
    if (g_win[s].used && g_win[s].parent == dialog && g_win[s].id == id) r = g_win[s].hwnd;
  mach_leave();
  return r;
}

u32 hle_window_style(u32 hwnd) {
  mach_enter();
  const tov_user_window* w = user_window(hwnd);
  const u32 r = w ? w->style : 0;
  mach_leave();
  return r;
}

// "First" is by slot number, not by created_seq; only windows without a parent count.
u32 hle_first_hwnd() {
  mach_enter();
  u32 r = 0;
  for (u32 s = 1; s < kUserWindows && r == 0; ++s)
    if (g_win[s].used && g_win[s].parent == 0) r = g_win[s].hwnd;
  mach_leave();
  return r;
}

// --- functions answered with a constant ----------------------------------------------------------
u32 u_TranslateAcceleratorA(u32 /*hwnd*/, u32 /*table*/, u32 /*msg*/) { return 0; }
u32 u_WaitForInputIdle(u32 /*process*/, u32 /*ms*/) { return 0; }
u32 u_TrackPopupMenu(u32 /*menu*/, u32 /*flags*/, i32 /*x*/, i32 /*y*/, i32 /*reserved*/, u32 /*hwnd*/,
                     u32 /*rect*/) {
  return 0;
}
u32 u_WinHelpA(u32 /*hwnd*/, u32 /*file*/, u32 /*command*/, u32 /*data*/) { return 0; }
u32 u_ImmGetContext(u32 /*hwnd*/) { return 0; }
u32 u_ImmAssociateContext(u32 /*hwnd*/, u32 /*context*/) { return 0; }
u32 u_ImmNotifyIME(u32 /*context*/, u32 /*action*/, u32 /*index*/, u32 /*value*/) { return 0; }
u32 u_ImmGetCompositionStringA(u32 /*context*/, u32 /*index*/, u32 /*buffer*/, u32 /*length*/) { return 0; }
u32 u_ImmGetCandidateListA(u32 /*context*/, u32 /*index*/, u32 /*list*/, u32 /*length*/) { return 0; }
u32 u_CloseClipboard() { return 1; }
u32 u_OpenClipboard(u32 /*hwnd*/) { return 1; }
u32 u_RegisterHotKey(u32 /*hwnd*/, i32 /*id*/, u32 /*modifiers*/, u32 /*vk*/) { return 1; }
u32 u_UnregisterHotKey(u32 /*hwnd*/, i32 /*id*/) { return 1; }
// The rectangle is left as it is, so the guest ends up with a window size equal to the client size
// it asked for.
u32 u_AdjustWindowRect(u32 /*rect*/, u32 /*style*/, u32 /*menu*/) { return 1; }
u32 u_AdjustWindowRectEx(u32 /*rect*/, u32 /*style*/, u32 /*menu*/, u32 /*exstyle*/) { return 1; }
u32 u_HiliteMenuItem(u32 /*hwnd*/, u32 /*menu*/, u32 /*item*/, u32 /*flags*/) { return 1; }
u32 u_ClipCursor(u32 /*rect*/) { return 1; }
u32 u_MessageBeep(u32 /*type*/) { return 1; }
u32 u_LockWindowUpdate(u32 /*hwnd*/) { return 1; }
u32 u_DrawMenuBar(u32 /*hwnd*/) { return 1; }
u32 u_ImmSetOpenStatus(u32 /*context*/, u32 /*open*/) { return 1; }
u32 u_ImmReleaseContext(u32 /*hwnd*/, u32 /*context*/) { return 1; }
// A fixed non-zero handle, because a guest takes 0 as a failed load.
u32 u_LoadIconA(u32 /*instance*/, u32 /*name*/) { return 0x1C000001; }
u32 u_LoadAcceleratorsA(u32 /*instance*/, u32 /*name*/) { return 0x1C000005; }

// --- reset -------------------------------------------------------------------------------------------
void user_input_reset() {
  std::memset(g_keys, 0, sizeof g_keys);
  std::memset(g_pressed, 0, sizeof g_pressed);
  hle_lbutton_reads = 0;
  g_cursor_x = g_cursor_y = 0;
  g_cursor_shown = 0;
  g_current_cursor = 0;
  std::memset(g_cursors, 0, sizeof g_cursors);
  g_ncursors = 0;
}
TOV_ON_RESET(user_input_reset);
