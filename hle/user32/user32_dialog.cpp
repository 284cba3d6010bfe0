// Dialogs: DIALOG and DIALOGEX templates built into windows of the built-in dialog class with
// their controls, the modal loop of DialogBox, the keyboard navigation of IsDialogMessage and
// the dialog item services.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hle/user32/user32_api.h"
#include "hle/user32/user32_periph.h"
#include "platform/runtime.h"
#include "runtime/hle.h"
#include "runtime/kernel32_sync.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/module.h"
#include "runtime/recomp.h"
#include "runtime/win32_constants.h"

// Called with the dialog's handle and resource id once creation has succeeded, and for DialogBox
// before the modal loop starts. Null means nobody listens.
void (*hle_dialog_hook)(u32 dialog, u32 resource_id) = nullptr;

namespace {

constexpr u32 kRtDialog = 5;
constexpr u32 DS_SETFONT = 0x40, DS_CENTER = 0x800;
constexpr u32 kErr = 0xFFFFFFFFu;
constexpr u64 kModalWaitUs = 1000;        // the pump hook's cadence
constexpr u32 kIndirectProbe = 1u << 20;  // bytes of guest memory an indirect template may span

// --- the template ---------------------------------------------------------------------------------
// 0xFFFF + ordinal, or a text (units of 256 or more as '?').
bool text_or_ordinal(tov_template_reader& r, char* out, u32 cap, u32* ordinal) {
  *ordinal = 0;
  // Cleared first, so an ordinal leaves the text empty. Callers tell the two forms apart that way:
  // FF FF 82 00 yields ordinal 0x82 and "".
  out[0] = '\0';
  if (!r.need(2)) return false;
  if (r.data[r.pos] == 0xFF && r.data[r.pos + 1] == 0xFF) {
    u16 v;
    r.pos += 2;
    if (!r.u16_at(&v)) return false;
    *ordinal = v;
    return true;
  }
  return r.text(out, cap, true);
}

}  // namespace

// The position moves only on success. The copy goes through memcpy because a field may lie at any
// alignment.
bool tov_template_reader::u16_at(u16* v) {
  if (!need(2)) return false;
  std::memcpy(v, data + pos, 2);
  pos += 2;
  return true;
}

bool tov_template_reader::u32_at(u32* v) {
  if (!need(4)) return false;
  std::memcpy(v, data + pos, 4);
  pos += 4;
  return true;
}

// Reads on to the terminator even when out is full, so the reader always ends up behind the whole
// string: with cap 4, "Button" is stored as "But" but consumed completely. cap must be at least 1
// for the closing zero. Fails if the data ends first.
bool tov_template_reader::text(char* out, u32 cap, bool wide_as_question) {
  u32 n = 0;
  for (;;) {
    u16 c;
    if (!u16_at(&c)) return false;
    if (c == 0) break;
    if (n + 1 < cap) out[n++] = wide_as_question && c >= 256 ? '?' : static_cast<char>(c & 0xFF);
  }
  out[n] = '\0';
  return true;
}

