// The procedures of the built-in control classes. They keep their state in the window record,
// answer the messages dialogs and the game use, and notify their parent; none draws pixels:
// owner-drawn ones ask their parent to draw through WM_DRAWITEM.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hle/user32/user32_api.h"
#include "hle/user32/user32_periph.h"
#include "runtime/memory.h"
#include "runtime/win32_constants.h"

namespace {

// Implements the window procedures of the built-in controls. Each p_ function finds its window
// record by handle, switches on the message and passes what it does not answer to user_def_proc;
// list and combo boxes offer each message to user_list_msg first. State lives in the record's
// control part, whose eight spare words are reached through word(). Changes mark the window for
// repainting with user_flag_whole, and WM_PAINT clears the pending flag. Telling the parent or
// moving focus or capture can run guest code that destroys the control, so a record pointer held
// across such a call may be stale and must be looked up again.
constexpr u32 kDrawItemDc = 0x0DC00001;

u32& word(tov_user_window* w, tov_control_word which) { return w->control.words[which]; }

bool focused(const tov_user_window* w) { return g_focus == w->hwnd; }

// Sign-extends, because mouse coordinates go negative while a captured pointer is left of or above
// the control: 0xFFFB is -5.
i16 lo16(u32 v) { return static_cast<i16>(v & 0xFFFF); }
i16 hi16(u32 v) { return static_cast<i16>(v >> 16); }

// WM_COMMAND to a live parent; false when the control died meanwhile.
bool notify(u32 hwnd, u32 code) {
  const tov_user_window* w = user_window(hwnd);
  if (!w) return false;
  // The code goes in the high word and the control id in the low word: EN_CHANGE (0x300) from id 5
  // gives 0x03000005.
  if (user_window(w->parent)) hle_send(w->parent, WM_COMMAND, code << 16 | (w->id & 0xFFFF), hwnd);
  // Looked up afresh, as the parent may have destroyed the control while it handled the message.
  return user_window(hwnd) != nullptr;
}

// The parent draws one item of an owner-drawn control.
void draw_item(u32 hwnd, u32 type, u32 item, u32 state, const RECT& r, u32 data) {
  const tov_user_window* w = user_window(hwnd);
  if (!w || !user_window(w->parent)) return;
  // The action 1 is ODA_DRAWENTIRE: the parent is asked to draw the whole item, whatever changed.
  const DRAWITEMSTRUCT d{type, w->id, item, 1, state, hwnd, kDrawItemDc, r, data};
  // The parent reads the structure through a guest address, so it is copied to scratch memory. The
  // space is released once the send returns; the address is not valid after that.
  const u32 mark = hle_scratch_mark();
  hle_send(w->parent, WM_DRAWITEM, w->id, hle_scratch_copy(&d, sizeof d));
  hle_scratch_release(mark);
}

// Clears the pending-paint flag of a window that may have died.
u32 painted(u32 hwnd) {
  if (tov_user_window* w = user_window(hwnd)) w->update_pending = 0;
  return 0;
}

// --- Button ------------------------------------------------------------------------------------
enum : u32 {
  BS_PUSHBUTTON = 0,
  BS_DEFPUSHBUTTON = 1,
  BS_AUTOCHECKBOX = 3,
  BS_RADIOBUTTON = 4,
  BS_AUTO3STATE = 6,
  BS_GROUPBOX = 7,
  BS_AUTORADIOBUTTON = 9,
  BS_OWNERDRAW = 11,
};
constexpr u32 BM_GETSTATE = 0xF2, BM_SETSTATE = 0xF3, BM_SETSTYLE = 0xF4, BM_CLICK = 0xF5;

// The low four bits hold one number, not flags, so types must be compared whole: 9 (auto radio)
// contains the bit of 1 (default push button).
u32 button_type(const tov_user_window* w) { return w->style & 0xF; }

// The handle must belong to a live window, as the record is used without a check. Push buttons
// have no case here: they are only repainted and reported to the parent.
void click(u32 hwnd) {
  tov_user_window* w = user_window(hwnd);
  switch (button_type(w)) {
    case BS_AUTOCHECKBOX:
      w->control.check = w->control.check ? 0 : 1;
      break;
    case BS_AUTO3STATE:
      // Cycles 0, 1, 2 and back to 0.
      w->control.check = (w->control.check + 1) % 3;
      break;
    case BS_AUTORADIOBUTTON:
      // Clears the other checked radio buttons under the same parent before this one is set, so
      // the parent finds one checked when it is told. Manual radio buttons are cleared too.
      for (u32 s = 1; s < kUserWindows; ++s) {
        tov_user_window& o = g_win[s];
        const u32 t = o.style & 0xF;
        if (&o == w || !o.used || o.kind != TOV_KIND_BUTTON || o.parent != w->parent || !o.control.check ||
            (t != BS_RADIOBUTTON && t != BS_AUTORADIOBUTTON))
          continue;
        o.control.check = 0;
        user_flag_whole(&o);
      }
      w->control.check = 1;
      break;
  }
  user_flag_whole(w);
  // BN_CLICKED. It comes last, when the new check state is in place and w is no longer needed.
  notify(hwnd, 0);
}

}  // namespace

