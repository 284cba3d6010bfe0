// Window records and classes: the class table with its built-in classes, creation and
// destruction with their message order, the default window procedure, tree and z-order
// queries, window longs, text, showing, enabling and placement.
#include <cstdio>
#include <cstring>
#include <vector>

#include "hle/user32/user32_api.h"
#include "hle/user32/user32_internal.h"
#include "hle/user32/user32_periph.h"
#include "runtime/guest_string.h"
#include "runtime/hle.h"
#include "runtime/kernel32_thread.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_errors.h"

// Holds windows in a fixed table and links them by handle; user_window turns a handle into its
// record or null. Creation finds the class, fills a free slot, asks the CBT hook and then sends
// the creation messages; destruction takes children and owned windows first and clears the record
// last. Sends and hook calls run guest code that may destroy any window, so a record pointer must
// be looked up again before it is used after one. Z-order is a number per window, smaller being
// nearer the top, and has meaning only among siblings.
tov_user_window g_win[kUserWindows];
// Entries are replaced in place and not removed before a reset, so a window's class index and the
// atoms handed out stay valid.
tov_user_class g_cls[kUserClasses];
u32 g_ncls = 0;
// Window handles, 0 for none. Destroying a window clears whichever of them name it.
u32 g_focus = 0, g_capture = 0, g_active = 0;
// Counts creations; each new window takes its starting z from it.
u32 g_seq = 0;
int g_screen_w = 640, g_screen_h = 480;