// Returns 0 or -1. A failure among the items leaves the array allocated, so the caller must run
// hle_dialog_free on either result. The old contents of *t are overwritten without being freed.
int hle_dialog_parse(const u8* data, u32 size, tov_dialog_template* t) {
  *t = tov_dialog_template{};
  tov_template_reader r{data, size};
  u16 w0 = 0, w1 = 0;
  if (size < 4) return -1;
  std::memcpy(&w0, data, 2);
  std::memcpy(&w1, data + 2, 2);
  // In a plain template these two words are the low and high halves of the style, so this pair of
  // values is what marks the extended form.
  t->extended = w0 == 1 && w1 == 0xFFFF;
  u16 count = 0;
  if (t->extended) {
    // The skip covers the two words already examined plus the four-byte help id. The extended form
    // stores exstyle before style, the plain form the other way round.
    if (!r.skip(8) || !r.u32_at(&t->exstyle) || !r.u32_at(&t->style) || !r.u16_at(&count)) return -1;
  } else if (!r.u32_at(&t->style) || !r.u32_at(&t->exstyle) || !r.u16_at(&count)) {
    return -1;
  }
  u16 geometry[4];
  for (u16& g : geometry)
    if (!r.u16_at(&g)) return -1;
  // Coordinates are signed: a stored 0xFFFE means -2, not 65534.
  t->x = static_cast<i16>(geometry[0]);
  t->y = static_cast<i16>(geometry[1]);
  t->cx = static_cast<i16>(geometry[2]);
  t->cy = static_cast<i16>(geometry[3]);
  char menu[64], face[64];
  u32 menu_id, title_id;
  // The menu is parsed only to move the reader on to the class and title that follow it.
  if (!text_or_ordinal(r, menu, sizeof menu, &menu_id) ||
      !text_or_ordinal(r, t->cls, sizeof t->cls, &t->class_atom) ||
      !text_or_ordinal(r, t->title, sizeof t->title, &title_id))
    return -1;
  // The font is not kept, but its fields must be consumed or the first item would be read from the
  // wrong place. The extended form has weight, italic and charset after the point size, hence 6
  // bytes instead of 2.
  if (t->style & DS_SETFONT) {
    if (!r.skip(t->extended ? 6 : 2) || !r.text(face, sizeof face, true)) return -1;
  }
  t->count = count;
  // One element is allocated even for an empty dialog, so a null result can only mean failure.
  // Zeroing gives unread items defined contents.
  t->items = static_cast<tov_dialog_item*>(std::calloc(count ? count : 1, sizeof(tov_dialog_item)));
  if (!t->items) return -1;
  for (u32 i = 0; i < count; ++i) {
    tov_dialog_item& it = t->items[i];
    // Items start on a four-byte boundary, while the strings and creation data before them can end
    // anywhere.
    if (!r.align4()) return -1;
    if (t->extended) {
      if (!r.skip(4) || !r.u32_at(&it.exstyle) || !r.u32_at(&it.style)) return -1;
    } else if (!r.u32_at(&it.style) || !r.u32_at(&it.exstyle)) {
      return -1;
    }
    for (u16& g : geometry)
      if (!r.u16_at(&g)) return -1;
    it.x = static_cast<i16>(geometry[0]);
    it.y = static_cast<i16>(geometry[1]);
    it.cx = static_cast<i16>(geometry[2]);
    it.cy = static_cast<i16>(geometry[3]);
    if (t->extended) {
      if (!r.u32_at(&it.id)) return -1;
    } else {
      u16 id;
      if (!r.u16_at(&id)) return -1;
      it.id = id;
    }
    u16 extra;
    if (!text_or_ordinal(r, it.cls, sizeof it.cls, &it.class_atom) ||
        !text_or_ordinal(r, it.title, sizeof it.title, &it.title_ordinal) || !r.u16_at(&extra))
      return -1;
    // Points at the size word itself, not behind it: if the reader stands at 102 after reading the
    // word, the offset is 100. data_size still counts only the bytes after that word.
    it.data_offset = r.pos - 2;
    it.data_size = extra;
    if (!r.skip(extra)) return -1;
  }
  return 0;
}

// Also fine after a failed parse or a second call, as items is then null. The structure itself
// stays with the caller.
void hle_dialog_free(tov_dialog_template* t) {
  std::free(t->items);
  t->items = nullptr;
  t->count = 0;
}