u32 p_Button(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  const u32 type = button_type(w);
  switch (message) {
    case WM_PAINT:
      if (type == BS_OWNERDRAW) {
        // Builds the ODS_ bits for the parent: 0x1 selected, 0x4 disabled, 0x10 focused.
        u32 state = 0;
        if (w->style & WS_DISABLED) state |= 0x4;
        if (word(w, CTL_PUSHED)) state |= 0x1;
        if (focused(w)) state |= 0x10;
        // Type 4 is ODT_BUTTON. The record must not be used after this call, and painted() looks
        // the window up again.
        draw_item(hwnd, 4, 0, state, RECT{0, 0, w->w, w->h}, 0);
      }
      return painted(hwnd);
    case WM_GETDLGCODE:
      // DLGC_ codes tell the dialog code what the button is: 0x10 default push button, 0x2000
      // button, 0x40 radio button.
      if (type == BS_DEFPUSHBUTTON) return 0x10;
      if (type == BS_PUSHBUTTON || type == BS_OWNERDRAW) return 0x2000;
      if (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) return 0x40;
      return 0;
    case BM_GETCHECK:
      return w->control.check;
    case BM_SETCHECK:
      // Stores the value as given, without clearing siblings or telling the parent. Whoever checks
      // a radio button this way must clear the others, as shim_check_radio_button does.
      w->control.check = wParam;
      user_flag_whole(w);
      return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
    case WM_ENABLE:
      user_flag_whole(w);
      return 0;
    case BM_GETSTATE:
      // The check state takes the low two bits, pushed is 0x4 and focus is 0x8: a checked button
      // with the focus answers 9.
      return w->control.check | (focused(w) ? 0x8 : 0) | (word(w, CTL_PUSHED) ? 0x4 : 0);
    case BM_SETSTATE:
      word(w, CTL_PUSHED) = wParam != 0;
      user_flag_whole(w);
      return 0;
    case BM_SETSTYLE:
      // Replaces only the low 16 bits, which hold the button styles; the WS_ bits above them stay.
      w->style = (w->style & 0xFFFF0000u) | (wParam & 0xFFFF);
      user_flag_whole(w);
      return 0;
    case BM_CLICK:
      click(hwnd);
      return 0;
    case WM_KEYUP:
      // The space bar clicks on release, like the mouse button.
      if (wParam == VK_SPACE) click(hwnd);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      if (type == BS_GROUPBOX) return 0;
      // Set before the capture and focus calls, after which w may no longer be valid.
      word(w, CTL_PUSHED) = 1;
      u_SetCapture(hwnd);
      user_set_focus(hwnd);
      if ((w = user_window(hwnd)) != nullptr) user_flag_whole(w);
      return 0;
    case WM_LBUTTONUP: {
      // The flag is read and cleared before the capture is released, so code run by the release
      // already finds the button up.
      const bool was_pushed = word(w, CTL_PUSHED) != 0;
      word(w, CTL_PUSHED) = 0;
      if (g_capture == hwnd) u_ReleaseCapture();
      if ((w = user_window(hwnd)) == nullptr) return 0;
      user_flag_whole(w);
      const i32 x = lo16(lParam), y = hi16(lParam);
      // Counts as a click only if the press began on this button and the pointer is still inside:
      // at a width of 80, x = 79 clicks and x = 80 does not.
      if (was_pushed && x >= 0 && x < w->w && y >= 0 && y < w->h) click(hwnd);
      return 0;
    }
  }
  return user_def_proc(hwnd, message, wParam, lParam);
}

