// The item store of list and combo boxes: one array of host items per window and one handler
// for both message families.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hle/user32/user32_periph.h"
#include "runtime/guest_string.h"
#include "runtime/memory.h"

namespace {

constexpr u32 kFirstCapacity = 16;
constexpr u32 LBS_SORT = 0x2, LBS_HASSTRINGS = 0x40;
constexpr u32 CBS_SORT = 0x100, CBS_HASSTRINGS = 0x200;
// Covers both owner-draw style bits, fixed and variable, which have the same values for list and
// combo boxes.
constexpr u32 kOwnerDraw = 0x30;
// The same bit pattern as an i32 of -1, so a failed search or add turns into the guest's error
// value by a plain cast.
constexpr u32 kErr = 0xFFFFFFFFu;

// The list box numbers of the messages both families answer.
enum : u32 {
  LB_ADDSTRING = 0x180,
  LB_INSERTSTRING = 0x181,
  LB_DELETESTRING = 0x182,
  LB_RESETCONTENT = 0x184,
  LB_SETSEL = 0x185,
  LB_SETCURSEL = 0x186,
  LB_GETSEL = 0x187,
  LB_GETCURSEL = 0x188,
  LB_GETTEXT = 0x189,
  LB_GETTEXTLEN = 0x18A,
  LB_GETCOUNT = 0x18B,
  LB_SELECTSTRING = 0x18C,
  LB_GETTOPINDEX = 0x18E,
  LB_FINDSTRING = 0x18F,
  LB_GETSELCOUNT = 0x190,
  LB_GETSELITEMS = 0x191,
  LB_SETTOPINDEX = 0x197,
  LB_GETITEMRECT = 0x198,
  LB_GETITEMDATA = 0x199,
  LB_SETITEMDATA = 0x19A,
  LB_SETITEMHEIGHT = 0x1A0,
  LB_GETITEMHEIGHT = 0x1A1,
  LB_FINDSTRINGEXACT = 0x1A2,
  LB_ITEMFROMPOINT = 0x1A9,
};

// Combo box number to list box number.
struct combo_map {
  u32 cb, lb;
};
// A combo message missing from this table is reported as unhandled by user_list_msg.
constexpr combo_map kComboMessages[] = {
    {0x143, LB_ADDSTRING},   {0x14A, LB_INSERTSTRING}, {0x144, LB_DELETESTRING},    {0x14B, LB_RESETCONTENT},
    {0x146, LB_GETCOUNT},    {0x147, LB_GETCURSEL},    {0x14E, LB_SETCURSEL},       {0x148, LB_GETTEXT},
    {0x149, LB_GETTEXTLEN},  {0x14C, LB_FINDSTRING},   {0x158, LB_FINDSTRINGEXACT}, {0x14D, LB_SELECTSTRING},
    {0x150, LB_GETITEMDATA}, {0x151, LB_SETITEMDATA},  {0x153, LB_SETITEMHEIGHT},   {0x154, LB_GETITEMHEIGHT},
};

// user_item_add may move the array when it grows, so fetch this pointer again after an add.
tov_user_item* items(tov_user_window* w) { return static_cast<tov_user_item*>(w->items); }

bool is_combo(const tov_user_window* w) { return w->kind == TOV_KIND_COMBOBOX; }

// Such a box keeps only a 32-bit value per item: lParam is then the value itself and must not be
// read as a string pointer.
bool data_only(const tov_user_window* w) {
  return (w->style & kOwnerDraw) && !(w->style & (is_combo(w) ? CBS_HASSTRINGS : LBS_HASSTRINGS));
}

// The unsigned compare also rejects -1, which arrives as 0xFFFFFFFF, and every index of an empty
// box.
bool valid(const tov_user_window* w, u32 index) { return index < w->item_count; }

// Prefix (exact = false) or whole-text search from the item after `start`, once round.
i32 search(tov_user_window* w, u32 start, u32 text, bool exact) {
  // The empty box has to leave here, since count is a divisor below.
  if (text == 0 || w->item_count == 0) return -1;
  char* wanted = user_guest_strdup(text);
  if (!wanted) return -1;
  const u64 n = std::strlen(wanted);
  const u32 count = w->item_count;
  // A negative start begins at item 0. With 5 items, start 2 begins at 3 and start 4 wraps to 0;
  // the start item itself is tested last.
  const u32 first = static_cast<i32>(start) < 0 ? 0 : (start % count + 1) % count;
  i32 found = -1;
  for (u32 k = 0; k < count && found < 0; ++k) {
    const u32 i = (first + k) % count;
    const char* t = items(w)[i].text;
    const bool hit =
        exact ? tov_string_compare_case(t, wanted) == 0 : tov_string_compare_case_n(t, wanted, n) == 0;
    if (hit) found = static_cast<i32>(i);
  }
  std::free(wanted);
  return found;
}

void set_combo_text(tov_user_window* w) {
  // A selection of -1 fails valid(), in which case the window text stays as it was.
  if (is_combo(w) && valid(w, static_cast<u32>(w->control.selection)))
    std::snprintf(w->text, sizeof w->text, "%s", items(w)[w->control.selection].text);
}

u32 add(tov_user_window* w, u32 message, i32 position, u32 lParam) {
  if (data_only(w)) return static_cast<u32>(user_item_add(w, position, nullptr, lParam, false));
  char* text = nullptr;
  if (lParam != 0 && (text = user_guest_strdup(lParam)) == nullptr) return kErr;
  // Only the add message sorts; an insert keeps the position it asked for, even in a sorted box.
  const bool sorted = message == LB_ADDSTRING && (w->style & (is_combo(w) ? CBS_SORT : LBS_SORT));
  const i32 at = user_item_add(w, position, text ? text : "", text ? 0 : lParam, sorted && text);
  // user_item_add stores its own duplicate, so this temporary copy is released whether or not the
  // add worked.
  std::free(text);
  return static_cast<u32>(at);
}

// Frees the texts before the array that holds them. The selection is not changed here, so a caller
// that keeps the window in use must reset it.
void reset_items(tov_user_window* w) {
  for (u32 i = 0; i < w->item_count; ++i) std::free(items(w)[i].text);
  std::free(w->items);
  w->items = nullptr;
  w->item_count = w->item_capacity = 0;
}

u32 remove_item(tov_user_window* w, u32 index) {
  if (!valid(w, index)) return kErr;
  std::free(items(w)[index].text);
  // Closes the gap; for the last item the byte count is 0.
  std::memmove(&items(w)[index], &items(w)[index + 1], (w->item_count - index - 1) * sizeof(tov_user_item));
  --w->item_count;
  // Keeps the selection on the same item: with item 3 selected, removing item 1 makes it 2, and
  // removing the selected item gives -1.
  i32& sel = w->control.selection;
  if (sel == static_cast<i32>(index)) {
    sel = -1;
  } else if (sel > static_cast<i32>(index)) {
    --sel;
  }
  return w->item_count;
}

// The message carries no buffer size, so the guest must provide room for the text and its
// terminator. The returned length leaves the terminator out; a data-only item writes 4 bytes and
// returns 4.
u32 get_text(tov_user_window* w, u32 index, u32 buffer) {
  if (!valid(w, index)) return kErr;
  const tov_user_item& it = items(w)[index];
  if (data_only(w)) {
    if (!guest_span_ok(buffer, 4)) return kErr;
    wr32(buffer, it.data);
    return 4;
  }
  const u32 n = static_cast<u32>(std::strlen(it.text));
  if (!guest_span_ok(buffer, n + 1)) return kErr;
  guest_copy_in(buffer, it.text, n + 1);
  return n;
}

}  // namespace

