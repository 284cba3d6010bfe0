// The window system's periphery inside user32: the procedures of the built-in control classes,
// the list and combo box item store, dialogs, menus, cursors and bitmaps, the clipboard and the
// string services. Everything here runs inside the machine.
#pragma once

#include "hle/user32/user32_internal.h"
#include "runtime/types.h"

// --- built-in control procedures (the "hle.<class>" shims) ---------------------------------
u32 p_Button(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 p_Static(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 p_Edit(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 p_ListBox(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 p_ComboBox(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 p_Trackbar(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 p_Progress(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 p_Hotkey(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 p_ListView(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 p_MDIClient(u32 hwnd, u32 message, u32 wParam, u32 lParam);

// --- emulated functions ----------------------------------------------------------------------
// Menus.
u32 u_CreateMenu();
u32 u_CreatePopupMenu();
u32 u_DestroyMenu(u32 menu);
u32 u_GetMenuItemCount(u32 menu);
u32 u_GetSubMenu(u32 menu, i32 position);
u32 u_GetMenuItemID(u32 menu, i32 position);
u32 u_GetMenu(u32 hwnd);
u32 u_SetMenu(u32 hwnd, u32 menu);
u32 u_AppendMenuA(u32 menu, u32 flags, u32 id, u32 text);
u32 u_InsertMenuA(u32 menu, u32 position, u32 flags, u32 id, u32 text);
u32 u_ModifyMenuA(u32 menu, u32 position, u32 flags, u32 id, u32 text);
u32 u_DeleteMenu(u32 menu, u32 position, u32 flags);
u32 u_RemoveMenu(u32 menu, u32 position, u32 flags);
u32 u_CheckMenuItem(u32 menu, u32 item, u32 check);
u32 u_EnableMenuItem(u32 menu, u32 item, u32 enable);
u32 u_GetMenuState(u32 menu, u32 item, u32 flags);
u32 u_CheckMenuRadioItem(u32 menu, u32 first, u32 last, u32 check, u32 flags);
u32 u_LoadMenuA(u32 module, u32 name);

// Cursors, bitmaps, clipboard, strings, rectangles and the Tab order.
u32 u_GetCursorPos(u32 point);
u32 u_SetCursorPos(i32 x, i32 y);
i32 u_ShowCursor(u32 show);
u32 u_GetCursor();
u32 u_SetCursor(u32 cursor);
u32 u_LoadCursorA(u32 module, u32 name);
u32 u_EmptyClipboard();
u32 u_SetClipboardData(u32 format, u32 handle);
u32 u_GetClipboardData(u32 format);
u32 u_RegisterWindowMessageA(u32 name);
u32 u_CharUpperA(u32 value);
u32 u_CharLowerA(u32 value);
u32 u_CharToOemBuffA(u32 source, u32 destination, u32 length);
u32 u_OemToCharBuffA(u32 source, u32 destination, u32 length);
u32 u_wsprintfA(u32 buffer, u32 format, u32 args);
u32 u_wvsprintfA(u32 buffer, u32 format, u32 args);
u32 u_DrawTextA(u32 hdc, u32 text, i32 count, u32 rect, u32 format);
u32 u_LoadBitmapA(u32 module, u32 name);
u32 u_LoadImageA(u32 module, u32 name, u32 type, i32 cx, i32 cy, u32 flags);
u32 u_SetRect(u32 rect, i32 left, i32 top, i32 right, i32 bottom);
u32 u_SetRectEmpty(u32 rect);
u32 u_CopyRect(u32 destination, u32 source);
u32 u_OffsetRect(u32 rect, i32 dx, i32 dy);
u32 u_InflateRect(u32 rect, i32 dx, i32 dy);
u32 u_PtInRect(u32 rect, i32 x, i32 y);
u32 u_EqualRect(u32 a, u32 b);
u32 u_IsRectEmpty(u32 rect);
u32 u_UnionRect(u32 destination, u32 a, u32 b);
u32 u_IntersectRect(u32 destination, u32 a, u32 b);
u32 u_GetNextDlgTabItem(u32 dialog, u32 control, u32 previous);

// Dialogs.
u32 u_CreateDialogParamA(u32 instance, u32 name, u32 parent, u32 proc, u32 param);
u32 u_CreateDialogIndirectParamA(u32 instance, u32 tmpl, u32 parent, u32 proc, u32 param);
u32 u_DialogBoxParamA(u32 instance, u32 name, u32 parent, u32 proc, u32 param);
u32 u_DialogBoxIndirectParamA(u32 instance, u32 tmpl, u32 parent, u32 proc, u32 param);
u32 u_EndDialog(u32 dialog, u32 result);
u32 u_GetDlgItem(u32 dialog, u32 id);
u32 u_GetDlgCtrlID(u32 hwnd);
u32 u_IsDlgButtonChecked(u32 dialog, u32 id);
u32 u_CheckDlgButton(u32 dialog, u32 id, u32 check);
u32 u_GetDlgItemTextA(u32 dialog, u32 id, u32 buffer, i32 size);
u32 u_SetDlgItemTextA(u32 dialog, u32 id, u32 text);
u32 u_SendDlgItemMessageA(u32 dialog, u32 id, u32 message, u32 wParam, u32 lParam);
u32 u_IsDialogMessageA(u32 dialog, u32 msg);
u32 p_Dialog(u32 hwnd, u32 message, u32 wParam, u32 lParam);

// Words of tov_user_control.words that the controls give a use.
enum tov_control_word : u32 {
  CTL_PUSHED = 0,     // button pushed; trackbar dragging; combo box dropped down
  CTL_SEL_START = 1,  // edit caret / selection start
  CTL_SEL_END = 2,    // edit selection end
  CTL_STEP = 3,       // progress step
  CTL_IMAGE = 4,      // static image handle; a dialog item's ordinal title
  CTL_COUNTER = 5,    // list view items and columns handed out
};

// --- list and combo box item store ---------------------------------------------------------
struct tov_user_item {
  char* text;  // host copy, never null
  u32 data;
};

// Answers the LB_ (list box) or CB_ (combo box) item messages; *handled 0 for any other.
u32 user_list_msg(tov_user_window* w, u32 message, u32 wParam, u32 lParam, int* handled);
// Inserts one item (text null: empty) and returns its position (-1 when out of memory).
i32 user_item_add(tov_user_window* w, i32 position, const char* text, u32 data, bool sorted);
// The pixel height of a list row, at least 1.
inline i32 user_item_height(const tov_user_window* w) {
  return w->control.item_height > 0 ? w->control.item_height : 1;
}

// --- resource templates ----------------------------------------------------------------------
// Little-endian reads from a template's bytes; every read stays inside them.
struct tov_template_reader {
  const u8* data;
  u32 size;
  u32 pos = 0;

  bool need(u32 n) const { return pos <= size && size - pos >= n; }
  bool skip(u32 n) {
    if (!need(n)) return false;
    pos += n;
    return true;
  }
  bool u16_at(u16* v);
  bool u32_at(u32* v);
  bool align4() { return skip((4 - (pos & 3)) & 3); }
  // A zero-terminated UTF-16 text cut to cap - 1 characters (the rest is read and dropped):
  // the low byte of each unit, or with `wide_as_question` '?' for units of 256 or more.
  bool text(char* out, u32 cap, bool wide_as_question);
};

// --- menus -------------------------------------------------------------------------------------
inline constexpr u32 kUserMenus = 256;
inline constexpr u32 kUserMenuItems = 128;

struct tov_user_menu_item {
  u32 id;       // 0 for a popup item
  u32 flags;    // MF_ flags without MF_END
  u32 submenu;  // menu handle of a popup item
  char text[64];
};
static_assert(sizeof(tov_user_menu_item) == 76);

struct tov_user_menu {
  u32 used;
  u32 count;
  tov_user_menu_item items[kUserMenuItems];
};

extern tov_user_menu g_menu[kUserMenus];

// Reads a menu template (header and item lists) into new menu records: the top menu's handle,
// or 0 for a malformed template (its menus are freed again), a version other than 0 or no slot.
u32 hle_menu_parse(const u8* data, u32 size);

// --- dialog templates ----------------------------------------------------------------------------
struct tov_dialog_item {
  u32 style, exstyle;
  i16 x, y, cx, cy;  // dialog units
  u32 id;
  u32 class_atom;  // ordinal class, 0 when named
  char cls[64];
  u32 title_ordinal;  // 0 when the title is a text
  char title[256];
  u32 data_offset;  // creation data (its count word) from the template's start
  u16 data_size;
};

struct tov_dialog_template {
  bool extended;
  u32 style, exstyle;
  i16 x, y, cx, cy;
  u32 class_atom;
  char cls[64];
  char title[256];
  u32 count;
  tov_dialog_item* items;  // std::calloc'd; hle_dialog_free
};

// Parses a DIALOG or DIALOGEX template of `size` bytes; 0, or -1 when it is malformed (every
// read stays inside the bytes given).
int hle_dialog_parse(const u8* data, u32 size, tov_dialog_template* t);
void hle_dialog_free(tov_dialog_template* t);

// Called after a dialog is made from a resource, with its handle and resource id; unset.
extern void (*hle_dialog_hook)(u32 dialog, u32 resource_id);

// --- shared helpers ------------------------------------------------------------------------
// A resource's data as a host span; null when missing or not inside guest memory.
const u8* user_resource_bytes(u32 module, u32 name, u32 type, u32* size);
// A host copy (std::malloc) of the guest string at `at`; null when it does not end inside
// guest memory.
char* user_guest_strdup(u32 at);
// The child window of `dialog` with the id, lowest slot first; 0 when none.
u32 user_dialog_item(u32 dialog, u32 id);
// The tab stop after (with `back` before) `from` among the children of `dialog`, round in z
// order or, with `by_creation`, in creation order; 0 when none.
u32 user_next_tab_stop(u32 dialog, u32 from, bool back, bool by_creation);