// --- Static ------------------------------------------------------------------------------------
namespace {
constexpr u32 SS_OWNERDRAW = 0xD, SS_NOTIFY = 0x100;
constexpr u32 STM_SETIMAGE = 0x172, STM_GETIMAGE = 0x173;
}  // namespace

u32 p_Static(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_PAINT:
      // The low five bits hold the static type as one number, so they are masked and compared
      // whole. Type 5 is ODT_STATIC.
      if ((w->style & 0x1F) == SS_OWNERDRAW) draw_item(hwnd, 5, 0, 0, RECT{0, 0, w->w, w->h}, 0);
      return painted(hwnd);
    case WM_NCHITTEST:
      // HTCLIENT with SS_NOTIFY, else HTTRANSPARENT, which lets the mouse pass to the window
      // behind the label.
      return (w->style & SS_NOTIFY) ? 1 : 0xFFFFFFFFu;
    case STM_SETIMAGE: {
      // Only the handle is stored. The previous one goes back to the caller, who can then free it.
      const u32 old = word(w, CTL_IMAGE);
      word(w, CTL_IMAGE) = lParam;
      return old;
    }
    case STM_GETIMAGE:
      return word(w, CTL_IMAGE);
    case WM_LBUTTONDOWN:
      if (w->style & SS_NOTIFY) notify(hwnd, 0);
      return 0;
  }
  return user_def_proc(hwnd, message, wParam, lParam);
}

// --- Edit --------------------------------------------------------------------------------------
namespace {
constexpr u32 ES_MULTILINE = 0x4, ES_READONLY = 0x800;
constexpr u32 EN_SETFOCUS = 0x100, EN_KILLFOCUS = 0x200, EN_CHANGE = 0x300, EN_UPDATE = 0x400;
constexpr u32 EM_GETSEL = 0xB0, EM_SETSEL = 0xB1, EM_GETMODIFY = 0xB8, EM_GETLINECOUNT = 0xBA,
              EM_REPLACESEL = 0xC2, EM_LIMITTEXT = 0xC5, EM_SETREADONLY = 0xCF, EM_GETLIMITTEXT = 0xD5;

u32 text_length(const tov_user_window* w) { return static_cast<u32>(std::strlen(w->text)); }

// Equal start and end mean an empty selection, which is how the caret is stored.
void set_caret(tov_user_window* w, u32 at) { word(w, CTL_SEL_START) = word(w, CTL_SEL_END) = at; }

// Removes `n` characters at `at`.
void erase(tov_user_window* w, u32 at, u32 n) {
  const u32 len = text_length(w);
  // The + 1 takes the terminator along: removing 2 characters at 1 from "abcdef" moves the 4 bytes
  // of "def" and its end. Callers must keep at + n within the text.
  std::memmove(w->text + at, w->text + at + n, len - at - n + 1);
}

// Removes the selection; the caret goes to its start.
void remove_selection(tov_user_window* w) {
  const u32 start = word(w, CTL_SEL_START), end = word(w, CTL_SEL_END);
  if (end > start) erase(w, start, end - start);
  set_caret(w, start);
}

}  // namespace

