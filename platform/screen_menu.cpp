// The screen's popup menu: up to four levels drawn over the picture in renderer output pixels.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>

#include "platform/screen.h"
#include "platform/font.h"

// Keeps a stack of open menu levels and turns key and mouse events into selections, submenus and
// at last one callback. Opening loads the font, records the scale and then places level 0; that
// order matters because placement, hit testing and drawing all measure rows through the font and
// scale. Events push or pop levels by changing the depth, and drawing walks the levels below that
// depth. Item arrays are referenced, not copied, so the caller must keep them alive while the menu
// is open.
SDL_Renderer* tov_screen_sdl_renderer_handle();

namespace {

tov_screen_menu_level g_menu[kScreenMenuLevels] = {};
// Levels 0 to depth - 1 are open and 0 means closed; entries at or above the depth may hold stale
// contents.
int g_menu_depth = 0;
TTF_Font* g_menu_font = nullptr;
int g_menu_font_scale = 0;  // the scale the font was opened for
int g_menu_scale = 1;
void (*g_menu_chosen)(u32) = nullptr;
// Set by a button press that reached an open menu, so the matching release can be withheld even
// when the press closed the menu.
int g_menu_eat_up = 0;

bool choosable(const tov_screen_menu_item& it) {
  return it.text && (it.command != 0 || (it.submenu && it.submenu_count > 0));
}

bool has_submenu(const tov_screen_menu_item& it) { return it.submenu && it.submenu_count > 0; }

int item_height(const tov_screen_menu_item& it) {
  const int s = g_menu_scale;
  return it.text ? TTF_FontHeight(g_menu_font) + 8 * s : 7 * s;
}

int text_width(const char* text) {
  int w = 0, h = 0;
  if (text && TTF_SizeUTF8(g_menu_font, text, &w, &h) != 0) w = 0;
  return w;
}

void output_size(int* w, int* h) { tov_screen_sdl_output_size(w, h); }

// Measures a level, then fits it on the output. The width is the widest row plus 26 scaled pixels
// on each side: at scale 1, a text of 100 with a shortcut of 40 gives 100 + 32 + 40 + 52 = 224,
// which leaves a gap of 32 between the two when drawn.
void menu_place(int level, int x, int y) {
  tov_screen_menu_level& L = g_menu[level];
  const int s = g_menu_scale;
  int widest = 0, height = 2 * s;
  for (int i = 0; i < L.count; ++i) {
    const tov_screen_menu_item& it = L.items[i];
    const int sc = it.shortcut ? 32 * s + text_width(it.shortcut) : 0;
    widest = std::max(widest, text_width(it.text) + sc);
    height += item_height(it);
  }
  L.w = widest + 52 * s;
  L.h = height;
  int W = 0, H = 0;
  output_size(&W, &H);
  // A submenu that would cross the right edge flips to its parent's left side. With an output 800
  // wide, a parent at 600 and a child 200 wide asked for at 748, the right edge of 948 is too far
  // and the child goes to 400.
  if (x + L.w > W) x = level > 0 ? g_menu[level - 1].x - L.w : W - L.w;
  if (y + L.h > H) y = H - L.h;
  L.x = std::max(0, x);
  L.y = std::max(0, y);
  L.selected = -1;
}

void menu_select(int level, int index) {
  tov_screen_menu_level& L = g_menu[level];
  g_menu_depth = level + 1;
  L.selected = index;
  if (index < 0 || index >= L.count) return;
  const tov_screen_menu_item& it = L.items[index];
  if (has_submenu(it) && level < kScreenMenuLevels - 1) {
    // Leaves out the parent's top border, so the child's own border brings its first row level
    // with the selected one.
    int y = L.y;
    for (int i = 0; i < index; ++i) y += item_height(L.items[i]);
    tov_screen_menu_level& next = g_menu[level + 1];
    next.items = it.submenu;
    next.count = it.submenu_count;
    menu_place(level + 1, L.x + L.w - 2 * g_menu_scale, y);
    g_menu_depth = level + 2;
  }
}

// Tries each item once, starting at from and wrapping at both ends. Adding count brings a negative
// remainder back into range, so -1 in a list of 5 becomes 4. Gives -1 when the list is empty or
// nothing in it can be chosen.
int first_choosable(const tov_screen_menu_level& L, int from, int step) {
  for (int n = 0; n < L.count; ++n) {
    const int i = ((from + step * n) % L.count + L.count) % L.count;
    if (choosable(L.items[i])) return i;
  }
  return -1;
}

void menu_choose(int level, int index) {
  tov_screen_menu_level& L = g_menu[level];
  if (index < 0 || index >= L.count) return;
  const tov_screen_menu_item& it = L.items[index];
  if (!it.text) return;
  if (has_submenu(it)) {
    menu_select(level, index);
    // At the last permitted level menu_select opens nothing, so the depth is checked before the
    // child level is touched.
    if (g_menu_depth == level + 2) g_menu[level + 1].selected = first_choosable(g_menu[level + 1], 0, 1);
    return;
  }
  if (it.command == 0) return;
  void (*chosen)(u32) = g_menu_chosen;
  // Closed before the callback runs, so a menu opened by the callback is not closed again here.
  tov_screen_menu_close();
  std::fprintf(stderr, "[screen] menu: %s\n", it.text);
  if (chosen) chosen(it.command);
}

// The level and item under an output point, deepest level first; false outside every level.
bool hit(int x, int y, int* level, int* index) {
  // Deepest first, because a submenu normally overlaps the edge of its parent by two scaled
  // pixels.
  for (int l = g_menu_depth - 1; l >= 0; --l) {
    const tov_screen_menu_level& L = g_menu[l];
    if (x < L.x || x >= L.x + L.w || y < L.y || y >= L.y + L.h) continue;
    *level = l;
    *index = -1;
    // Rows start below the border; a point on the border counts as inside the level but leaves the
    // index at -1.
    int iy = L.y + g_menu_scale;
    for (int i = 0; i < L.count; ++i) {
      const int ih = item_height(L.items[i]);
      if (y >= iy && y < iy + ih) {
        *index = i;
        break;
      }
      iy += ih;
    }
    return true;
  }
  return false;
}

// Converts window coordinates to the output pixels the menu is laid out in. With a window 1000
// wide and an output 2000 wide, 300 becomes 600; a window size of zero leaves the point unchanged.
void to_output(int* x, int* y) {
  int ww = 0, wh = 0, ow = 0, oh = 0;
  tov_screen_sdl_window_size(&ww, &wh);
  output_size(&ow, &oh);
  if (ww > 0 && wh > 0) {
    *x = static_cast<int>(static_cast<i64>(*x) * ow / ww);
    *y = static_cast<int>(static_cast<i64>(*y) * oh / wh);
  }
}

bool open_font(int s) {
  if (g_menu_font && g_menu_font_scale == s) return true;
  if (g_menu_font) TTF_CloseFont(g_menu_font);
  g_menu_font = nullptr;
  if (!TTF_WasInit() && TTF_Init() != 0) return false;
  const char* path = tov_font_locate("Liberation Sans", 0, 0);  // the face "MS Sans Serif" maps here
  if (!path) return false;
  g_menu_font = TTF_OpenFont(path, 16 * s);
  if (!g_menu_font) return false;
  g_menu_font_scale = s;
  return true;
}

void line(SDL_Renderer* r, int x0, int y0, int x1, int y1, int s) {
  for (int k = 0; k < 2 * s; ++k) SDL_RenderDrawLine(r, x0, y0 + k, x1, y1 + k);
}

// x is the left edge of the text, or its right edge when right_aligned is set; mid is the vertical
// centre. Text that cannot be rendered is skipped.
void draw_text(SDL_Renderer* r, const char* text, int x, int mid, SDL_Color c, bool right_aligned) {
  SDL_Surface* surf = TTF_RenderUTF8_Blended(g_menu_font, text, c);
  if (!surf) return;
  if (SDL_Texture* t = SDL_CreateTextureFromSurface(r, surf)) {
    const SDL_Rect d{right_aligned ? x - surf->w : x, mid - surf->h / 2, surf->w, surf->h};
    SDL_RenderCopy(r, t, nullptr, &d);
    SDL_DestroyTexture(t);
  }
  SDL_FreeSurface(surf);
}

}  // namespace

