// Menus: host records behind integer handles, built item by item or read from the menu
// resources of a module. Nothing draws them; the game only builds, changes and asks.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unordered_set>

#include "hle/user32/user32_periph.h"
#include "runtime/reset.h"
#include "runtime/win32_constants.h"

tov_user_menu g_menu[kUserMenus];

namespace {

constexpr u32 kMenuBase = 0x4D450000;
constexpr u32 kRtMenu = 4;
constexpr u32 kErr = 0xFFFFFFFFu;
// Nesting bound of template lists: as deep as the table holds menus, so it only stops a
// template built to exhaust the stack.
constexpr int kMaxDepth = static_cast<int>(kUserMenus);

// One past the highest slot a menu has taken since the last reset: the reset clears only those.
u32 g_menu_top = 0;

tov_user_menu* menu_of(u32 handle) {
  const u32 slot = handle - kMenuBase;
  return slot < kUserMenus && g_menu[slot].used ? &g_menu[slot] : nullptr;
}

u32 take_slot() {
  for (u32 s = 0; s < kUserMenus; ++s) {
    if (g_menu[s].used) continue;
    std::memset(&g_menu[s], 0, sizeof g_menu[s]);
    g_menu[s].used = 1;
    if (s >= g_menu_top) g_menu_top = s + 1;
    return kMenuBase + s;
  }
  return 0;
}

void set_text(tov_user_menu_item& it, const char* text) {
  std::snprintf(it.text, sizeof it.text, "%s", text ? text : "");
}

void set_guest_text(tov_user_menu_item& it, u32 text) {
  char* copy = user_guest_strdup(text);
  set_text(it, copy);
  std::free(copy);
}

struct found_item {
  tov_user_menu* menu;
  u32 index;
};

// Visits every command item once in search order (each menu at most once, so a menu that
// contains itself ends the walk); stops when `fn` answers true.
template <class F>
bool walk_commands(tov_user_menu* m, bool* visited, F&& fn) {
  if (!m || visited[m - g_menu]) return false;
  visited[m - g_menu] = true;
  for (u32 i = 0; i < m->count; ++i) {
    tov_user_menu_item& it = m->items[i];
    if (it.submenu != 0) {
      if (walk_commands(menu_of(it.submenu), visited, fn)) return true;
    } else if (fn(*m, i)) {
      return true;
    }
  }
  return false;
}

// By command, depth first in item order; popup items never match themselves.
found_item find_command(tov_user_menu* m, u32 id) {
  bool visited[kUserMenus] = {};
  found_item f{nullptr, 0};
  walk_commands(m, visited, [&](tov_user_menu& owner, u32 i) {
    if (owner.items[i].id != id) return false;
    f = {&owner, i};
    return true;
  });
  return f;
}

found_item menu_find(u32 menu, u32 value, u32 flags) {
  tov_user_menu* m = menu_of(menu);
  if (!m) return {nullptr, 0};
  if (flags & MF_BYPOSITION) return value < m->count ? found_item{m, value} : found_item{nullptr, 0};
  return find_command(m, value);
}

// The item's id or popup, as its flags say.
void set_target(tov_user_menu_item& it, u32 flags, u32 id_or_submenu) {
  it.id = (flags & MF_POPUP) ? 0 : id_or_submenu;
  it.submenu = (flags & MF_POPUP) ? id_or_submenu : 0;
}

// A new item at `index` of m (at most its count); a full menu drops it silently.
void insert_item(tov_user_menu& m, u32 index, u32 flags, u32 id_or_submenu, u32 text) {
  if (m.count >= kUserMenuItems) return;
  std::memmove(&m.items[index + 1], &m.items[index], (m.count - index) * sizeof m.items[0]);
  ++m.count;
  tov_user_menu_item& it = m.items[index];
  it = tov_user_menu_item{};
  it.flags = flags & ~MF_END;
  set_target(it, flags, id_or_submenu);
  if (!(flags & MF_POPUP) && text != 0 && !(flags & MF_SEPARATOR)) set_guest_text(it, text);
}

u32 add_item(u32 menu, u32 flags, u32 id_or_submenu, u32 text) {
  tov_user_menu* m = menu_of(menu);
  if (!m) return 0;
  insert_item(*m, m->count, flags, id_or_submenu, text);
  return 1;
}

// Frees a menu and, depth first, the popups it holds (each once, so a cycle ends).
void destroy_menu(tov_user_menu* m) {
  if (!m || !m->used) return;
  m->used = 0;
  for (u32 i = 0; i < m->count; ++i) destroy_menu(menu_of(m->items[i].submenu));
}

// --- the menu template ---------------------------------------------------------------------------
// The template's bytes and the menus made by this load (freed again when it fails).
struct template_reader : tov_template_reader {
  u32 created[kUserMenus];
  u32 ncreated = 0;
};

// Reads one list into a new menu (0 when no slot was free); false on a malformed template.
bool parse_list(template_reader& r, u32* handle, int depth) {
  if (depth > kMaxDepth) return false;
  *handle = take_slot();
  if (*handle) r.created[r.ncreated++] = *handle;
  for (;;) {
    u16 flags, id = 0;
    if (!r.u16_at(&flags)) return false;
    if (!(flags & MF_POPUP) && !r.u16_at(&id)) return false;
    char text[64];
    if (!r.text(text, sizeof text, false)) return false;
    u32 submenu = 0;
    if ((flags & MF_POPUP) && !parse_list(r, &submenu, depth + 1)) return false;
    tov_user_menu* m = menu_of(*handle);
    if (m && m->count < kUserMenuItems) {
      tov_user_menu_item& it = m->items[m->count++];
      it = tov_user_menu_item{};
      it.flags = flags & ~MF_END;
      it.id = (flags & MF_POPUP) ? 0 : id;
      it.submenu = submenu;
      if (!(flags & MF_SEPARATOR)) set_text(it, text);
    }
    if (flags & MF_END) return true;
  }
}

void menu_reset() {
  std::memset(g_menu, 0, g_menu_top * sizeof g_menu[0]);
  g_menu_top = 0;
}
TOV_ON_RESET(menu_reset);

}  // namespace