u32 p_Edit(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  // The length on entry. Cases that remove text first must measure again.
  const u32 len = text_length(w);
  switch (message) {
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      if (!notify(hwnd, message == WM_SETFOCUS ? EN_SETFOCUS : EN_KILLFOCUS)) return 0;
      user_flag_whole(user_window(hwnd));
      return 0;
    case WM_SETTEXT: {
      // The host copy belongs to this case and is freed below. Null gives an empty text, and
      // snprintf cuts longer text at kUserTextMax characters.
      char* text = user_guest_strdup(lParam);
      std::snprintf(w->text, sizeof w->text, "%s", text ? text : "");
      std::free(text);
      set_caret(w, text_length(w));
      user_flag_whole(w);
      notify(hwnd, EN_CHANGE);
      return 1;
    }
    case EM_GETLINECOUNT:
      // The text is always treated as one line, even with ES_MULTILINE.
      return 1;
    case WM_PAINT:
      return painted(hwnd);
    case WM_GETDLGCODE:
      // 0x83 asks for arrows, Tab and characters; multiline edits also ask for all other keys
      // (0x4).
      return 0x83 | ((w->style & ES_MULTILINE) ? 0x4 : 0);
    case EM_GETSEL: {
      const u32 start = word(w, CTL_SEL_START), end = word(w, CTL_SEL_END);
      // Both output addresses are optional. The return value packs the same pair: a selection from
      // 2 to 5 gives 0x00050002.
      if (wParam && guest_span_ok(wParam, 4)) wr32(wParam, start);
      if (lParam && guest_span_ok(lParam, 4)) wr32(lParam, end);
      return end << 16 | (start & 0xFFFF);
    }
    case EM_SETSEL: {
      // A negative start drops the selection and puts the caret at the end of the text.
      if (static_cast<i32>(wParam) < 0) {
        set_caret(w, len);
        return 0;
      }
      u32 start = std::min(wParam, len);
      // A negative end means the end of the text, so 0 and -1 select everything. Both ends are
      // clamped and then put in order: 8 and 3 become 3 to 8.
      u32 end = static_cast<i32>(lParam) < 0 ? len : std::min(lParam, len);
      if (end < start) std::swap(start, end);
      word(w, CTL_SEL_START) = start;
      word(w, CTL_SEL_END) = end;
      return 0;
    }
    case EM_REPLACESEL: {
      remove_selection(w);
      char* insert = user_guest_strdup(lParam);
      // Measured again, as removing the selection may have shortened the text.
      const u32 at = word(w, CTL_SEL_START), now = text_length(w);
      // Cuts the insertion to the room left: with 500 characters present, 11 of 20 go in.
      // text_limit plays no part here; only typed characters obey it.
      const u32 n = std::min<u32>(insert ? static_cast<u32>(std::strlen(insert)) : 0, kUserTextMax - now);
      // Opens the gap first and moves the tail with its terminator, so the text stays terminated
      // even when nothing is inserted.
      std::memmove(w->text + at + n, w->text + at, now - at + 1);
      if (n) std::memcpy(w->text + at, insert, n);
      std::free(insert);
      set_caret(w, at + n);
      notify(hwnd, EN_CHANGE);
      return 0;
    }
    case EM_GETMODIFY:
      return 0;
    case EM_LIMITTEXT:
      // 0 restores the limit a control has at creation.
      w->control.text_limit = wParam ? wParam : 0x7FFFFFFE;
      return 0;
    case EM_SETREADONLY:
      w->style = wParam ? w->style | ES_READONLY : w->style & ~ES_READONLY;
      return 1;
    case EM_GETLIMITTEXT:
      return w->control.text_limit;
    case WM_KEYDOWN: {
      // The selection start serves as the caret, so the cursor keys below also collapse a
      // selection.
      const u32 caret = word(w, CTL_SEL_START);
      switch (wParam) {
        case VK_LEFT:
          set_caret(w, caret ? caret - 1 : 0);
          break;
        case VK_RIGHT:
          set_caret(w, std::min(caret + 1, len));
          break;
        case VK_HOME:
          set_caret(w, 0);
          break;
        case VK_END:
          set_caret(w, len);
          break;
        case VK_DELETE:
          if (caret < len) {
            erase(w, caret, 1);
            set_caret(w, caret);
            if (!notify(hwnd, EN_CHANGE)) return 0;
            // The parent was just told, so the pointer is fetched again for the repaint below.
            w = user_window(hwnd);
          }
          break;
      }
      user_flag_whole(w);
      return 0;
    }
    case WM_CHAR: {
      if (w->style & ES_READONLY) return 0;
      remove_selection(w);
      const u32 caret = word(w, CTL_SEL_START), now = text_length(w);
      if (wParam == 8) {
        if (caret > 0) {
          erase(w, caret - 1, 1);
          set_caret(w, caret - 1);
        }
      } else if (wParam >= 32 && now + 1 < sizeof w->text && now + 1 <= w->control.text_limit) {
        // The room test keeps the text at 511 characters plus terminator. Typing b into "ac" at
        // caret 1 moves 2 bytes, the c and the terminator, before b is stored.
        std::memmove(w->text + caret + 1, w->text + caret, now - caret + 1);
        w->text[caret] = static_cast<char>(wParam);
        set_caret(w, caret + 1);
      }
      user_flag_whole(w);
      // EN_UPDATE comes before EN_CHANGE, and the second is sent only if the control survived the
      // first.
      if (notify(hwnd, EN_UPDATE)) notify(hwnd, EN_CHANGE);
      return 0;
    }
    case WM_LBUTTONDOWN:
      user_set_focus(hwnd);
      return 0;
  }
  return user_def_proc(hwnd, message, wParam, lParam);
}