int tov_screen_menu_open(const tov_screen_menu_item* items, int count, int x, int y, void (*chosen)(u32)) {
  if (tov_screen_sdl_external()) {
    std::fputs("[screen] CPU popup-menu overlays are unavailable with an external GPU presenter\n", stderr);
    return 0;
  }
  if (!tov_screen_sdl_has_renderer() || !items || count <= 0) return 0;
  int ww = 0, wh = 0, ow = 0, oh = 0;
  tov_screen_sdl_window_size(&ww, &wh);
  output_size(&ow, &oh);
  // Doubles the menu's sizes when the output is at least twice as wide as the window, as on a
  // high-density display.
  const int s = ww > 0 && ow >= 2 * ww ? 2 : 1;
  if (!open_font(s)) {
    std::fputs("[screen] no font for the menu: install fonts-liberation\n", stderr);
    return 0;
  }
  g_menu_scale = s;
  g_menu_chosen = chosen;
  g_menu[0].items = items;
  g_menu[0].count = count;
  to_output(&x, &y);
  menu_place(0, x, y);
  g_menu_depth = 1;
  return 1;
}

void tov_screen_menu_close() { g_menu_depth = 0; }

int tov_screen_menu_depth() { return g_menu_depth; }

const tov_screen_menu_level* tov_screen_menu_level_at(int level) {
  return level >= 0 && level < g_menu_depth ? &g_menu[level] : nullptr;
}

// Reports the mark once and clears it, so one press withholds at most one release.
int tov_screen_menu_swallow_up() {
  if (!g_menu_eat_up) return 0;
  g_menu_eat_up = 0;
  return 1;
}