// Returns a host copy that the caller releases with std::free. Null means a null pointer, a string
// that leaves guest memory or is too long, or no host memory.
char* user_guest_strdup(u32 at) {
  if (at == 0) return nullptr;
  // Checked a page at a time: the string may end anywhere, but not outside guest memory.
  u32 n = 0;
  for (;;) {
    // Bytes up to the end of the current page: at 0x12F80 the first step covers 0x80 bytes, and
    // later steps whole pages.
    const u32 page_left = 0x1000 - ((at + n) & 0xFFF);
    if (!guest_span_ok(at + n, page_left)) return nullptr;
    const void* nul = std::memchr(guest_host(at + n), 0, page_left);
    if (nul) {
      n += static_cast<u32>(static_cast<const u8*>(nul) - guest_host(at + n));
      break;
    }
    n += page_left;
    if (n >= 0x1000000) return nullptr;  // no text of the window system is this long
  }
  char* copy = static_cast<char*>(std::malloc(n + 1));
  if (copy) guest_copy_out(copy, at, n + 1);
  return copy;
}

// Returns the index the item landed at, or -1 when memory runs out, in which case the existing
// items stay as they were.
i32 user_item_add(tov_user_window* w, i32 position, const char* text, u32 data, bool sorted) {
  if (w->item_count == w->item_capacity) {
    const u32 cap = w->item_capacity ? w->item_capacity * 2 : kFirstCapacity;
    // Held in a separate variable because a failed realloc returns null and leaves the old block
    // alive; overwriting w->items would lose it.
    void* grown = std::realloc(w->items, cap * sizeof(tov_user_item));
    if (!grown) return -1;
    w->items = grown;
    w->item_capacity = cap;
  }
  char* copy = tov_string_duplicate(text ? text : "");
  if (!copy) return -1;
  const u32 count = w->item_count;
  // A negative position, or one past the end, appends.
  u32 at = position >= 0 && static_cast<u32>(position) <= count ? static_cast<u32>(position) : count;
  // Sorting overrides the position. The scan also passes equal texts, so duplicates stay in the
  // order they were added: "b" added to a, b, c lands at 2.
  if (sorted && text) {
    at = 0;
    while (at < count && tov_string_compare_case(items(w)[at].text, text) <= 0) ++at;
  }
  std::memmove(&items(w)[at + 1], &items(w)[at], (count - at) * sizeof(tov_user_item));
  items(w)[at] = tov_user_item{copy, data};
  ++w->item_count;
  // An insert at or before the selected item pushes it down one: selection 2 and an insert at 1
  // give 3. The -1 of no selection is below every index and stays.
  if (w->control.selection >= static_cast<i32>(at)) ++w->control.selection;
  return static_cast<i32>(at);
}