// --- ListBox and ComboBox ----------------------------------------------------------------------
namespace {
constexpr u32 LBS_NOTIFY = 0x1;
// Covers the fixed (0x10) and variable (0x20) owner-draw styles, whose bits are the same for list
// boxes and combo boxes.
constexpr u32 kOwnerDrawStyles = 0x30;
constexpr u32 CB_LIMITTEXT = 0x141, CB_SHOWDROPDOWN = 0x14F, CB_GETDROPPEDCONTROLRECT = 0x152,
              CB_SETEXTENDEDUI = 0x155, CB_GETEXTENDEDUI = 0x156, CB_GETDROPPEDSTATE = 0x157;

// Does no bounds check: i must be below item_count.
const tov_user_item& item(const tov_user_window* w, u32 i) {
  return static_cast<const tov_user_item*>(w->items)[i];
}

void paint_list(u32 hwnd) {
  tov_user_window* w = user_window(hwnd);
  if (w->style & kOwnerDrawStyles) {
    const i32 h = user_item_height(w);
    // One extra row covers an item that is only partly visible: a height of 100 with items of 13
    // gives 7 + 1 rows. The index test below ends the loop when the list is shorter.
    const i32 rows = w->h / h + 1;
    for (i32 row = 0; row < rows; ++row) {
      // Every draw runs the parent's code, which may destroy the list or change its items, so the
      // record is fetched anew for each row.
      if (!(w = user_window(hwnd))) return;
      const i32 index = w->control.top_index + row;
      if (index < 0 || static_cast<u32>(index) >= w->item_count) break;
      const u32 state = index == w->control.selection ? 1 : 0;
      draw_item(hwnd, 2, static_cast<u32>(index), state, RECT{0, row * h, w->w, (row + 1) * h},
                item(w, static_cast<u32>(index)).data);
    }
  }
  painted(hwnd);
}

void paint_combo(u32 hwnd) {
  const tov_user_window* w = user_window(hwnd);
  if (w->style & kOwnerDrawStyles) {
    // With nothing selected this is -1: the parent then gets item 0xFFFFFFFF and data 0.
    const i32 sel = w->control.selection;
    const u32 data =
        sel >= 0 && static_cast<u32>(sel) < w->item_count ? item(w, static_cast<u32>(sel)).data : 0;
    // Type 3 is ODT_COMBOBOX, and 0x1000 marks the selection field instead of a list row. The
    // rectangle keeps 3 pixels free at the left, top and bottom and 19 at the right: a width of
    // 120 gives 3 to 101.
    draw_item(hwnd, 3, static_cast<u32>(sel), 0x1000 | (focused(w) ? 0x10 : 0),
              RECT{3, 3, w->w - 19, w->h - 3}, data);
  }
  painted(hwnd);
}

// Moves the selection one item up or down within the list; false when the list is empty.
bool step_selection(tov_user_window* w, u32 key) {
  if (w->item_count == 0) return false;
  const i32 last = static_cast<i32>(w->item_count) - 1;
  // From no selection (-1) both keys lead to item 0. At either end the selection stays put, yet
  // the result is still true, so the caller notifies the parent all the same.
  w->control.selection = std::clamp(w->control.selection + (key == VK_UP ? -1 : 1), 0, last);
  user_flag_whole(w);
  return true;
}

}  // namespace