namespace {

// Dialog units become pixels with a fixed base of 6 by 13, whatever font the template names. 50
// units across give 75 pixels, 14 units down give 182 / 8 = 22, the fraction being dropped.
i32 px_x(i32 units) { return units * 6 / 4; }
i32 px_y(i32 units) { return units * 13 / 8; }

// A guest copy of a host text inside the scratch arena.
u32 scratch_text(const char* s) { return hle_scratch_copy(s, static_cast<u32>(std::strlen(s) + 1)); }

// Builds the window hidden, then its controls, then sends WM_INITDIALOG, and only then shows it.
// Guest code can run in these steps and destroy the dialog, so handles are looked up again instead
// of keeping pointers. Returns 0 on failure.
u32 create_dialog(u32 instance, u32 tmpl, u32 size, u32 parent, u32 proc, u32 param, bool force_show) {
  tov_dialog_template t{};
  if (!guest_span_ok(tmpl, size) || hle_dialog_parse(guest_host(tmpl), size, &t) != 0) {
    hle_dialog_free(&t);
    std::fprintf(stderr, "[user32] dialog template at 0x%08X is malformed\n", tmpl);
    return 0;
  }
  const i32 cx = px_x(t.cx), cy = px_y(t.cy);
  i32 x = px_x(t.x), y = px_y(t.y);
  const bool child = (t.style & WS_CHILD) != 0;
  const tov_user_window* p = user_window(parent);
  // With a parent, only DS_CENTER centres. Without one, the dialog is centred and its template
  // position ignored, unless it is a child lacking DS_CENTER.
  const bool centre = p ? (t.style & DS_CENTER) != 0 : !(child && !(t.style & DS_CENTER));
  if (centre) {
    x = (g_screen_w - cx) / 2;
    y = (g_screen_h - cy) / 2;
  } else if (p && !child) {
    // An owned popup's position counts from the parent's screen origin. A child's stays relative
    // to its parent and needs no shift.
    i32 ox, oy;
    user_screen_origin(p, &ox, &oy);
    x += ox;
    y += oy;
  }
  const u32 mark = hle_scratch_mark();
  // A class name wins over an atom; with neither, the built-in dialog class is used.
  const u32 cls = t.cls[0] ? scratch_text(t.cls) : t.class_atom ? t.class_atom : scratch_text("#32770");
  const u32 dialog = user_create_window(t.exstyle, cls, scratch_text(t.title), t.style & ~WS_VISIBLE, x, y,
                                        cx, cy, parent, 0, instance, param);
  hle_scratch_release(mark);
  tov_user_window* d = user_window(dialog);
  if (!d) {
    hle_dialog_free(&t);
    return 0;
  }
  d->dialog_proc = proc;
  // A dialog built on the program's own class still has to be recognised as a dialog.
  if (d->kind == TOV_KIND_GAME) d->kind = TOV_KIND_DIALOG;

  for (u32 i = 0; i < t.count; ++i) {
    const tov_dialog_item& it = t.items[i];
    const u32 m = hle_scratch_mark();
    // An item with neither name nor atom passes an empty class name.
    const u32 item_cls = it.cls[0] || !it.class_atom ? scratch_text(it.cls) : it.class_atom;
    const u32 title = scratch_text(it.title_ordinal ? "" : it.title);
    // The address lies inside the guest's own template, at the size word, and not in scratch
    // memory, so releasing the mark leaves it valid.
    const u32 data = it.data_size ? tmpl + it.data_offset : 0;
    const u32 h =
        user_create_window(it.exstyle | WS_EX_NOPARENTNOTIFY, item_cls, title, it.style | WS_CHILD,
                           px_x(it.x), px_y(it.y), px_x(it.cx), px_y(it.cy), dialog, it.id, instance, data);
    hle_scratch_release(m);
    if (tov_user_window* c = user_window(h)) {
      // A numeric title names a resource, so the control was created with empty text and receives
      // the number here.
      if (it.title_ordinal) c->control.words[CTL_IMAGE] = it.title_ordinal;
    } else {
      std::fprintf(stderr, "[user32] dialog control %u (%s) not created\n", it.id,
                   it.cls[0] ? it.cls : "atom");
    }
    // Creating a control may have destroyed the dialog; going on would attach the remaining
    // controls to a dead handle.
    if (!user_window(dialog)) {
      hle_dialog_free(&t);
      return 0;
    }
  }
  // Saved before the template is freed, because the style is needed again below.
  const bool visible = (t.style & WS_VISIBLE) != 0;
  hle_dialog_free(&t);

  u32 candidate = 0;
  // Picks the first enabled tab stop in window-table order. Slot 0 is skipped, and a candidate of
  // 0 means there is none.
  for (u32 s = 1; s < kUserWindows && candidate == 0; ++s) {
    const tov_user_window& c = g_win[s];
    if (c.used && c.parent == dialog && (c.style & WS_TABSTOP) && !(c.style & WS_DISABLED))
      candidate = c.hwnd;
  }
  // A nonzero answer asks for the default focus; zero means the procedure has chosen the focus
  // itself. The candidate is checked again since the procedure may have destroyed it.
  if (hle_send(dialog, WM_INITDIALOG, candidate, param) != 0 && user_window(candidate))
    user_set_focus(candidate);
  if ((d = user_window(dialog)) != nullptr && (force_show || visible)) {
    d->style |= WS_VISIBLE;
    user_flag_whole(d);
    user_invalidate(d);
    hle_send(dialog, WM_SHOWWINDOW, 1, 0);
    // WM_SHOWWINDOW runs the procedure too, hence another lookup. A child dialog never becomes the
    // active window.
    if ((d = user_window(dialog)) != nullptr && !(d->style & WS_CHILD)) g_active = dialog;
  }
  return dialog;
}

// The readable bytes of guest memory from `at`, at most kIndirectProbe.
u32 readable_from(u32 at) {
  u32 n = 0;
  while (n < kIndirectProbe) {
    const u32 page = 0x1000 - ((at + n) & 0xFFF);
    if (!guest_span_ok(at + n, page)) break;
    n += page;
  }
  return n;
}

// The dialog resource of a module (else of the main image): its data and size; 0 when missing.
u32 find_dialog(u32 module, u32 name, u32* size) {
  u32 res = hle_find_resource(module, name, kRtDialog);
  if (res == 0 && module != 0) {
    // The data must be fetched from the module that owns the resource, so the fallback has to
    // change module as well as res.
    module = 0;
    res = hle_find_resource(0, name, kRtDialog);
  }
  return res ? hle_resource_data(module, res, size) : 0;
}

void after_resource(u32 dialog, u32 id) {
  if (dialog && hle_dialog_hook) hle_dialog_hook(dialog, id);
}

u32 dialog_indirect(u32 instance, u32 tmpl, u32 parent, u32 proc, u32 param, bool force) {
  const u32 dialog = create_dialog(instance, tmpl, readable_from(tmpl), parent, proc, param, force);
  // The hook hears of it when the template is the dialog resource FindResourceA found last.
  u32 size = 0;
  // The id alone proves nothing, as the program may have built another template since. Only an
  // equal data address ties this template to the resource.
  if (const u32 id = hle_dialog_resource_id(0); id != 0 && dialog != 0 && find_dialog(0, id, &size) == tmpl)
    after_resource(dialog, id);
  return dialog;
}

bool shift_down() { return (g_keys[VK_SHIFT] & 0x80) != 0; }

bool is_push_button(const tov_user_window* w) {
  // The low four style bits hold the button type: 0 is a push button and 1 the default one. Check
  // boxes and radio buttons have other values.
  return w && w->kind == TOV_KIND_BUTTON && ((w->style & 0xF) == 0 || (w->style & 0xF) == 1);
}

// Translation, procedure call and the paint flag of a built-in class.
void deliver(const MSG& m) {
  const tov_user_window* w = user_window(m.hwnd);
  if ((m.message == WM_KEYDOWN || m.message == WM_SYSKEYDOWN)) {
    const u32 mark = hle_scratch_mark();
    // u_TranslateMessage takes a guest address, so the host copy of the message is placed in
    // scratch memory for the call.
    u_TranslateMessage(hle_scratch_copy(&m, sizeof m));
    hle_scratch_release(mark);
  }
  // A timer with its own procedure goes there, as DispatchMessageA sends it.
  if (m.message == WM_TIMER && m.lParam != 0) {
    // Handled before the window check, so a timer that belongs to no window still reaches its
    // procedure.
    hle_call_guest(m.lParam, {m.hwnd, WM_TIMER, m.wParam, user_now()});
    return;
  }
  if (!w) return;
  user_call_proc(w->proc, m.hwnd, m.message, m.wParam, m.lParam);
  if (m.message == WM_PAINT) user_paint_done(m.hwnd);
}

// The dialog's keys (Tab, Return, Escape), then delivery. The message belongs to the dialog.
void navigate(u32 dialog, const MSG& m) {
  if (m.message == WM_KEYDOWN) {
    const u32 key = m.wParam;
    const u32 focus = user_window(g_focus) ? g_focus : 0;
    // Asks the focused control which keys it wants for itself. Bit 0x2 claims Tab and 0x4 claims
    // all keys: with 0x2 alone, Tab goes to the control while Return and Escape still act on the
    // dialog.
    const u32 code = focus ? hle_send(focus, WM_GETDLGCODE, key, 0) : 0;
    if (key == VK_TAB && !(code & 0x6)) {
      if (const u32 next =
              user_next_tab_stop(dialog, user_window(g_focus) ? g_focus : 0, shift_down(), false))
        user_set_focus(next);
      // Tab is consumed even when no tab stop was found.
      return;
    }
    if (key == VK_RETURN && !(code & 0x4)) {
      const tov_user_window* f = user_window(g_focus);
      // A focused push button is pressed under its own id; otherwise command 1, IDOK, is sent.
      // Masking the id keeps the high word, the notification code, at zero.
      hle_send(dialog, WM_COMMAND, is_push_button(f) ? f->id & 0xFFFF : 1, f ? f->hwnd : 0);
      return;
    }
    if (key == VK_ESCAPE && !(code & 0x4)) {
      // Command 2 is IDCANCEL, the same command that WM_CLOSE produces in p_Dialog.
      hle_send(dialog, WM_COMMAND, 2, 0);
      return;
    }
  }
  deliver(m);
}

// Runs until EndDialog marks the dialog, the dialog disappears or a quit arrives. A dialog that
// could not be created gives kErr at once.
u32 run_modal(u32 dialog) {
  tov_user_window* d = user_window(dialog);
  if (!d) return kErr;
  const u32 owner = d->parent ? d->parent : d->owner;
  bool owner_was_enabled = false;
  if (tov_user_window* o = user_window(owner)) {
    // Remembered so that an owner already disabled, for instance by an outer modal dialog, is not
    // enabled when this one closes.
    owner_was_enabled = !(o->style & WS_DISABLED);
    o->style |= WS_DISABLED;
  }
  const u32 mark = hle_scratch_mark();
  const u32 at = hle_scratch(sizeof(MSG));
  while (at && (d = user_window(dialog)) != nullptr && !d->dialog_ended) {
    // Taken before the peek, so that a wake arriving between the empty peek and the wait is not
    // mistaken for one already seen.
    const u64 seen = hle_wake_seen();
    if (!u_PeekMessageA(at, 0, 0, 0, 1)) {
      // Without a pump, an empty queue ends the loop as a quit with code 0 instead of waiting.
      if (!g_pump) {
        g_quit = 1;
        g_quit_code = 0;
        break;
      }
      user_wait_for_messages(seen, kModalWaitUs);
      continue;
    }
    const MSG m = guest_read<MSG>(at);
    if (m.message == WM_QUIT) {
      // Kept for the caller's own loop.
      g_quit = 1;
      g_quit_code = m.wParam;
      break;
    }
    if (user_is_self_or_descendant(m.hwnd, dialog)) {
      navigate(dialog, m);
    } else {
      deliver(m);
    }
  }
  hle_scratch_release(mark);
  d = user_window(dialog);
  // Three outcomes: the EndDialog code, 0 when a quit broke the loop first, or kErr when the
  // window was destroyed without EndDialog's result being collected.
  const u32 result = d ? (d->dialog_ended ? d->dialog_code : 0) : kErr;
  if (d) user_destroy_window(dialog);
  if (tov_user_window* o = user_window(owner)) {
    if (owner_was_enabled) o->style &= ~WS_DISABLED;
    g_active = owner;
  }
  return result;
}

}  // namespace