namespace {

// One past the highest slot a window has taken since the last reset: the reset clears only
// those (the table is large and most runs use a few slots).
u32 g_win_top = 1;

constexpr u32 kCwUseDefault = 0x80000000u;
constexpr u32 kErrorCannotFindWndClass = 1407;
constexpr u32 kHwndBottom = 1;
// The WM_CTLCOLOR message range, which the default procedure answers with the brush handle below.
constexpr u32 kCtlColorFirst = 0x132, kCtlColorLast = 0x138;
constexpr u32 kCtlColorBrush = 0x0DB00001;

// Cleared with the class table on reset, so the next lookup or registration fills the built-in
// classes in again.
bool g_builtins = false;

// Procedures of the built-in classes, reached by the guest as shims.
const tov_hle_export win32hle_user32_classes[] = {
    HLE_EXPORT("hle.Dialog", 16, p_Dialog),
    HLE_EXPORT("hle.Button", 16, p_Button),
    HLE_EXPORT("hle.Static", 16, p_Static),
    HLE_EXPORT("hle.Edit", 16, p_Edit),
    HLE_EXPORT("hle.ListBox", 16, p_ListBox),
    HLE_EXPORT("hle.ComboBox", 16, p_ComboBox),
    HLE_EXPORT("hle.Trackbar", 16, p_Trackbar),
    HLE_EXPORT("hle.Progress", 16, p_Progress),
    HLE_EXPORT("hle.Hotkey", 16, p_Hotkey),
    HLE_EXPORT("hle.ListView", 16, p_ListView),
    HLE_EXPORT("hle.MDIClient", 16, p_MDIClient),
    HLE_EXPORT("hle.DefWindowProc", 16, p_DefWindowProc),
    HLE_TABLE_END,
};

// `proc` names an export that is resolved to an address when the class is stored, so built-in
// procedures are held in the same field as the guest's own.
struct builtin_class {
  const char* name;
  const char* proc;
  u32 wnd_extra;
  u32 kind;
};
constexpr builtin_class kBuiltins[] = {
    {"#32770", "hle.Dialog", 30, TOV_KIND_DIALOG},
    {"Button", "hle.Button", 0, TOV_KIND_BUTTON},
    {"Static", "hle.Static", 0, TOV_KIND_STATIC},
    {"Edit", "hle.Edit", 0, TOV_KIND_EDIT},
    {"ListBox", "hle.ListBox", 0, TOV_KIND_LISTBOX},
    {"ComboBox", "hle.ComboBox", 0, TOV_KIND_COMBOBOX},
    {"ScrollBar", "hle.DefWindowProc", 0, TOV_KIND_SCROLLBAR},
    {"msctls_trackbar32", "hle.Trackbar", 0, TOV_KIND_TRACKBAR},
    {"msctls_progress32", "hle.Progress", 0, TOV_KIND_PROGRESS},
    {"msctls_hotkey32", "hle.Hotkey", 0, TOV_KIND_HOTKEY},
    {"SysListView32", "hle.ListView", 0, TOV_KIND_LISTVIEW},
    {"mdiclient", "hle.MDIClient", 4, TOV_KIND_MDICLIENT},
    {"MDICLIENT", "hle.MDIClient", 4, TOV_KIND_MDICLIENT},
};

// The predefined class atoms.
const char* predefined_atom_name(u32 atom) {
  switch (atom) {
    case 0x80:
      return "Button";
    case 0x81:
      return "Edit";
    case 0x82:
      return "Static";
    case 0x83:
      return "ListBox";
    case 0x84:
      return "ScrollBar";
    case 0x85:
      return "ComboBox";
    case 32770:
      return "#32770";
    default:
      return nullptr;
  }
}

// Cuts the text to cap - 1 characters, always terminates it, and takes null as empty.
void copy_name(char* dst, u32 cap, const char* src) { std::snprintf(dst, cap, "%s", src ? src : ""); }

// Stores a class in place of one with the same name, else in a new entry; its atom or 0.
u32 store_class(const char* name, u32 proc, u32 style, u32 wnd_extra, u32 instance, u32 kind,
                u32 menu_name = 0) {
  u32 i = 0;
  while (i < g_ncls && tov_string_compare_case(g_cls[i].name, name) != 0) ++i;
  // Reaching g_ncls means no name matched. A match keeps its index, so the atom stays the same and
  // existing windows keep the procedure they copied at creation.
  if (i == g_ncls) {
    if (g_ncls >= kUserClasses) return 0;
    ++g_ncls;
  }
  tov_user_class& c = g_cls[i];
  copy_name(c.name, sizeof c.name, name);
  c.proc = proc;
  c.style = style;
  c.wnd_extra = wnd_extra;
  c.instance = instance;
  c.kind = kind;
  // A menu name below 0x10000 is a numeric id, otherwise the address of a string. At most one of
  // the two fields is filled: 4 gives menu_id 4 and an empty menu_text.
  c.menu_id = menu_name < 0x10000 ? menu_name : 0;
  copy_name(c.menu_text, sizeof c.menu_text, menu_name < 0x10000 ? "" : guest_str(menu_name));
  return kUserClassAtomBase + i;
}

void ensure_builtins() {
  if (g_builtins) return;
  g_builtins = true;
  // The shim table outlives the window tables (tests reset the latter), so look before adding.
  if (hle_resolve("hle.DefWindowProc") == 0) win32hle_register(win32hle_user32_classes);
  // Runs after the shims are registered, because each procedure name has to resolve to an address
  // here.
  for (const builtin_class& b : kBuiltins)
    store_class(b.name, hle_resolve(b.proc), 0, b.wnd_extra, 0, b.kind);
}

// Index of a class named by atom or guest string; -1 when unknown.
int find_class(u32 cls) {
  ensure_builtins();
  const char* name = nullptr;
  if (cls < 0x10000) {
    // Predefined atoms go through the name, so they find whatever class now holds it, including a
    // guest class registered over a built-in one.
    name = predefined_atom_name(cls);
    if (name == nullptr) {
      // The first comparison keeps the subtraction from wrapping. An atom two above the base is
      // index 2, valid only while at least three classes exist.
      if (cls >= kUserClassAtomBase && cls - kUserClassAtomBase < g_ncls)
        return static_cast<int>(cls - kUserClassAtomBase);
      return -1;
    }
  } else {
    name = guest_str(cls);
  }
  for (u32 i = 0; i < g_ncls; ++i)
    if (tov_string_compare_case(g_cls[i].name, name) == 0) return static_cast<int>(i);
  return -1;
}

// Top-level windows all have parent 0, so they count as siblings of one another, owned ones
// included.
bool same_parent(const tov_user_window& a, const tov_user_window& b) { return a.parent == b.parent; }

// The live sibling (same parent, not w) with the smallest or largest z; null when none.
tov_user_window* sibling_extreme(const tov_user_window* w, bool smallest) {
  tov_user_window* best = nullptr;
  // Slot 0 is never given to a window, so the table walks start at 1.
  for (u32 s = 1; s < kUserWindows; ++s) {
    tov_user_window& o = g_win[s];
    if (!o.used || &o == w || !same_parent(o, *w)) continue;
    if (!best || (smallest ? o.z < best->z : o.z > best->z)) best = &o;
  }
  return best;
}

// Places w directly below the sibling `after`, at the bottom, or on top for other values. The gap
// below a sibling is made by pushing everything lower down by one: with `after` at 1 and others at
// 2 and 3, those become 3 and 4 and w takes 2.
void zorder(tov_user_window* w, u32 after) {
  tov_user_window* a = user_window(after);
  if (a && a != w && same_parent(*a, *w)) {
    for (u32 s = 1; s < kUserWindows; ++s) {
      tov_user_window& o = g_win[s];
      if (o.used && &o != w && same_parent(o, *w) && o.z > a->z) ++o.z;
    }
    w->z = a->z + 1;
    return;
  }
  if (!a && after == kHwndBottom) {
    if (tov_user_window* low = sibling_extreme(w, false)) w->z = low->z + 1;
    return;
  }
  // Repeated raising drives z below zero, which is why it is signed.
  if (tov_user_window* top = sibling_extreme(w, true)) w->z = top->z - 1;
}

// Packs two coordinates as messages carry them: 640 and 480 give 0x01E00280. The mask keeps a
// negative low part out of the high word.
u32 lohi(i32 lo, i32 hi) { return (static_cast<u32>(lo) & 0xFFFF) | static_cast<u32>(hi) << 16; }

// The low two style bits are the combo type. Type 1, CBS_SIMPLE, shows its list as part of the
// window; the others drop it down.
bool combo_with_list(const tov_user_window* w) { return w->kind == TOV_KIND_COMBOBOX && (w->style & 3) != 1; }

// Stores the new place, then sends WM_SIZE before WM_MOVE, even when the values are unchanged. The
// caller's record may be gone afterwards.
void move(tov_user_window* w, i32 x, i32 y, i32 cx, i32 cy, bool do_move, bool do_size) {
  const u32 h = w->hwnd;
  if (do_move) {
    w->x = x;
    w->y = y;
  }
  if (do_size) {
    w->w = cx;
    if (combo_with_list(w)) {
      // For a drop-down combo the requested height is that of the opened list, so the window keeps
      // its own: at height 21, a request of 100 sets only combo_drop_h, and one of 15 changes
      // nothing.
      if (cy > w->h) w->combo_drop_h = cy;
    } else {
      w->h = cy;
    }
  }
  user_invalidate(w);
  if (do_size) hle_send(h, WM_SIZE, 0, lohi(w->w, w->h));
  // The WM_SIZE handler may have destroyed the window, hence the new lookup.
  if (do_move && (w = user_window(h)) != nullptr) hle_send(h, WM_MOVE, 0, lohi(w->x, w->y));
}

// Whether making `parent` the parent of `w` would put w above itself.
bool makes_cycle(const tov_user_window* w, u32 parent) { return user_is_self_or_descendant(parent, w->hwnd); }

void free_slot(tov_user_window* w) {
  // The items go first, since zeroing the record drops the references to them. Zeroing `used` is
  // what frees the slot.
  user_free_items(w);
  std::memset(w, 0, sizeof *w);
}

// Sends WM_MEASUREITEM for a list or combo box to its parent; the height the parent filled in.
u32 measure_item(u32 parent, u32 type, u32 id, u32 item, i32 width, u32 height) {
  // The structure lies in guest memory so the parent can write to it; if the parent leaves it
  // alone, the height passed in comes back. The scratch block is not released here but by the mark
  // in u_CreateWindowExA.
  MEASUREITEMSTRUCT m{type, id, item, static_cast<u32>(width), height, 0};
  const u32 at = hle_scratch_copy(&m, sizeof m);
  hle_send(parent, WM_MEASUREITEM, id, at);
  return guest_rec<MEASUREITEMSTRUCT>(at)->itemHeight;
}

// Sets item and field heights once the window exists. The caller must pass a live list or combo
// box, and must look the window up again afterwards.
void list_setup(u32 hwnd) {
  tov_user_window* w = user_window(hwnd);
  const bool combo = w->kind == TOV_KIND_COMBOBOX;
  w->combo_field_h = 17;
  w->control.item_height = 13;
  // Keeps the height asked for at creation as the drop height, before the last step shrinks the
  // window to its field.
  w->combo_drop_h = w->h;
  // These are the owner-draw styles, fixed and variable; only then is the parent asked for
  // heights. Item 0xFFFFFFFF asks about a combo box's field rather than a list item.
  if (w->style & 0x30) {
    const u32 answer =
        measure_item(w->parent, combo ? 3 : 2, w->id, combo ? 0xFFFFFFFFu : 0, w->w, combo ? 11 : 13);
    if ((w = user_window(hwnd)) == nullptr) return;
    if (combo) {
      // An unchanged answer of 11 gives a field of 17, the same as without owner drawing, and so a
      // closed drop-down combo 21 high.
      w->combo_field_h = static_cast<i32>(answer) + 6;
      if (w->style & 0x10) {
        const u32 item = measure_item(w->parent, 3, w->id, 0, w->w, 17);
        if ((w = user_window(hwnd)) == nullptr) return;
        w->control.item_height = static_cast<i32>(item);
      }
    } else {
      w->control.item_height = static_cast<i32>(answer);
    }
  }
  if (combo_with_list(w)) w->h = w->combo_field_h + 4;
}

}  // namespace