void tov_screen_menu_event(const tov_screen_event& ev) {
  if (g_menu_depth <= 0) return;
  const int deep = g_menu_depth - 1;
  tov_screen_menu_level& L = g_menu[deep];
  if (ev.kind == TOV_SCREEN_EV_KEY) {
    if (!ev.down) return;
    switch (ev.scancode) {
      case SDL_SCANCODE_ESCAPE:
        g_menu_depth = deep;
        break;
      case SDL_SCANCODE_F10:
        tov_screen_menu_close();
        break;
      case SDL_SCANCODE_DOWN:
        L.selected = first_choosable(L, L.selected < 0 ? 0 : L.selected + 1, 1);
        break;
      case SDL_SCANCODE_UP:
        L.selected = first_choosable(L, L.selected < 0 ? L.count - 1 : L.selected - 1, -1);
        break;
      case SDL_SCANCODE_LEFT:
        if (deep > 0) g_menu_depth = deep;
        break;
      case SDL_SCANCODE_RIGHT:
        if (L.selected >= 0 && has_submenu(L.items[L.selected])) menu_choose(deep, L.selected);
        break;
      case SDL_SCANCODE_RETURN:
      case SDL_SCANCODE_SPACE:
      case SDL_SCANCODE_KP_ENTER:
        menu_choose(deep, L.selected);
        break;
      default:
        break;
    }
    return;
  }
  if (ev.kind != TOV_SCREEN_EV_MOTION && ev.kind != TOV_SCREEN_EV_BUTTON) return;
  int x = ev.x, y = ev.y;
  to_output(&x, &y);
  int level = -1, index = -1;
  const bool inside = hit(x, y, &level, &index);
  if (ev.kind == TOV_SCREEN_EV_MOTION) {
    if (inside && index >= 0 && (level != g_menu_depth - 1 || g_menu[level].selected != index)) {
      // Motion within the row already selected changes nothing, so an open submenu keeps its own
      // selection instead of being rebuilt.
      if (g_menu[level].selected != index) menu_select(level, index);
    }
    return;
  }
  if (!ev.down) {
    g_menu_eat_up = 0;
    return;
  }
  // Marked before the menu may close, since later events return early once the depth is 0.
  g_menu_eat_up = 1;
  if (!inside) {
    tov_screen_menu_close();
    return;
  }
  menu_choose(level, index);
}

void tov_screen_menu_draw() {
  SDL_Renderer* r = tov_screen_sdl_renderer_handle();
  if (!r || !g_menu_font) return;
  const int s = g_menu_scale;
  SDL_SetRenderDrawBlendMode(r, SDL_BLENDMODE_NONE);
  for (int l = 0; l < g_menu_depth; ++l) {
    const tov_screen_menu_level& L = g_menu[l];
    const SDL_Rect box{L.x, L.y, L.w, L.h};
    SDL_SetRenderDrawColor(r, 242, 242, 242, 255);
    SDL_RenderFillRect(r, &box);
    SDL_SetRenderDrawColor(r, 150, 150, 150, 255);
    SDL_RenderDrawRect(r, &box);
    int y = L.y + s;
    for (int i = 0; i < L.count; ++i) {
      const tov_screen_menu_item& it = L.items[i];
      const int ih = item_height(it);
      const int mid = y + ih / 2;
      if (!it.text) {
        SDL_SetRenderDrawColor(r, 200, 200, 200, 255);
        const SDL_Rect bar{L.x + 8 * s, mid, L.w - 16 * s, s};
        SDL_RenderFillRect(r, &bar);
        y += ih;
        continue;
      }
      const bool can = choosable(it);
      SDL_Color c{150, 150, 150, 255};
      // Hovering can select a separator or a disabled row, so being selected is not enough for the
      // highlight.
      if (can && i == L.selected) {
        SDL_SetRenderDrawColor(r, 0, 103, 192, 255);
        const SDL_Rect hl{L.x + 2 * s, y, L.w - 4 * s, ih};
        SDL_RenderFillRect(r, &hl);
        c = {255, 255, 255, 255};
      } else if (can) {
        c = {20, 20, 20, 255};
      }
      draw_text(r, it.text, L.x + 26 * s, mid, c, false);
      if (it.shortcut) draw_text(r, it.shortcut, L.x + L.w - 26 * s, mid, c, true);
      SDL_SetRenderDrawColor(r, c.r, c.g, c.b, 255);
      if (it.checked) {
        const int bx = L.x;
        line(r, bx + 9 * s, mid, bx + 12 * s, mid + 3 * s, s);
        line(r, bx + 12 * s, mid + 3 * s, bx + 18 * s, mid - 4 * s, s);
      }
      if (has_submenu(it)) {
        const int ax = L.x + L.w - 16 * s;
        line(r, ax, mid - 4 * s, ax + 4 * s, mid, s);
        line(r, ax + 4 * s, mid, ax, mid + 4 * s, s);
      }
      y += ih;
    }
  }
}

void tov_screen_menu_shutdown() {
  g_menu_depth = 0;
  g_menu_eat_up = 0;
  if (g_menu_font) TTF_CloseFont(g_menu_font);
  g_menu_font = nullptr;
  g_menu_font_scale = 0;
}