u32 p_ListBox(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  int handled = 0;
  // The messages that list and combo boxes share are answered here; handled tells a real result of
  // 0 from a message that was not taken.
  const u32 r = user_list_msg(w, message, wParam, lParam, &handled);
  if (handled) return r;
  switch (message) {
    case WM_PAINT:
      paint_list(hwnd);
      return 0;
    case WM_GETDLGCODE:
      return 3;
    case WM_KEYDOWN:
      // The order of the conditions matters: the selection moves even without LBS_NOTIFY, which
      // only decides whether the parent hears of it (1 is LBN_SELCHANGE).
      if ((wParam == VK_UP || wParam == VK_DOWN) && step_selection(w, wParam) && (w->style & LBS_NOTIFY))
        notify(hwnd, 1);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      user_set_focus(hwnd);
      if (!(w = user_window(hwnd))) return 0;
      // Counts rows from the first visible item: with top_index 4 and items of 13, y = 30 falls in
      // row 2 and gives item 6.
      const i32 index = w->control.top_index + hi16(lParam) / user_item_height(w);
      // Clicks below the last item change nothing, and a click on the selected item sends no
      // second LBN_SELCHANGE.
      if (index >= 0 && static_cast<u32>(index) < w->item_count && index != w->control.selection) {
        w->control.selection = index;
        user_flag_whole(w);
        if ((w->style & LBS_NOTIFY) && !notify(hwnd, 1)) return 0;
      }
      // A double click on a new item thus sends LBN_SELCHANGE first and LBN_DBLCLK (2) after it.
      // The window is looked up again between the two.
      if (message == WM_LBUTTONDBLCLK && (w = user_window(hwnd)) && (w->style & LBS_NOTIFY)) notify(hwnd, 2);
      return 0;
    }
  }
  return user_def_proc(hwnd, message, wParam, lParam);
}

u32 p_ComboBox(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  int handled = 0;
  const u32 r = user_list_msg(w, message, wParam, lParam, &handled);
  if (handled) return r;
  switch (message) {
    case WM_PAINT:
      paint_combo(hwnd);
      return 0;
    case CB_SETEXTENDEDUI:
    case CB_GETEXTENDEDUI:
      return 0;
    case WM_KEYDOWN:
      if ((wParam == VK_UP || wParam == VK_DOWN) && step_selection(w, wParam)) {
        // The text field follows the selection before the parent is told, so a parent that reads
        // the text on CBN_SELCHANGE gets the new one.
        std::snprintf(w->text, sizeof w->text, "%s", item(w, static_cast<u32>(w->control.selection)).text);
        notify(hwnd, 1);
      }
      return 0;
    case CB_SHOWDROPDOWN:
      // The open list exists only as this flag. The parent gets CBN_DROPDOWN (7) or CBN_CLOSEUP
      // (8).
      word(w, CTL_PUSHED) = wParam != 0;
      notify(hwnd, wParam ? 7 : 8);
      return 1;
    case CB_LIMITTEXT:
      return 1;
    case CB_GETDROPPEDCONTROLRECT: {
      if (!guest_span_ok(lParam, sizeof(RECT))) return 0;
      i32 x, y;
      user_screen_origin(w, &x, &y);
      // Screen coordinates of the control itself, the same whether the list is open or closed.
      guest_write(lParam, RECT{x, y, x + w->w, y + w->h});
      return 1;
    }
    case CB_GETDROPPEDSTATE:
      return word(w, CTL_PUSHED);
    case WM_LBUTTONDOWN: {
      user_set_focus(hwnd);
      if (!(w = user_window(hwnd))) return 0;
      // Each press toggles the open state.
      const bool open = !word(w, CTL_PUSHED);
      word(w, CTL_PUSHED) = open;
      notify(hwnd, open ? 7 : 8);
      return 0;
    }
  }
  return user_def_proc(hwnd, message, wParam, lParam);
}