// --- shared helpers -------------------------------------------------------------------------
tov_user_window* user_window(u32 hwnd) {
  // Handles step by 16 per slot, so bits outside the slot number must match the base exactly and
  // the shift recovers the slot. A slot's handle is the same for each window made in it, so an old
  // handle matches again once the slot is reused.
  if ((hwnd & ~0xFFF0u) != kUserWindowBase || hwnd > 0x17FFF) return nullptr;
  const u32 slot = (hwnd - kUserWindowBase) >> 4;
  tov_user_window* w = &g_win[slot];
  return slot != 0 && w->used && w->hwnd == hwnd ? w : nullptr;
}

bool user_is_self_or_descendant(u32 hwnd, u32 ancestor) {
  // Bounded: a parent chain never holds more windows than the table.
  for (u32 n = 0; n < kUserWindows && hwnd != 0; ++n) {
    // Tested before the lookup, so a window counts as its own descendant. An ancestor of 0 never
    // matches, because the loop ends at 0.
    if (hwnd == ancestor) return true;
    const tov_user_window* w = user_window(hwnd);
    if (!w) return false;
    hwnd = w->parent;
  }
  return false;
}

// A window is seen only if it and each parent up to the top level have WS_VISIBLE. Owners are not
// considered.
bool user_visible_chain(const tov_user_window* w) {
  for (u32 n = 0; n < kUserWindows && w; ++n) {
    if (!(w->style & WS_VISIBLE)) return false;
    if (w->parent == 0) return true;
    w = user_window(w->parent);
  }
  return true;
}

// Positions are relative to the parent, so the sum up the chain is the screen position: a child at
// (5, 6) in a window at (100, 50) starts at (105, 56).
void user_screen_origin(const tov_user_window* w, i32* x, i32* y) {
  i32 sx = 0, sy = 0;
  for (u32 n = 0; n < kUserWindows && w; ++n) {
    sx += w->x;
    sy += w->y;
    w = user_window(w->parent);
  }
  *x = sx;
  *y = sy;
}

u32 user_copy_cut(u32 buffer, u32 size, const char* s) {
  if (size == 0) return 0;
  u32 n = static_cast<u32>(std::strlen(s));
  // `size` includes the terminator: "Hello" with size 4 becomes "Hel" and the answer is 3.
  if (n > size - 1) n = size - 1;
  if (!guest_span_ok(buffer, n + 1)) return 0;
  guest_copy_in(buffer, s, n);
  wr8(buffer + n, 0);
  return n;
}

// --- creation and destruction ---------------------------------------------------------------
namespace {
// The menu a class names, loaded from the class's module; 0 without one or when it is missing.
u32 class_menu(const tov_user_class& c) {
  if (c.menu_id != 0) return u_LoadMenuA(c.instance, c.menu_id);
  if (c.menu_text[0] == 0) return 0;
  // u_LoadMenuA expects a guest address for a name, so the host copy is put in scratch memory
  // first.
  return u_LoadMenuA(c.instance, hle_scratch_copy(c.menu_text, std::strlen(c.menu_text) + 1));
}
}  // namespace