// --- the emulated functions ---------------------------------------------------------------------
u32 u_CreateDialogParamA(u32 instance, u32 name, u32 parent, u32 proc, u32 param) {
  u32 size = 0;
  const u32 data = find_dialog(instance, name, &size);
  if (data == 0) {
    std::fprintf(stderr, "[user32] CreateDialogParamA: no dialog %u\n", name);
    return 0;
  }
  const u32 dialog = create_dialog(instance, data, size, parent, proc, param, false);
  after_resource(dialog, name);
  return dialog;
}

u32 u_CreateDialogIndirectParamA(u32 instance, u32 tmpl, u32 parent, u32 proc, u32 param) {
  return dialog_indirect(instance, tmpl, parent, proc, param, false);
}

u32 u_DialogBoxParamA(u32 instance, u32 name, u32 parent, u32 proc, u32 param) {
  u32 size = 0;
  const u32 data = find_dialog(instance, name, &size);
  if (data == 0) {
    std::fprintf(stderr, "[user32] DialogBoxParamA: no dialog %u\n", name);
    return kErr;
  }
  const u32 dialog = create_dialog(instance, data, size, parent, proc, param, true);
  after_resource(dialog, name);
  // If creation failed the handle is 0, and run_modal turns that into kErr.
  return run_modal(dialog);
}