u32 hle_menu_parse(const u8* data, u32 size) {
  template_reader r;
  r.data = data;
  r.size = size;
  u16 version, header;
  if (!r.u16_at(&version) || !r.u16_at(&header) || version != 0) return 0;
  u32 top = 0;
  if (!parse_list(r, &top, 0)) {
    for (u32 i = 0; i < r.ncreated; ++i) g_menu[r.created[i] - kMenuBase].used = 0;
    return 0;
  }
  return top;
}

u32 u_CreateMenu() { return take_slot(); }
u32 u_CreatePopupMenu() { return take_slot(); }

u32 u_DestroyMenu(u32 menu) {
  destroy_menu(menu_of(menu));
  return 1;
}

u32 u_GetMenuItemCount(u32 menu) {
  const tov_user_menu* m = menu_of(menu);
  return m ? m->count : kErr;
}

u32 u_GetSubMenu(u32 menu, i32 position) {
  const tov_user_menu* m = menu_of(menu);
  return m && position >= 0 && static_cast<u32>(position) < m->count ? m->items[position].submenu : 0;
}

u32 u_GetMenuItemID(u32 menu, i32 position) {
  const tov_user_menu* m = menu_of(menu);
  if (!m || position < 0 || static_cast<u32>(position) >= m->count || m->items[position].submenu) return kErr;
  return m->items[position].id;
}

u32 u_GetMenu(u32 hwnd) {
  const tov_user_window* w = user_window(hwnd);
  return w ? w->menu : 0;
}

u32 u_SetMenu(u32 hwnd, u32 menu) {
  if (tov_user_window* w = user_window(hwnd)) w->menu = menu;
  return 1;
}

u32 u_AppendMenuA(u32 menu, u32 flags, u32 id, u32 text) { return add_item(menu, flags, id, text); }