// Scratch blocks made on the way are left to the caller, who must hold a mark around the call.
// After each message the window is looked up again, and 0 is returned if a handler has destroyed
// it.
u32 user_create_window(u32 exstyle, u32 cls, u32 title, u32 style, i32 x, i32 y, i32 w, i32 h, u32 parent,
                       u32 menu, u32 instance, u32 param) {
  const int ci = find_class(cls);
  if (ci < 0) {
    std::fprintf(stderr, "[user32] CreateWindowEx: no class %s\n", cls < 0x10000 ? "(atom)" : guest_str(cls));
    hle_set_last_error(kErrorCannotFindWndClass);
    return 0;
  }
  u32 slot = 1;
  while (slot < kUserWindows && g_win[slot].used) ++slot;
  if (slot == kUserWindows) return 0;

  // A link names a live window or nothing: a dead handle would come alive with the next window
  // made in its slot (and could make that window its own ancestor).
  const u32 link = user_window(parent) ? parent : 0;
  const u32 hwnd = user_slot_handle(slot);
  tov_user_window* r = &g_win[slot];
  std::memset(r, 0, sizeof *r);
  if (slot >= g_win_top) g_win_top = slot + 1;
  const tov_user_class& c = g_cls[ci];
  // From here user_window finds the record, so the hook and the creation messages can already use
  // the handle.
  r->used = 1;
  r->cls = static_cast<u32>(ci);
  r->exstyle = exstyle;
  r->style = style;
  r->hwnd = hwnd;
  // Copied per window, so replacing the procedure through a window long affects this window alone.
  r->proc = c.proc;
  r->kind = c.kind;
  r->instance = instance;
  r->thread = static_cast<u32>(hle_thread_id());
  r->created_seq = ++g_seq;
  // Later windows get larger numbers, so a new one starts below its older siblings as long as
  // nothing has been reordered.
  r->z = static_cast<i32>(r->created_seq);
  // A child has a parent and uses the menu argument as its id. Other windows have an owner instead
  // and fall back to the class menu when none is given.
  if (style & WS_CHILD) {
    r->parent = link;
    r->id = menu;
  } else {
    r->owner = link;
    r->menu = menu != 0 ? menu : class_menu(c);
  }
  // The width alone decides: with the default marker there, both sizes become the screen's,
  // whatever the height says. The x position decides for both coordinates in the same way.
  if (static_cast<u32>(w) == kCwUseDefault) {
    w = g_screen_w;
    h = g_screen_h;
  }
  if (static_cast<u32>(x) == kCwUseDefault) x = y = 0;
  r->x = x;
  r->y = y;
  r->w = w;
  r->h = h;
  r->control.item_height = 13;
  r->control.selection = -1;
  r->control.range_max = 100;
  r->control.text_limit = 0x7FFFFFFE;
  if (title) copy_name(r->text, sizeof r->text, guest_str(title));

  // Built after the defaults are resolved, so handlers see real positions and sizes. The order is
  // that of the structure: menu before parent, height before width, y before x.
  const CREATESTRUCTA cs{param, instance, menu, parent, h, w, y, x, style, title, cls, exstyle};
  const u32 cs_at = hle_scratch_copy(&cs, sizeof cs);

  // Hook types start at -1, so the table is indexed by type plus one; 5 is WH_CBT.
  if (const u32 hook = g_hook[5 + 1]) {
    const CBT_CREATEWNDA cbt{cs_at, 0};
    const u32 cbt_at = hle_scratch_copy(&cbt, sizeof cbt);
    // Code 3 is HCBT_CREATEWND. A nonzero answer refuses the window, whose slot is freed without
    // any destroy message. The hook may already have destroyed it, so it is looked up first.
    if (hle_call_guest(hook, {3, hwnd, cbt_at}) != 0) {
      if (tov_user_window* still = user_window(hwnd)) free_slot(still);
      return 0;
    }
    if (!user_window(hwnd)) return 0;
  }
  hle_send(hwnd, WM_NCCREATE, 0, cs_at);
  if (!user_window(hwnd)) return 0;
  // An answer of -1 cancels the creation, and the slot is freed without WM_DESTROY.
  if (hle_send(hwnd, WM_CREATE, 0, cs_at) == 0xFFFFFFFFu) {
    if (tov_user_window* still = user_window(hwnd)) free_slot(still);
    return 0;
  }
  if ((r = user_window(hwnd)) == nullptr) return 0;
  if (r->kind == TOV_KIND_LISTBOX || r->kind == TOV_KIND_COMBOBOX) {
    list_setup(hwnd);
    if ((r = user_window(hwnd)) == nullptr) return 0;
  }
  if ((r->style & WS_CHILD) && !(r->exstyle & WS_EX_NOPARENTNOTIFY) && user_window(r->parent)) {
    // The child id goes in the high word and the event in the low one: id 5 gives 0x00050001.
    hle_send(r->parent, WM_PARENTNOTIFY, r->id << 16 | WM_CREATE, hwnd);
    if ((r = user_window(hwnd)) == nullptr) return 0;
  }
  if (r->style & WS_VISIBLE) {
    user_flag_whole(r);
    hle_send(hwnd, WM_SHOWWINDOW, 1, 0);
    if ((r = user_window(hwnd)) == nullptr) return 0;
    // The first visible top-level window becomes active directly, without activation messages.
    if (r->parent == 0 && g_active == 0) g_active = hwnd;
  }
  return hwnd;
}