u32 u_DialogBoxIndirectParamA(u32 instance, u32 tmpl, u32 parent, u32 proc, u32 param) {
  return run_modal(dialog_indirect(instance, tmpl, parent, proc, param, true));
}

// Only hides and marks the dialog. The window survives until the current message has been handled
// and run_modal sees the mark, reads the code and destroys it. A repeated call replaces the code.
u32 u_EndDialog(u32 dialog, u32 result) {
  tov_user_window* d = user_window(dialog);
  if (!d) return 0;
  d->dialog_ended = 1;
  d->dialog_code = result;
  d->style &= ~WS_VISIBLE;
  return 1;
}

u32 u_GetDlgItem(u32 dialog, u32 id) { return user_dialog_item(dialog, id); }

u32 u_GetDlgCtrlID(u32 hwnd) {
  const tov_user_window* w = user_window(hwnd);
  return w ? w->id : 0;
}

u32 u_IsDlgButtonChecked(u32 dialog, u32 id) {
  const u32 item = user_dialog_item(dialog, id);
  return item ? hle_send(item, BM_GETCHECK, 0, 0) : 0;
}

u32 u_CheckDlgButton(u32 dialog, u32 id, u32 check) {
  const u32 item = user_dialog_item(dialog, id);
  if (!item) return 0;
  hle_send(item, BM_SETCHECK, check, 0);
  return 1;
}