u32 u_InsertMenuA(u32 menu, u32 position, u32 flags, u32 id, u32 text) {
  tov_user_menu* m = menu_of(menu);
  if (!m) return 0;
  const u32 item_flags = flags & ~MF_BYPOSITION;
  // By position, past the end (or -1) appends; by command, the new item goes before the one
  // found, in the menu that holds it; -1 not found appends as well.
  if (flags & MF_BYPOSITION) {
    insert_item(*m, position < m->count ? position : m->count, item_flags, id, text);
    return 1;
  }
  const found_item f = find_command(m, position);
  if (f.menu) {
    insert_item(*f.menu, f.index, item_flags, id, text);
    return 1;
  }
  if (position != kErr) return 0;
  insert_item(*m, m->count, item_flags, id, text);
  return 1;
}

u32 u_ModifyMenuA(u32 menu, u32 position, u32 flags, u32 id, u32 text) {
  const found_item f = menu_find(menu, position, flags);
  if (!f.menu) return 0;
  tov_user_menu_item& it = f.menu->items[f.index];
  it.flags = flags & ~(MF_BYPOSITION | MF_END);
  set_target(it, flags, id);
  if (!(flags & MF_POPUP) && text != 0) set_guest_text(it, text);
  return 1;
}

u32 u_DeleteMenu(u32 menu, u32 position, u32 flags) {
  const found_item f = menu_find(menu, position, flags);
  if (!f.menu) return 0;
  tov_user_menu& m = *f.menu;
  std::memmove(&m.items[f.index], &m.items[f.index + 1], (m.count - f.index - 1) * sizeof m.items[0]);
  --m.count;
  return 1;
}

u32 u_RemoveMenu(u32 menu, u32 position, u32 flags) { return u_DeleteMenu(menu, position, flags); }

u32 u_CheckMenuItem(u32 menu, u32 item, u32 check) {
  const found_item f = menu_find(menu, item, check);
  if (!f.menu) return kErr;
  u32& flags = f.menu->items[f.index].flags;
  const u32 old = flags & MF_CHECKED;
  flags = (check & MF_CHECKED) ? flags | MF_CHECKED : flags & ~MF_CHECKED;
  return old;
}

u32 u_EnableMenuItem(u32 menu, u32 item, u32 enable) {
  const found_item f = menu_find(menu, item, enable);
  if (!f.menu) return kErr;
  u32& flags = f.menu->items[f.index].flags;
  const u32 old = flags & 3;
  flags = (flags & ~3u) | (enable & 3);
  return old;
}

u32 u_GetMenuState(u32 menu, u32 item, u32 flags) {
  const found_item f = menu_find(menu, item, flags);
  return f.menu ? f.menu->items[f.index].flags : kErr;
}

u32 u_CheckMenuRadioItem(u32 menu, u32 first, u32 last, u32 check, u32 flags) {
  tov_user_menu* m = menu_of(menu);
  if (!m || last < first) return 1;
  if (flags & MF_BYPOSITION) {
    for (u32 i = first; i <= last && i < m->count; ++i) {
      u32& f = m->items[i].flags;
      f = i == check ? f | MF_CHECKED : f & ~MF_CHECKED;
    }
    return 1;
  }
  // Each value from first to last finds its first item in search order: one walk that acts on
  // the first item of each id gives the same result without a search per value.
  bool visited[kUserMenus] = {};
  std::unordered_set<u32> seen;
  walk_commands(m, visited, [&](tov_user_menu& owner, u32 i) {
    tov_user_menu_item& it = owner.items[i];
    if (it.id >= first && it.id <= last && seen.insert(it.id).second)
      it.flags = it.id == check ? it.flags | MF_CHECKED : it.flags & ~MF_CHECKED;
    return false;
  });
  return 1;
}

u32 u_LoadMenuA(u32 module, u32 name) {
  u32 size = 0;
  const u8* data = user_resource_bytes(module, name, kRtMenu, &size);
  return data ? hle_menu_parse(data, size) : 0;
}