void user_destroy_window(u32 hwnd) {
  tov_user_window* w = user_window(hwnd);
  if (!w || w->destroying) return;
  // Set before any message is sent, so a handler that destroys the same window again returns at
  // once instead of recursing.
  w->destroying = 1;
  // Done while the window still has its style, place and children.
  if (w->style & WS_VISIBLE) user_uncover(w);
  for (u32 s = 1; s < kUserWindows; ++s) {
    const tov_user_window& o = g_win[s];
    // Children and owned windows are destroyed completely before this window gets its own
    // WM_DESTROY. The table is read afresh at each slot, so windows destroyed by handlers
    // meanwhile are skipped.
    if (o.used && o.hwnd != hwnd && (o.parent == hwnd || o.owner == hwnd)) user_destroy_window(o.hwnd);
  }
  hle_send(hwnd, WM_DESTROY, 0, 0);
  hle_send(hwnd, WM_NCDESTROY, 0, 0);
  if ((w = user_window(hwnd)) == nullptr) return;
  if (g_focus == hwnd) g_focus = 0;
  if (g_capture == hwnd) g_capture = 0;
  if (g_active == hwnd) g_active = 0;
  // Timers and queue entries are dropped after the last message, when its handlers have finished,
  // and before the slot can be taken by another window.
  user_timers_free_window(hwnd);
  user_queue_kill_window(hwnd);
  free_slot(w);
}

// Text and font live in the record, so these answers apply to any window whose procedure passes
// the messages on. Unhandled messages answer 0.
u32 user_def_proc(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  switch (message) {
    case WM_SETTEXT:
      copy_name(w->text, sizeof w->text, lParam ? guest_str(lParam) : "");
      return 1;
    case WM_GETTEXT:
      return user_copy_cut(lParam, wParam, w->text);
    case WM_GETTEXTLENGTH:
      return static_cast<u32>(std::strlen(w->text));
    case WM_PAINT:
      // Only drops the pending mark, so an update that the window's procedure leaves to the
      // default does not stay pending.
      w->update_pending = 0;
      return 0;
    case WM_CLOSE:
      user_destroy_window(hwnd);
      return 0;
    case WM_ERASEBKGND:
    case WM_MOUSEACTIVATE:
    case WM_NCCREATE:
    case WM_NCHITTEST:
      // The same 1 means something different for each: background erased, activate the window, go
      // on with creation, and the client area was hit.
      return 1;
    case WM_SETFONT:
      w->font = wParam;
      return 0;
    case WM_GETFONT:
      return w->font;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are not part of it, so 0xF061 also counts as
      // SC_CLOSE. Closing goes through WM_CLOSE, which the window may handle itself.
      if ((wParam & 0xFFF0) == 0xF060) hle_send(hwnd, WM_CLOSE, 0, 0);
      return 0;
    default:
      if (message >= kCtlColorFirst && message <= kCtlColorLast) return kCtlColorBrush;
      return 0;
  }
}

void user_set_focus(u32 hwnd) {
  if (hwnd == g_focus) return;
  const u32 old = g_focus;
  // Changed before the messages, so handlers already see the new owner. The target's handle is
  // checked only after WM_KILLFOCUS, whose handler may have destroyed it.
  g_focus = hwnd;
  if (user_window(old)) hle_send(old, WM_KILLFOCUS, hwnd, 0);
  if (user_window(hwnd)) hle_send(hwnd, WM_SETFOCUS, old, 0);
}

u32 hle_create_window(u32 exstyle, u32 cls, u32 title, u32 style, i32 x, i32 y, i32 w, i32 h, u32 parent,
                      u32 menu, u32 instance, u32 param) {
  mach_enter();
  const u32 r = u_CreateWindowExA(exstyle, cls, title, style, x, y, w, h, parent, menu, instance, param);
  mach_leave();
  return r;
}

void hle_set_screen_size(int width, int height) {
  if (width <= 0 || height <= 0) {
    std::fprintf(stderr, "[user32] screen size %dx%d refused\n", width, height);
    return;
  }
  mach_enter();
  const int old_w = g_screen_w, old_h = g_screen_h;
  // Stored before windows are moved, so their WM_SIZE handlers read the new size; the old size is
  // kept for the test below.
  g_screen_w = width;
  g_screen_h = height;
  for (u32 s = 1; s < kUserWindows; ++s) {
    tov_user_window& w = g_win[s];
    // Only unowned top-level windows that covered the whole old screen follow the change. On
    // 640x480 a window at (-4, -4) sized 648x488 qualifies, as its edges reach 644 and 484.
    if (w.used && w.parent == 0 && w.owner == 0 && w.x <= 0 && w.y <= 0 && w.x + w.w >= old_w &&
        w.y + w.h >= old_h)
      move(&w, 0, 0, width, height, true, true);
  }
  mach_leave();
}

void hle_screen_size(int* width, int* height) {
  if (width) *width = g_screen_w;
  if (height) *height = g_screen_h;
}

// --- classes --------------------------------------------------------------------------------
namespace {
const char* class_name_of(u32 name) { return name < 0x10000 ? "?" : guest_str(name); }
}  // namespace

u32 u_RegisterClassA(u32 wndclass) {
  // The built-ins must be in first. A guest class with one of their names then replaces that
  // entry; filled in later, they would overwrite the guest's.
  ensure_builtins();
  if (!guest_span_ok(wndclass, sizeof(WNDCLASSA))) return 0;
  const WNDCLASSA wc = guest_read<WNDCLASSA>(wndclass);
  return store_class(class_name_of(wc.lpszClassName), wc.lpfnWndProc, wc.style,
                     static_cast<u32>(wc.cbWndExtra), wc.hInstance, TOV_KIND_GAME, wc.lpszMenuName);
}