u32 u_GetDlgItemTextA(u32 dialog, u32 id, u32 buffer, i32 size) {
  return u_GetWindowTextA(user_dialog_item(dialog, id), buffer, size);
}

u32 u_SetDlgItemTextA(u32 dialog, u32 id, u32 text) {
  const u32 item = user_dialog_item(dialog, id);
  return item ? hle_send(item, WM_SETTEXT, 0, text) : 0;
}

u32 u_SendDlgItemMessageA(u32 dialog, u32 id, u32 message, u32 wParam, u32 lParam) {
  return hle_send(user_dialog_item(dialog, id), message, wParam, lParam);
}

// 1 tells the caller that the message has been dealt with, including ordinary delivery, so it must
// not be dispatched again. 0 leaves it to the caller's loop.
u32 u_IsDialogMessageA(u32 dialog, u32 msg) {
  if (!user_window(dialog) || !guest_span_ok(msg, sizeof(MSG))) return 0;
  const MSG m = guest_read<MSG>(msg);
  if (!user_is_self_or_descendant(m.hwnd, dialog)) return 0;
  navigate(dialog, m);
  return 1;
}

// The dialog procedure sees each message first. A nonzero answer means it was handled; zero leads
// to the defaults below.
u32 p_Dialog(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* d = user_window(hwnd);
  if (!d) return 0;
  u32 r = 0;
  if (d->dialog_proc) {
    r = hle_call_guest(d->dialog_proc, {hwnd, message, wParam, lParam});
    if ((d = user_window(hwnd)) == nullptr) return r;
  }
  if (r != 0) {
    // For these messages, among them the control colour requests 0x132 to 0x138, the procedure's
    // return value is itself the answer. For others it only says "handled", and the answer is the
    // dialog_result stored in the window.
    const bool own = message == WM_INITDIALOG || (message >= 0x132 && message <= 0x138) || message == 0x2E ||
                     message == 0x2F || message == 0x37 || message == 0x39;
    return own ? r : d->dialog_result;
  }
  switch (message) {
    case WM_PAINT:
      // With no handler to paint, the pending flag is cleared here so the same paint is not asked
      // for again.
      d->update_pending = 0;
      return 0;
    case WM_CLOSE:
      // Posted rather than sent, so the procedure gets the cancel command from the queue after
      // WM_CLOSE has returned.
      hle_post_message(hwnd, WM_COMMAND, 2, 0);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_GETDLGCODE:
      return 0;
  }
  return user_def_proc(hwnd, message, wParam, lParam);
}