// --- Trackbar ----------------------------------------------------------------------------------
namespace {
constexpr u32 TBS_VERT = 0x2;
constexpr u32 TBM_GETPOS = 0x400, TBM_GETRANGEMIN = 0x401, TBM_GETRANGEMAX = 0x402, TBM_SETPOS = 0x405,
              TBM_SETRANGE = 0x406, TBM_SETRANGEMIN = 0x407, TBM_SETRANGEMAX = 0x408,
              TBM_GETTHUMBRECT = 0x419, TBM_GETCHANNELRECT = 0x41A;

// Tests the lower bound first and so has a defined result even if the guest sets a minimum above
// the maximum, which std::clamp does not allow: with 10 and 5, a value of 7 gives 10.
i32 clamp_range(const tov_user_window* w, i32 v) {
  const i32 lo = w->control.range_min, hi = w->control.range_max;
  return v < lo ? lo : (v > hi ? hi : v);
}

void scroll(u32 hwnd, u32 wParam) {
  const tov_user_window* w = user_window(hwnd);
  if (w && user_window(w->parent))
    hle_send(w->parent, (w->style & TBS_VERT) ? WM_VSCROLL : WM_HSCROLL, wParam, hwnd);
}

// The position under the pointer while dragging, or at the button-up.
void track(u32 hwnd, u32 lParam, bool up) {
  // The caller must have checked that the window is alive.
  tov_user_window* w = user_window(hwnd);
  const i64 lo = w->control.range_min, hi = w->control.range_max;
  // The travel is the width less the 10-pixel thumb, and at least 1 so that the division below is
  // valid.
  const i64 span = w->w < 11 ? 1 : w->w - 10;
  const i64 x = lo16(lParam);
  // Maps the thumb's centre to a position, with span / 2 for rounding: width 110, range 0 to 100
  // and x = 55 give (100 * 50 + 50) / 100 = 50. 64 bits hold the product for wide ranges.
  const i64 at = lo + ((hi - lo) * (x - 5) + span / 2) / span;
  w->control.position = clamp_range(w, static_cast<i32>(std::clamp<i64>(at, INT32_MIN, INT32_MAX)));
  user_flag_whole(w);
  const u32 pos = static_cast<u32>(w->control.position) << 16;
  // TB_THUMBPOSITION (4) on release, TB_THUMBTRACK (5) while dragging. The high word carries only
  // the low 16 bits of the position; TBM_GETPOS gives the full value.
  scroll(hwnd, pos | (up ? 4 : 5));
  if (!up || !(w = user_window(hwnd))) return;
  // Cleared before the capture is released, so that further mouse moves no longer drag.
  // TB_ENDTRACK (8) closes the sequence if the control is still alive.
  word(w, CTL_PUSHED) = 0;
  if (g_capture == hwnd) u_ReleaseCapture();
  if (user_window(hwnd)) scroll(hwnd, 8);
}

}  // namespace

u32 p_Trackbar(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  tov_user_control& c = w->control;
  switch (message) {
    case WM_PAINT:
      return painted(hwnd);
    case WM_LBUTTONDOWN:
      u_SetCapture(hwnd);
      word(w, CTL_PUSHED) = 1;
      user_set_focus(hwnd);
      if (user_window(hwnd)) track(hwnd, lParam, false);
      return 0;
    case WM_MOUSEMOVE:
      // Moves count only between a press and its release.
      if (word(w, CTL_PUSHED)) track(hwnd, lParam, false);
      return 0;
    case WM_LBUTTONUP:
      track(hwnd, lParam, true);
      return 0;
    case TBM_GETPOS:
      return static_cast<u32>(c.position);
    case TBM_GETRANGEMIN:
      return static_cast<u32>(c.range_min);
    case TBM_GETRANGEMAX:
      return static_cast<u32>(c.range_max);
    case TBM_SETPOS:
      // wParam only decides whether to repaint; the position is clamped and stored either way.
      c.position = clamp_range(w, static_cast<i32>(lParam));
      if (wParam) user_flag_whole(w);
      return 0;
    case TBM_SETRANGE:
      c.range_min = lo16(lParam);
      c.range_max = static_cast<i32>(lParam >> 16);
      if (wParam) user_flag_whole(w);
      return 0;
    case TBM_SETRANGEMIN:
      c.range_min = static_cast<i32>(lParam);
      return 0;
    case TBM_SETRANGEMAX:
      c.range_max = static_cast<i32>(lParam);
      return 0;
    case 0x414:
    case 0x415:
    case 0x417:
      return 0;
    case 0x418:
    case 0x41F:
      return 1;
    case TBM_GETTHUMBRECT: {
      if (!guest_span_ok(lParam, sizeof(RECT))) return 0;
      // An empty or reversed range counts as 1 to avoid a division by zero, and the difference is
      // taken in 64 bits.
      const i64 range = c.range_max <= c.range_min ? 1 : i64{c.range_max} - c.range_min;
      // The inverse of track(): at width 110 and range 0 to 100, position 50 puts the thumb at 50
      // to 60, whose centre 55 maps back to 50.
      const i32 x = static_cast<i32>(i64{w->w - 10} * (c.position - c.range_min) / range);
      guest_write(lParam, RECT{x, 0, x + 10, w->h});
      return 0;
    }
    case TBM_GETCHANNELRECT:
      // A strip 4 pixels high, set in by half a thumb on each side, so it spans the path of the
      // thumb's centre.
      if (guest_span_ok(lParam, sizeof(RECT)))
        guest_write(lParam, RECT{5, w->h / 2 - 2, w->w - 5, w->h / 2 + 2});
      return 0;
  }
  return user_def_proc(hwnd, message, wParam, lParam);
}