u32 u_RegisterClassExA(u32 wndclass) {
  ensure_builtins();
  if (!guest_span_ok(wndclass, sizeof(WNDCLASSEXA))) return 0;
  const WNDCLASSEXA wc = guest_read<WNDCLASSEXA>(wndclass);
  return store_class(class_name_of(wc.lpszClassName), wc.lpfnWndProc, wc.style,
                     static_cast<u32>(wc.cbWndExtra), wc.hInstance, TOV_KIND_GAME, wc.lpszMenuName);
}

u32 u_GetClassInfoA(u32 /*instance*/, u32 cls, u32 wndclass) {
  const int ci = find_class(cls);
  if (ci < 0 || !guest_span_ok(wndclass, sizeof(WNDCLASSA))) return 0;
  const tov_user_class& c = g_cls[ci];
  WNDCLASSA wc{};
  wc.style = c.style;
  wc.lpfnWndProc = c.proc;
  wc.cbWndExtra = static_cast<i32>(c.wnd_extra);
  wc.hInstance = c.instance;
  wc.lpszMenuName = c.menu_id;
  // Hands back the caller's own atom or name address. Fields that the table does not keep stay
  // zero.
  wc.lpszClassName = cls;
  guest_write(wndclass, wc);
  return 1;
}

u32 u_GetClassNameA(u32 hwnd, u32 buffer, i32 size) {
  const tov_user_window* w = user_window(hwnd);
  if (!w || size <= 0) return 0;
  return user_copy_cut(buffer, static_cast<u32>(size), g_cls[w->cls].name);
}

// --- windows --------------------------------------------------------------------------------
u32 u_CreateWindowExA(u32 exstyle, u32 cls, u32 title, u32 style, i32 x, i32 y, i32 w, i32 h, u32 parent,
                      u32 menu, u32 instance, u32 param) {
  // The mark covers each way out of the creation, so the structures and names put in scratch
  // memory are released on failure too.
  const u32 mark = hle_scratch_mark();
  const u32 r = user_create_window(exstyle, cls, title, style, x, y, w, h, parent, menu, instance, param);
  hle_scratch_release(mark);
  return r;
}

u32 u_DestroyWindow(u32 hwnd) {
  if (!user_window(hwnd)) return 0;
  user_destroy_window(hwnd);
  return 1;
}

u32 u_CloseWindow(u32 hwnd) { return user_window(hwnd) ? 1 : 0; }
u32 u_IsWindow(u32 hwnd) { return user_window(hwnd) ? 1 : 0; }

u32 u_IsWindowEnabled(u32 hwnd) {
  const tov_user_window* w = user_window(hwnd);
  return w && !(w->style & WS_DISABLED) ? 1 : 0;
}

u32 u_IsWindowVisible(u32 hwnd) {
  const tov_user_window* w = user_window(hwnd);
  return w && user_visible_chain(w) ? 1 : 0;
}

u32 u_GetParent(u32 hwnd) {
  const tov_user_window* w = user_window(hwnd);
  // Child windows answer their parent; others answer their owner, or 0.
  return w ? (w->parent ? w->parent : w->owner) : 0;
}

u32 u_GetWindow(u32 hwnd, u32 cmd) {
  const tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  const tov_user_window* best = nullptr;
  switch (cmd) {
    case 2:  // GW_HWNDNEXT
    case 3:  // GW_HWNDPREV
      // Next is the closest larger z and previous the closest smaller one: among siblings at 2, 5
      // and 9, the one at 5 has 9 as next and 2 as previous.
      for (u32 s = 1; s < kUserWindows; ++s) {
        const tov_user_window& o = g_win[s];
        if (!o.used || &o == w || !same_parent(o, *w)) continue;
        if (cmd == 2 && o.z > w->z && (!best || o.z < best->z)) best = &o;
        if (cmd == 3 && o.z < w->z && (!best || o.z > best->z)) best = &o;
      }
      return best ? best->hwnd : 0;
    // 4 is GW_OWNER and 5 is GW_CHILD, the topmost child.
    case 4:
      return w->owner;
    case 5:
      return u_GetTopWindow(hwnd);
    default:
      return 0;
  }
}

u32 u_GetTopWindow(u32 hwnd) {
  // 0 is allowed and gives the topmost top-level window, since those have parent 0.
  if (hwnd != 0 && !user_window(hwnd)) return 0;
  const tov_user_window* best = nullptr;
  for (u32 s = 1; s < kUserWindows; ++s) {
    const tov_user_window& o = g_win[s];
    if (o.used && o.parent == hwnd && (!best || o.z < best->z)) best = &o;
  }
  return best ? best->hwnd : 0;
}

u32 u_BringWindowToTop(u32 hwnd) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  zorder(w, 0);
  return 1;
}

// The point is relative to the given window. Outside it the answer is 0, and inside it but over no
// child it is the window itself. Only direct children are tested, hidden and disabled ones
// included.
u32 u_ChildWindowFromPoint(u32 hwnd, i32 x, i32 y) {
  const tov_user_window* p = user_window(hwnd);
  if (!p || x < 0 || y < 0 || x >= p->w || y >= p->h) return 0;
  const tov_user_window* best = nullptr;
  for (u32 s = 1; s < kUserWindows; ++s) {
    const tov_user_window& c = g_win[s];
    if (!c.used || c.parent != hwnd) continue;
    if (x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h && (!best || c.z < best->z)) best = &c;
  }
  return best ? best->hwnd : hwnd;
}