// Finds the next usable direct child after from, wrapping around, in creation order or z order.
// Considers at most 256 children and returns 0 when none qualifies.
u32 user_next_tab_stop(u32 dialog, u32 from, bool back, bool by_creation) {
  const tov_user_window* kids[256];
  u32 n = 0;
  for (u32 s = 1; s < kUserWindows && n < 256; ++s)
    if (g_win[s].used && g_win[s].parent == dialog) kids[n++] = &g_win[s];
  // Stable, so children with equal keys keep their table order.
  std::stable_sort(kids, kids + n, [by_creation](const tov_user_window* a, const tov_user_window* b) {
    return by_creation ? a->created_seq < b->created_seq : a->z < b->z;
  });
  i64 c = -1;
  for (u32 i = 0; i < n; ++i)
    if (kids[i]->hwnd == from) c = i;
  // An unknown start must still begin at an end: forward from -1 visits index 0 first, backward
  // from 0 visits the last child.
  if (c < 0) c = back ? 0 : -1;
  // Running s up to n brings a known start back in as the last choice, so a lone tab stop returns
  // itself. With no children the loop, and its division by n, never runs.
  for (u32 s = 1; s <= n; ++s) {
    const i64 pos = back ? c - s : c + s;
    // The remainder of a negative number is negative, so n is added: with 5 children, -1 becomes
    // 4.
    const tov_user_window* w = kids[((pos % n) + n) % n];
    if ((w->style & WS_TABSTOP) && (w->style & WS_VISIBLE) && !(w->style & WS_DISABLED) &&
        user_visible_chain(w))
      return w->hwnd;
  }
  return 0;
}

// Searches direct children only, and the lowest table slot wins if an id occurs twice. The test
// for dialog 0 keeps windows without a parent from matching.
u32 user_dialog_item(u32 dialog, u32 id) {
  for (u32 s = 1; s < kUserWindows; ++s)
    if (g_win[s].used && g_win[s].parent == dialog && g_win[s].id == id && dialog != 0) return g_win[s].hwnd;
  return 0;
}