void user_free_items(tov_user_window* w) { reset_items(w); }

// Answers list box messages directly and combo messages after renumbering. A return of 0 is also a
// valid answer, so the caller must look at handled to tell an unknown message apart.
u32 user_list_msg(tov_user_window* w, u32 message, u32 wParam, u32 lParam, int* handled) {
  *handled = 1;
  if (is_combo(w)) {
    u32 mapped = 0;
    for (const combo_map& m : kComboMessages)
      if (m.cb == message) mapped = m.lb;
    if (mapped == 0) {
      *handled = 0;
      return 0;
    }
    message = mapped;
  }
  // A reference, so assigning to sel changes the window's stored selection.
  i32& sel = w->control.selection;
  switch (message) {
    case LB_ADDSTRING:
      return add(w, message, -1, lParam);
    case LB_INSERTSTRING:
      return add(w, message, static_cast<i32>(wParam), lParam);
    case LB_DELETESTRING:
      return remove_item(w, wParam);
    case LB_RESETCONTENT:
      reset_items(w);
      sel = -1;
      w->control.top_index = 0;
      user_flag_whole(w);
      return 0;
    case LB_GETCOUNT:
      return w->item_count;
    case LB_GETCURSEL:
      return static_cast<u32>(sel);
    case LB_SETCURSEL:
      // Any index out of range, including -1, clears the selection; the reply is then kErr, even
      // when clearing was what the guest wanted.
      sel = valid(w, wParam) ? static_cast<i32>(wParam) : -1;
      user_flag_whole(w);
      set_combo_text(w);
      return sel < 0 ? kErr : wParam;
    case LB_GETTEXT:
      return get_text(w, wParam, lParam);
    case LB_GETTEXTLEN:
      return valid(w, wParam) ? static_cast<u32>(std::strlen(items(w)[wParam].text)) : kErr;
    case LB_FINDSTRING:
      return static_cast<u32>(search(w, wParam, lParam, false));
    case LB_FINDSTRINGEXACT:
      return static_cast<u32>(search(w, wParam, lParam, true));
    case LB_SELECTSTRING: {
      const i32 hit = search(w, wParam, lParam, false);
      // A miss keeps the old selection and does not redraw.
      if (hit >= 0) {
        sel = hit;
        user_flag_whole(w);
      }
      return static_cast<u32>(hit);
    }
    case LB_GETITEMDATA:
      return valid(w, wParam) ? items(w)[wParam].data : kErr;
    case LB_SETITEMDATA:
      if (valid(w, wParam)) items(w)[wParam].data = lParam;
      return 0;
    case LB_SETITEMHEIGHT:
      // For a combo box, index -1 means the height of the selection field rather than of the rows,
      // and is ignored.
      if (!(is_combo(w) && wParam == kErr)) w->control.item_height = static_cast<i32>(lParam & 0xFFFF);
      return 0;
    case LB_GETITEMHEIGHT:
      return static_cast<u32>(w->control.item_height);
  }
  // The messages below are for list boxes only. A new entry in kComboMessages needs its case in
  // the switch above, or it ends here as unhandled.
  if (is_combo(w)) {
    *handled = 0;
    return 0;
  }
  const i32 h = user_item_height(w), top = w->control.top_index;
  switch (message) {
    case LB_SETSEL:
      sel = wParam ? static_cast<i32>(lParam) : -1;
      user_flag_whole(w);
      return 0;
    case LB_GETSEL:
      return sel >= 0 && wParam == static_cast<u32>(sel) ? 1 : 0;
    case LB_GETTOPINDEX:
      return static_cast<u32>(top);
    case LB_SETTOPINDEX:
      w->control.top_index = static_cast<i32>(wParam);
      user_flag_whole(w);
      return 0;
    case LB_GETSELCOUNT:
      return sel >= 0 ? 1 : 0;
    case LB_GETSELITEMS:
      // At most one item is ever selected, so room for a single index is enough; a guest limit of
      // 0 or less gets nothing.
      if (sel < 0 || static_cast<i32>(wParam) <= 0 || !guest_span_ok(lParam, 4)) return 0;
      wr32(lParam, static_cast<u32>(sel));
      return 1;
    case LB_GETITEMRECT: {
      // Rows count from the top visible item: with top 3 and height 16, item 5 is row 2 and spans
      // 32 to 48. Items scrolled off above get negative coordinates.
      const i32 row = static_cast<i32>(wParam) - top;
      if (!guest_span_ok(lParam, sizeof(RECT))) return kErr;
      guest_write(lParam, RECT{0, h * row, w->w, h * (row + 1)});
      return 1;
    }
    case LB_ITEMFROMPOINT: {
      // The y coordinate is the signed high word; x plays no part. With top 3 and height 16, y 40
      // gives item 5.
      const i32 y = static_cast<i16>(lParam >> 16);
      const i32 index = top + y / h;
      if (index >= 0 && static_cast<u32>(index) < w->item_count) return static_cast<u32>(index);
      const u32 last = w->item_count ? w->item_count - 1 : 0;
      // Bit 16 marks a point outside the items, and the low word names the last one: 0x10009 for
      // ten items, 0x10000 for an empty box.
      return last + 0x10000;
    }
  }
  *handled = 0;
  return 0;
}