u32 u_ChildWindowFromPointEx(u32 hwnd, i32 x, i32 y, u32 /*flags*/) {
  return u_ChildWindowFromPoint(hwnd, x, y);
}

u32 u_EnumChildWindows(u32 parent, u32 proc, u32 lParam) {
  // Collected first: the callback may create or destroy windows.
  std::vector<u32> found;
  for (u32 s = 1; s < kUserWindows; ++s) {
    const tov_user_window& o = g_win[s];
    // A parent of 0 lists every window; otherwise descendants at any depth are taken. Each is
    // checked again before its call, and a callback answer of 0 ends the walk.
    if (o.used && o.hwnd != parent && (parent == 0 || user_is_self_or_descendant(o.hwnd, parent)))
      found.push_back(o.hwnd);
  }
  for (const u32 h : found)
    if (user_window(h) && hle_call_guest(proc, {h, lParam}) == 0) break;
  return 1;
}

// Every window in slot order, children too.
u32 u_FindWindowA(u32 cls, u32 title) {
  int ci = -1;
  // An unknown class ends the search, while ci stays -1 when no class was asked for and then
  // matches all.
  if (cls != 0 && (ci = find_class(cls)) < 0) return 0;
  for (u32 s = 1; s < kUserWindows; ++s) {
    const tov_user_window& o = g_win[s];
    if (!o.used) continue;
    if (ci >= 0 && o.cls != static_cast<u32>(ci)) continue;
    if (title != 0 && std::strcmp(o.text, guest_str(title)) != 0) continue;
    return o.hwnd;
  }
  return 0;
}

namespace {
// The record field behind a window long (a dialog's own longs first); null for the extra bytes.
u32* long_field(tov_user_window* w, i32 index) {
  // Offsets 0, 4 and 8 are the message result, the dialog procedure and the user value; the
  // remaining indices in this range also reach the user value.
  if (w->kind == TOV_KIND_DIALOG && index >= 0 && index <= 8)
    return index == 0 ? &w->dialog_result : index == 4 ? &w->dialog_proc : &w->dialog_user;
  switch (index) {
    case -4:
      return &w->proc;
    case -6:
      return &w->instance;
    case -8:
      // One index serves both links: the parent if there is one, otherwise the owner.
      return w->parent ? &w->parent : &w->owner;
    case -12:
      return &w->id;
    case -16:
      return &w->style;
    case -20:
      return &w->exstyle;
    case -21:
      return &w->user_data;
    default:
      return nullptr;
  }
}
}  // namespace

u32 u_GetWindowLongA(u32 hwnd, i32 index) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  if (const u32* field = long_field(w, index)) return *field;
  if (index >= 0 && index < 128) {
    u32 v;
    // The index is rounded down to a 4-byte cell, so 6 reads offset 4 and the highest index, 127,
    // reads offset 124. The setter rounds in the same way.
    std::memcpy(&v, w->extra + (index >> 2) * 4, 4);
    return v;
  }
  return 0;
}

u32 u_SetWindowLongA(u32 hwnd, i32 index, u32 value) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  if (u32* field = long_field(w, index)) {
    // Only live windows (or none), and never the window's own ancestor: the tree walks rely on
    // it.
    if (index == -8 && value != 0 && (!user_window(value) || (field == &w->parent && makes_cycle(w, value))))
      return 0;
    const u32 old = *field;
    *field = value;
    return old;
  }
  if (index >= 0 && index < 128) {
    u8* at = w->extra + (index >> 2) * 4;
    u32 old;
    std::memcpy(&old, at, 4);
    std::memcpy(at, &value, 4);
    return old;
  }
  return 0;
}

u32 u_GetWindowTextA(u32 hwnd, u32 buffer, i32 size) {
  if (!user_window(hwnd)) {
    if (size > 0 && guest_span_ok(buffer, 1)) wr8(buffer, 0);
    return 0;
  }
  // Goes through a message, so a window that handles WM_GETTEXT itself supplies its own text.
  return hle_send(hwnd, WM_GETTEXT, static_cast<u32>(size), buffer);
}

u32 u_SetWindowTextA(u32 hwnd, u32 text) { return hle_send(hwnd, WM_SETTEXT, 0, text); }
u32 u_GetWindowTextLengthA(u32 hwnd) { return hle_send(hwnd, WM_GETTEXTLENGTH, 0, 0); }

u32 u_ShowWindow(u32 hwnd, i32 cmd) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  const u32 was = w->style & WS_VISIBLE ? 1 : 0;
  if (cmd == 0) {
    if (was) {
      // Must come before the style bit is cleared, while the window still counts as visible.
      user_uncover(w);
      w->style &= ~WS_VISIBLE;
      hle_send(hwnd, WM_SHOWWINDOW, 0, 0);
    }
    return was;
  }
  if (!was) {
    w->style |= WS_VISIBLE;
    hle_send(hwnd, WM_SHOWWINDOW, 1, 0);
    if ((w = user_window(hwnd)) == nullptr) return was;
    user_invalidate(w);
  }
  // Commands 4 and 8 show a window without activating it, and child windows are not activated at
  // all.
  if (w->parent == 0 && cmd != 4 && cmd != 8 && g_active != hwnd) {
    const u32 previous = g_active;
    // Set before the three messages, so a handler that shows the window again does not start a
    // second activation.
    g_active = hwnd;
    hle_send(hwnd, 0x1C, 1, 0);  // WM_ACTIVATEAPP
    hle_send(hwnd, WM_NCACTIVATE, 1, 0);
    hle_send(hwnd, WM_ACTIVATE, 1, previous);
    // Focus already inside the window stays where it is.
    if (user_window(hwnd) && !user_is_self_or_descendant(g_focus, hwnd)) user_set_focus(hwnd);
  }
  return was;
}