// --- Progress bar, hot key, list view ----------------------------------------------------------
u32 p_Progress(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  tov_user_control& c = w->control;
  // Kept before any change, because the messages that move the bar answer with the previous
  // position.
  const i32 old = c.position;
  switch (message) {
    case WM_PAINT:
      return painted(hwnd);
    case 0x401:  // PBM_SETRANGE
      c.range_min = static_cast<i32>(lParam & 0xFFFF);
      c.range_max = static_cast<i32>(lParam >> 16);
      return 0;
    case 0x402:  // PBM_SETPOS
      c.position = static_cast<i32>(wParam);
      user_flag_whole(w);
      return static_cast<u32>(old);
    case 0x403:  // PBM_DELTAPOS
      // Added as unsigned, so a negative delta works and overflow wraps in a defined way: 50 plus
      // 0xFFFFFFF6 is 40.
      c.position = static_cast<i32>(static_cast<u32>(c.position) + wParam);
      user_flag_whole(w);
      return static_cast<u32>(old);
    case 0x405:  // PBM_STEPIT
      // A step of 0 counts as 10, the Windows default.
      c.position =
          static_cast<i32>(static_cast<u32>(c.position) + (word(w, CTL_STEP) ? word(w, CTL_STEP) : 10));
      user_flag_whole(w);
      return static_cast<u32>(old);
    case 0x404:  // PBM_SETSTEP
      word(w, CTL_STEP) = wParam;
      return 0;
    case 0x406:  // PBM_SETRANGE32
      c.range_min = static_cast<i32>(wParam);
      c.range_max = static_cast<i32>(lParam);
      return 0;
    case 0x408:  // PBM_GETPOS
      return static_cast<u32>(c.position);
  }
  return user_def_proc(hwnd, message, wParam, lParam);
}

u32 p_Hotkey(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_PAINT:
      return painted(hwnd);
    case 0x401:  // HKM_SETHOTKEY
      // The hot key word is kept in the otherwise unused position field and is handed back
      // unchanged.
      w->control.position = static_cast<i32>(wParam);
      return 0;
    case 0x402:  // HKM_GETHOTKEY
      return static_cast<u32>(w->control.position);
    case 0x403:  // HKM_SETRULES
      return 0;
  }
  return user_def_proc(hwnd, message, wParam, lParam);
}

u32 p_ListView(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  if (message == WM_PAINT) return painted(hwnd);
  // Only the range 0x1000 to 0x10FF is handled here; messages in it without a case of their own
  // are answered with 0.
  if (message < 0x1000 || message > 0x10FF) return user_def_proc(hwnd, message, wParam, lParam);
  switch (message) {
    case 0x1004:  // LVM_GETITEMCOUNT
      return 0;
    case 0x100C:  // LVM_GETNEXTITEM
      // -1 means no such item, which fits the item count of 0 above.
      return 0xFFFFFFFFu;
    case 0x1007:  // LVM_INSERTITEMA
    case 0x101B:  // LVM_INSERTCOLUMNA
    case 0x1061:  // LVM_INSERTCOLUMNW
      // Answers with the value before the increment, so the first insertion gets 0 and the next 1.
      // Nothing of the inserted record is kept.
      return word(w, CTL_COUNTER)++;
  }
  return 0;
}

// --- MDI client --------------------------------------------------------------------------------
u32 p_MDIClient(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  if (!user_window(hwnd)) return 0;
  if (message == WM_MDICREATE) {
    if (!guest_span_ok(lParam, sizeof(MDICREATESTRUCTA))) return 0;
    // Copied out of guest memory before the window is created, as creation may run guest code.
    const MDICREATESTRUCTA m = guest_read<MDICREATESTRUCTA>(lParam);
    // 0x40 is WS_EX_MDICHILD. The child and visible styles are forced on, and this client becomes
    // the parent whatever the structure says.
    return user_create_window(0x40, m.szClass, m.szTitle, m.style | WS_CHILD | WS_VISIBLE, m.x, m.y, m.cx,
                              m.cy, hwnd, 0, m.hOwner, m.lParam);
  }
  if (message == WM_MDIGETACTIVE) {
    for (u32 s = 1; s < kUserWindows; ++s)
      if (g_win[s].used && g_win[s].parent == hwnd) return g_win[s].hwnd;
    return 0;
  }
  return user_def_proc(hwnd, message, wParam, lParam);
}