u32 u_EnableWindow(u32 hwnd, u32 enable) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  const u32 was_disabled = w->style & WS_DISABLED ? 1 : 0;
  if (enable) {
    w->style &= ~WS_DISABLED;
  } else {
    w->style |= WS_DISABLED;
  }
  // True only when the state really changed: disabled and now enabled, or the reverse. Repeating
  // the current state sends nothing.
  if (was_disabled == (enable ? 1u : 0u)) {
    if (!enable && g_focus == hwnd) g_focus = 0;
    hle_send(hwnd, WM_ENABLE, enable ? 1 : 0, 0);
  }
  return was_disabled;
}

u32 u_UpdateWindow(u32 hwnd) {
  const tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  // Paints at once rather than through the queue, but only if an update is pending and no parent
  // is hidden.
  if (w->update_pending && user_visible_chain(w)) {
    hle_send(hwnd, WM_PAINT, 0, 0);
    user_paint_done(hwnd);
  }
  return 1;
}

u32 u_RedrawWindow(u32 hwnd, u32 /*rect*/, u32 /*region*/, u32 flags) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  // The tested flags are invalidate (1), all children (0x80), validate (8) and update now (0x100).
  // Rectangle and region are ignored, so the whole window is concerned.
  if (flags & 1) {
    user_flag_whole(w);
    if (flags & 0x80) user_invalidate(w);
  }
  if (flags & 8) w->update_pending = 0;
  if (flags & 0x100) {
    for (u32 s = 1; s < kUserWindows; ++s) {
      const tov_user_window* o = &g_win[s];
      if (!o->used || !o->update_pending || !user_visible_chain(o) ||
          !user_is_self_or_descendant(o->hwnd, hwnd))
        continue;
      // Kept before the send, as the record may belong to no window, or to another one,
      // afterwards.
      const u32 h = o->hwnd;
      hle_send(h, WM_PAINT, 0, 0);
      user_paint_done(h);
    }
  }
  return 1;
}

u32 u_SetWindowPos(u32 hwnd, u32 after, i32 x, i32 y, i32 cx, i32 cy, u32 flags) {
  tov_user_window* w = user_window(hwnd);
  if (!w) return 0;
  // The flags are no size (1), no move (2), no z-order (4), show (0x40) and hide (0x80). Each of
  // the first three holds a part of the request back.
  if (!(flags & 4)) zorder(w, after);
  const bool no_size = flags & 1, no_move = flags & 2;
  if (!(no_size && no_move)) move(w, x, y, cx, cy, !no_move, !no_size);
  // A window destroyed by its own size or move handler still counts as success.
  if ((w = user_window(hwnd)) == nullptr) return 1;
  if (flags & 0x40) {
    w->style |= WS_VISIBLE;
    user_invalidate(w);
  }
  // Comes after showing, so a call with both flags leaves the window hidden.
  if (flags & 0x80) w->style &= ~WS_VISIBLE;
  return 1;
}

u32 u_MoveWindow(u32 hwnd, i32 x, i32 y, i32 w, i32 h, u32 /*repaint*/) {
  tov_user_window* r = user_window(hwnd);
  if (!r) return 0;
  move(r, x, y, w, h, true, true);
  return 1;
}

// Nothing is collected: u_DeferWindowPos moves each window immediately, so the handle is just a
// nonzero value and ending the batch has nothing left to do.
u32 u_BeginDeferWindowPos(i32 /*count*/) { return 1; }
u32 u_EndDeferWindowPos(u32 /*info*/) { return 1; }

u32 u_DeferWindowPos(u32 info, u32 hwnd, u32 /*after*/, i32 x, i32 y, i32 cx, i32 cy, u32 flags) {
  tov_user_window* w = user_window(hwnd);
  const bool no_size = flags & 1, no_move = flags & 2;
  if (w && !(no_size && no_move)) move(w, x, y, cx, cy, !no_move, !no_size);
  // Answers a nonzero handle even for a dead window, so the guest's batch carries on.
  return info ? info : 1;
}

u32 u_DefWindowProcA(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  return user_def_proc(hwnd, message, wParam, lParam);
}
u32 u_DefMDIChildProcA(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  return user_def_proc(hwnd, message, wParam, lParam);
}
u32 u_DefFrameProcA(u32 hwnd, u32 /*client*/, u32 message, u32 wParam, u32 lParam) {
  return user_def_proc(hwnd, message, wParam, lParam);
}
// The form exported as "hle.DefWindowProc", which built-in classes without a procedure of their
// own use.
u32 p_DefWindowProc(u32 hwnd, u32 message, u32 wParam, u32 lParam) {
  return user_def_proc(hwnd, message, wParam, lParam);
}
u32 u_GetWindowContextHelpId(u32 /*hwnd*/) { return 0; }

// --- reset ------------------------------------------------------------------------------------
void user_windows_reset() {
  // Items are released before the records that refer to them are zeroed. g_win_top bounds both
  // steps, so it may only be lowered after them.
  for (u32 s = 0; s < g_win_top; ++s) user_free_items(&g_win[s]);
  std::memset(g_win, 0, g_win_top * sizeof g_win[0]);
  g_win_top = 1;
  std::memset(g_cls, 0, sizeof g_cls);
  g_ncls = 0;
  // Makes the next class lookup store the built-ins again; their shims stay registered and are not
  // added twice.
  g_builtins = false;
  g_focus = g_capture = g_active = 0;
  g_seq = 0;
  g_screen_w = 640;
  g_screen_h = 480;
}
TOV_ON_RESET(user_windows_reset);
