// The screen's SDL side: window, renderer, textures, presentation, host cursor and events.
#include "platform/screen.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fatal.h"

namespace {

// Keeps one window and one renderer as file-level state and turns a frame in host memory into what
// that window shows. Control runs from open through repeated present and poll calls to close;
// adopt swaps in a window made elsewhere and leaves no renderer, after which present returns at
// once. Present prepares the pixels, uploads them to the frame texture and draws the layers in a
// fixed order, with the menu on top. Textures go before the renderer that made them, while the
// host buffers grow on demand and last until close. Nothing here locks, so the state relies on a
// single calling thread.
constexpr const char* kWindowClass = "org.tovrecomp.app";

SDL_Window* g_win = nullptr;
SDL_Renderer* g_ren = nullptr;
// Non-zero when g_win came in through adopt; close and adopt then forget the window instead of
// destroying it.
int g_external_window = 0;
SDL_Texture* g_tex = nullptr;
// Size of g_tex in texels. A composed frame makes it 2w x 2h, so the pre-scale reads this and not
// the picture's own size.
int g_tex_w = 0, g_tex_h = 0;
u32 g_tex_fmt = 0;
SDL_Texture* g_pre = nullptr;
int g_pre_w = 0, g_pre_h = 0;
SDL_Texture* g_small = nullptr;
int g_small_w = 0, g_small_h = 0;
SDL_Texture* g_ov_tex = nullptr;
int g_ov_tw = 0, g_ov_th = 0;
u32* g_ov = nullptr;
size_t g_ov_n = 0;
u32* g_hd = nullptr;
size_t g_hd_n = 0;
u32* g_conv = nullptr;
size_t g_conv_n = 0;
char g_error[256] = {};

struct cursor_state {
  // The cursor built from the last accepted image. It has to stay alive while SDL shows it, so it
  // is freed only once replaced, or on close.
  SDL_Cursor* made = nullptr;
  int mode = -1;  // 0 hidden, 1 system, 2 image
  SDL_Cursor* system = nullptr;
} g_cursor;

// Grows a host buffer to at least n words; it never shrinks until close.
u32* grow(u32** buf, size_t* cap, size_t n) {
  // Capacity counts 32-bit words, not bytes. realloc may move the block, so pointers taken before
  // a call must not be used after it.
  if (*cap < n) {
    u32* p = static_cast<u32*>(std::realloc(*buf, n * sizeof(u32)));
    if (!p) tov_platform_fatal("cannot allocate %zu screen buffer words", n);
    *buf = p;
    *cap = n;
  }
  return *buf;
}

void drop_texture(SDL_Texture** t) {
  if (*t) SDL_DestroyTexture(*t);
  *t = nullptr;
}

// The sizes and the format are reset with the handles, so the next frame builds each texture from
// scratch.
void drop_textures() {
  drop_texture(&g_tex);
  drop_texture(&g_pre);
  drop_texture(&g_small);
  drop_texture(&g_ov_tex);
  g_small_w = g_small_h = 0;
  g_tex_w = g_tex_h = 0;
  g_tex_fmt = 0;
  g_pre_w = g_pre_h = 0;
  g_ov_tw = g_ov_th = 0;
}

void drop_renderer() {
  // SDL_DestroyRenderer also frees the renderer's textures, so destroying them afterwards would
  // touch dead handles.
  drop_textures();
  if (g_ren) SDL_DestroyRenderer(g_ren);
  g_ren = nullptr;
}

// SDL's last error text, kept for tov_screen_sdl_error.
void keep_sdl_error() { std::snprintf(g_error, sizeof g_error, "%s", SDL_GetError()); }

void check(int rc, const char* what) {
  if (rc != 0) tov_platform_fatal("%s: %s", what, SDL_GetError());
}

// Makes *t anew when it is missing or of another size; true when it was made.
bool ensure_texture(SDL_Texture** t, u32 fmt, int access, int w, int h, int* have_w, int* have_h) {
  // Only the size is compared; a caller whose format can vary must drop the texture itself, as
  // frame_texture does.
  if (*t && *have_w == w && *have_h == h) return false;
  drop_texture(t);
  *t = SDL_CreateTexture(g_ren, fmt, access, w, h);
  if (!*t) tov_platform_fatal("SDL framebuffer texture: %s", SDL_GetError());
  *have_w = w;
  *have_h = h;
  return true;
}

void target_texture(SDL_Texture** t, int w, int h, int* have_w, int* have_h) {
  ensure_texture(t, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h, have_w, have_h);
}

// The frame texture, recreated when size or format change.
void frame_texture(int w, int h, u32 fmt) {
  // An RGB565 frame followed by a 32-bit one of the same size would pass the size test, so the old
  // texture is dropped here to force a new one.
  if (g_tex_fmt != fmt) drop_texture(&g_tex);
  g_tex_fmt = fmt;
  ensure_texture(&g_tex, fmt, SDL_TEXTUREACCESS_STREAMING, w, h, &g_tex_w, &g_tex_h);
}

void upload(const void* pixels, int pitch) {
  check(SDL_UpdateTexture(g_tex, nullptr, pixels, pitch), "SDL framebuffer upload");
}

// A null dst fills the whole current target. The scale mode is set on each draw because one
// texture is used in both ways: g_tex is drawn linear for the bars and may be drawn nearest for
// the picture.
void draw(SDL_Texture* t, const SDL_Rect* dst, SDL_ScaleMode scale) {
  SDL_SetTextureScaleMode(t, scale);
  check(SDL_RenderCopy(g_ren, t, nullptr, dst), "SDL framebuffer presentation");
}

// Renders the frame into the small target and spreads it, darkened, over the whole output.
void draw_bars() {
  // Shrinking the frame to 24 x 15 and stretching it again with linear filtering leaves a soft
  // wash of the frame's colours.
  target_texture(&g_small, 24, 15, &g_small_w, &g_small_h);
  check(SDL_SetRenderTarget(g_ren, g_small), "SDL framebuffer presentation");
  draw(g_tex, nullptr, SDL_ScaleModeLinear);
  // The target must return to the window before g_small is drawn, as a texture cannot be drawn
  // into itself.
  check(SDL_SetRenderTarget(g_ren, nullptr), "SDL framebuffer presentation");
  // Scales each colour channel to 90/255, about 35 percent.
  SDL_SetTextureColorMod(g_small, 90, 90, 90);
  draw(g_small, nullptr, SDL_ScaleModeLinear);
}

void draw_picture(int mode, const SDL_Rect& dst) {
  // For a 640 x 480 texture in a 1600 x 1200 rectangle m is 2: the frame is enlarged to 1280 x 960
  // with hard pixel edges, then stretched linearly by the remaining 1.25. With m = 0 the texture
  // goes straight to dst.
  const int m = tov_screen_prescale(mode, {dst.x, dst.y, dst.w, dst.h}, g_tex_w, g_tex_h);
  if (m) {
    target_texture(&g_pre, m * g_tex_w, m * g_tex_h, &g_pre_w, &g_pre_h);
    check(SDL_SetRenderTarget(g_ren, g_pre), "SDL framebuffer presentation");
    draw(g_tex, nullptr, SDL_ScaleModeNearest);
    check(SDL_SetRenderTarget(g_ren, nullptr), "SDL framebuffer presentation");
    draw(g_pre, &dst, SDL_ScaleModeLinear);
    return;
  }
  draw(g_tex, &dst, mode == TOV_SCREEN_SMOOTH ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

// Draws the overlay, k times the frame size each way, over the picture. The rectangle cx, cy, cw,
// ch is the changed part in overlay pixels; g_ov holds rows of w * k words without padding.
void draw_overlay(int k, int w, int h, int cx, int cy, int cw, int ch, const SDL_Rect& dst) {
  const int tw = w * k, th = h * k;
  const bool fresh = ensure_texture(&g_ov_tex, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING, tw, th,
                                    &g_ov_tw, &g_ov_th);
  if (fresh) SDL_SetTextureBlendMode(g_ov_tex, SDL_BLENDMODE_BLEND);
  // A new texture is uploaded whole, else only the changed part (whole when it does not fit).
  const bool part = !fresh && cx >= 0 && cy >= 0 && cw > 0 && ch > 0 && cx + cw <= tw && cy + ch <= th;
  if (part) {
    const SDL_Rect r{cx, cy, cw, ch};
    // The source pointer must address the rectangle's first pixel: with tw = 640, cx = 10 and cy =
    // 3 it is 3 * 640 + 10 = 1930 words in. The pitch stays that of the full row.
    check(SDL_UpdateTexture(g_ov_tex, &r, g_ov + static_cast<size_t>(cy) * tw + cx, tw * 4),
          "SDL framebuffer upload");
  } else if (fresh || cw > 0) {
    // An existing texture with cw of 0 or less skips the upload and shows the overlay it already
    // holds.
    check(SDL_UpdateTexture(g_ov_tex, nullptr, g_ov, tw * 4), "SDL framebuffer upload");
  }
  draw(g_ov_tex, &dst, SDL_ScaleModeNearest);
}

void draw_scanlines(int h, const SDL_Rect& dst) {
  int y0 = 0, y1 = 0;
  // Whether bands fit depends on the heights alone, so probing row 0 decides for the whole picture
  // and the loop can ignore the result.
  if (!tov_screen_scanline(0, dst.h, h, &y0, &y1)) return;
  SDL_SetRenderDrawBlendMode(g_ren, SDL_BLENDMODE_BLEND);
  // Black at alpha 96 of 255 darkens each band by about 38 percent.
  SDL_SetRenderDrawColor(g_ren, 0, 0, 0, 96);
  for (int i = 0; i < h; ++i) {
    tov_screen_scanline(i, dst.h, h, &y0, &y1);
    const SDL_Rect band{dst.x, dst.y + y0, dst.w, y1 - y0};
    SDL_RenderFillRect(g_ren, &band);
  }
  SDL_SetRenderDrawBlendMode(g_ren, SDL_BLENDMODE_NONE);
}

// A one-shot request: present fills the buffer, stores SDL's result and clears the pointer. The
// result reads -1 until then.
u32* g_capture = nullptr;
int g_capture_w = 0, g_capture_h = 0, g_capture_rc = -1;

}  // namespace

// --- application window -------------------------------------------------------------------
const char* tov_screen_sdl_error() { return g_error; }

u64 tov_screen_ticks_ms() { return SDL_GetTicks64(); }

int tov_app_video_init() {
  // The final 0 keeps a value already set in the environment. Both variables must be in place
  // before SDL video starts, since the video driver reads them.
  if (setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0) != 0 ||
      setenv("SDL_VIDEO_WAYLAND_WMCLASS", kWindowClass, 0) != 0) {
    // setenv leaves no SDL error, so one is set by hand to let keep_sdl_error serve both failures.
    SDL_SetError("cannot set application window identity");
    keep_sdl_error();
    return -1;
  }
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
    keep_sdl_error();
    return -1;
  }
  return 0;
}

void* tov_app_window(const char* title, int x, int y, int width, int height, u32 sdl_flags) {
  SDL_Window* w = SDL_CreateWindow(title, x, y, width, height, sdl_flags);
  if (!w) return nullptr;
  size_t size = 0;
  const u8* bmp = tov_app_icon_bmp(&size);
  // The final 1 makes SDL close the memory stream, even on failure. An icon that does not load is
  // skipped and the window is still returned.
  if (SDL_Surface* icon = SDL_LoadBMP_RW(SDL_RWFromConstMem(bmp, static_cast<int>(size)), 1)) {
    SDL_SetWindowIcon(w, icon);
    SDL_FreeSurface(icon);
  }
  return w;
}

// --- open, close, adopt ---------------------------------------------------------------------
int tov_screen_sdl_open(const char* title, int fullscreen) {
  // Must precede the video start; it keeps SDL from installing its own SIGINT and SIGTERM
  // handlers.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  if (tov_app_video_init() != 0) {
    std::fprintf(stderr, "[screen] SDL: %s\n", g_error);
    return -1;
  }
  u32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
  if (fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  g_win = static_cast<SDL_Window*>(
      tov_app_window(title, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 960, flags));
  if (!g_win) {
    keep_sdl_error();
    std::fprintf(stderr, "[screen] window: %s\n", g_error);
    return -1;
  }
  g_external_window = 0;
  g_ren = SDL_CreateRenderer(g_win, -1, SDL_RENDERER_PRESENTVSYNC);
  if (!g_ren) g_ren = SDL_CreateRenderer(g_win, -1, SDL_RENDERER_SOFTWARE);
  if (!g_ren) {
    // The text is copied before the window is destroyed, because later SDL calls may replace it.
    keep_sdl_error();
    std::fprintf(stderr, "[screen] renderer: %s\n", g_error);
    SDL_DestroyWindow(g_win);
    g_win = nullptr;
    return -1;
  }
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_ShowCursor(SDL_DISABLE);
  return 0;
}

void tov_screen_sdl_close(int quit_video) {
  // The menu shuts down first, while the renderer and window still exist.
  tov_screen_menu_shutdown();
  drop_renderer();
  if (g_win && !g_external_window) SDL_DestroyWindow(g_win);
  g_win = nullptr;
  g_external_window = 0;
  // Cursors are freed before SDL video may quit below.
  if (g_cursor.made) SDL_FreeCursor(g_cursor.made);
  if (g_cursor.system) SDL_FreeCursor(g_cursor.system);
  g_cursor = {};
  std::free(g_ov);
  std::free(g_hd);
  std::free(g_conv);
  g_ov = g_hd = g_conv = nullptr;
  g_ov_n = g_hd_n = g_conv_n = 0;
  if (quit_video) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

// Builds no renderer for the new window, so output_size falls back to the window size. The
// external flag is set even for a null window.
void tov_screen_sdl_adopt(void* window) {
  tov_screen_menu_close();
  drop_renderer();
  if (g_win && !g_external_window) SDL_DestroyWindow(g_win);
  g_win = static_cast<SDL_Window*>(window);
  g_external_window = 1;
  if (g_win) SDL_ShowCursor(SDL_ENABLE);
}

int tov_screen_sdl_has_window() { return g_win != nullptr; }
int tov_screen_sdl_has_renderer() { return g_ren != nullptr; }
int tov_screen_sdl_external() { return g_external_window; }
int tov_screen_sdl_video_ready() { return SDL_WasInit(SDL_INIT_VIDEO) != 0; }

int tov_screen_sdl_display_count() {
  const int n = SDL_GetNumVideoDisplays();
  return n < 0 ? 0 : n;
}

void tov_screen_sdl_pointer(int* x, int* y) {
  *x = *y = 0;
  // Relative to the window that has mouse focus, which need not be g_win.
  SDL_GetMouseState(x, y);
}

const char* tov_screen_sdl_driver() {
  const char* d = SDL_GetCurrentVideoDriver();
  return d ? d : "none";
}

const char* tov_screen_sdl_renderer_name() {
  SDL_RendererInfo info{};
  if (g_ren && SDL_GetRendererInfo(g_ren, &info) == 0 && info.name) return info.name;
  return "none";
}

void tov_screen_sdl_window_size(int* w, int* h) {
  *w = *h = 0;
  if (g_win) SDL_GetWindowSize(g_win, w, h);
}

void tov_screen_sdl_output_size(int* w, int* h) {
  *w = *h = 0;
  if (g_ren) {
    // With high DPI the output can be larger than the window, such as 2560 x 1920 pixels for a
    // 1280 x 960 window.
    if (SDL_GetRendererOutputSize(g_ren, w, h) == 0) return;
  }
  tov_screen_sdl_window_size(w, h);
}

void tov_screen_sdl_set_window_size(int w, int h) {
  if (!g_win) return;
  SDL_SetWindowSize(g_win, w, h);
  SDL_SetWindowPosition(g_win, SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED);
}

void tov_screen_sdl_set_title(const char* title) {
  if (g_win && title) SDL_SetWindowTitle(g_win, title);
}

int tov_screen_sdl_set_display(int mode) {
  if (!g_win) return 0;
  // A mode other than 1 or 2 means windowed.
  const u32 flags = mode == 1 ? SDL_WINDOW_FULLSCREEN_DESKTOP : mode == 2 ? SDL_WINDOW_FULLSCREEN : 0;
  if (SDL_SetWindowFullscreen(g_win, flags) != 0) {
    keep_sdl_error();
    return -1;
  }
  return 0;
}

int tov_screen_sdl_desktop(int* w, int* h, int use_window) {
  int index = 0;
  if (use_window && g_win) {
    index = SDL_GetWindowDisplayIndex(g_win);
    if (index < 0) {
      keep_sdl_error();
      return -1;
    }
  }
  SDL_DisplayMode dm{};
  if (SDL_GetDesktopDisplayMode(index, &dm) != 0) {
    keep_sdl_error();
    return -1;
  }
  *w = dm.w;
  *h = dm.h;
  return 0;
}

void tov_screen_sdl_warp(int x, int y) {
  if (g_win) SDL_WarpMouseInWindow(g_win, x, y);
}

// --- host cursor ----------------------------------------------------------------------------
void tov_screen_sdl_cursor_hidden() {
  g_cursor.mode = 0;
  SDL_ShowCursor(SDL_DISABLE);
}

void tov_screen_sdl_cursor_system() {
  // Made on first use and kept for later calls until close.
  if (!g_cursor.system) g_cursor.system = SDL_CreateSystemCursor(SDL_SYSTEM_CURSOR_ARROW);
  if (g_cursor.system) SDL_SetCursor(g_cursor.system);
  g_cursor.mode = 1;
  SDL_ShowCursor(SDL_ENABLE);
}

void tov_screen_cursor_bits(const u8* and_mask, const u8* xor_mask, u8 data[128], u8 mask[128]) {
  for (int i = 0; i < 128; ++i) {
    // One byte covers eight pixels: AND 0x00 with XOR 0xFF gives data 0x00 and mask 0xFF, eight
    // white pixels.
    data[i] = static_cast<u8>(~(and_mask[i] ^ xor_mask[i]));
    mask[i] = static_cast<u8>(~and_mask[i]);
  }
}

int tov_screen_sdl_cursor_image(const u8* and_mask, const u8* xor_mask, int hot_x, int hot_y) {
  u8 data[128], mask[128];
  tov_screen_cursor_bits(and_mask, xor_mask, data, mask);
  SDL_Cursor* c = SDL_CreateCursor(data, mask, 32, 32, hot_x, hot_y);
  // On refusal the previous cursor and its visibility stay as they were.
  if (!c) return 0;
  // The new cursor is set before the old one is freed, so the one on screen is never the one being
  // destroyed.
  SDL_SetCursor(c);
  if (g_cursor.made) SDL_FreeCursor(g_cursor.made);
  g_cursor.made = c;
  g_cursor.mode = 2;
  SDL_ShowCursor(SDL_ENABLE);
  return 1;
}

// --- presentation ---------------------------------------------------------------------------
void tov_screen_sdl_present(const tov_screen_picture& p, tov_screen_rect* out_dst) {
  if (!g_ren) return;
  const int w = p.w, h = p.h;
  int k = 0;
  int ox = 0, oy = 0, ow = 0, oh = 0;
  if (p.bpp == 16) {
    if (p.overlay) {
      // The overlay may be up to three times the frame each way, hence 3 * 3 = 9 words per pixel.
      grow(&g_ov, &g_ov_n, static_cast<size_t>(w) * h * 9);
      k = p.overlay(p.pixels, p.pitch, w, h, g_ov, &ox, &oy, &ow, &oh);
      // A factor outside 0..3 counts as no overlay, which lets compose have its turn.
      if (k < 0 || k > 3) k = 0;
    }
    // Compose runs only without an overlay and writes a picture of twice the size, 4 words per
    // pixel. When it returns 0 the plain 16-bit frame is uploaded.
    if (k == 0 && p.compose &&
        p.compose(p.pixels, p.pitch, w, h, grow(&g_hd, &g_hd_n, static_cast<size_t>(w) * h * 4))) {
      frame_texture(2 * w, 2 * h, SDL_PIXELFORMAT_ARGB8888);
      upload(g_hd, 2 * w * 4);
    } else {
      frame_texture(w, h, SDL_PIXELFORMAT_RGB565);
      upload(p.pixels, p.pitch);
    }
  } else if (p.bpp == 32) {
    frame_texture(w, h, SDL_PIXELFORMAT_RGB888);
    upload(p.pixels, p.pitch);
  } else {
    // No palette here: an 8-bit frame shows as opaque black.
    u32* c = grow(&g_conv, &g_conv_n, static_cast<size_t>(w) * h);
    for (size_t i = 0; i < static_cast<size_t>(w) * h; ++i) c[i] = 0xFF000000u;
    frame_texture(w, h, SDL_PIXELFORMAT_ARGB8888);
    upload(c, w * 4);
  }

  int W = 0, H = 0;
  tov_screen_sdl_output_size(&W, &H);
  // Uses the frame's own w x h even when the texture is doubled, so composing does not move or
  // resize the picture.
  const tov_screen_rect d = tov_screen_letterbox(p.mode, W, H, w, h);
  *out_dst = d;
  const SDL_Rect dst{d.x, d.y, d.w, d.h};
  SDL_SetRenderDrawColor(g_ren, 0, 0, 0, 255);
  check(SDL_RenderClear(g_ren), "SDL framebuffer clear");
  // Bars are drawn only if the picture differs in size from the output; otherwise the black clear
  // is the whole background.
  if (p.bars && (d.w != W || d.h != H)) draw_bars();
  draw_picture(p.mode, dst);
  if (k) draw_overlay(k, w, h, ox, oy, ow, oh, dst);
  // Drawn after the overlay so that the bands darken it too, and before the menu, which stays
  // clear of them.
  if (p.mode == TOV_SCREEN_CRT) draw_scanlines(h, dst);
  if (tov_screen_menu_depth() > 0) tov_screen_menu_draw();
  if (g_capture) {
    // The null rectangle reads the entire output, so the armed buffer must be able to hold all of
    // it.
    g_capture_rc = SDL_RenderReadPixels(g_ren, nullptr, SDL_PIXELFORMAT_ARGB8888, g_capture, g_capture_w * 4);
    g_capture = nullptr;
  }
  SDL_RenderPresent(g_ren);
}

// The buffer is kept by pointer and must stay valid until the next present that draws. A second
// call before then replaces the first.
void tov_screen_sdl_capture_next(u32* out, int w, int h) {
  g_capture = out;
  g_capture_w = w;
  g_capture_h = h;
  g_capture_rc = -1;
}

int tov_screen_sdl_capture_result() { return g_capture_rc; }

SDL_Renderer* tov_screen_sdl_renderer_handle() { return g_ren; }

// --- events ---------------------------------------------------------------------------------
int tov_screen_sdl_poll(tov_screen_event* ev) {
  SDL_Event e;
  // Events of no interest still return 1 with an OTHER kind, so a caller can loop until 0 without
  // stopping early.
  if (!SDL_PollEvent(&e)) return 0;
  *ev = {};
  switch (e.type) {
    case SDL_QUIT:
      ev->kind = TOV_SCREEN_EV_QUIT;
      break;
    case SDL_WINDOWEVENT:
      // SDL can send both events for one resize, so the caller may see two RESIZED in a row.
      if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED || e.window.event == SDL_WINDOWEVENT_RESIZED)
        ev->kind = TOV_SCREEN_EV_RESIZED;
      else if (e.window.event == SDL_WINDOWEVENT_EXPOSED)
        ev->kind = TOV_SCREEN_EV_EXPOSED;
      else
        ev->kind = TOV_SCREEN_EV_OTHER;
      break;
    case SDL_MOUSEMOTION:
      ev->kind = TOV_SCREEN_EV_MOTION;
      ev->x = e.motion.x;
      ev->y = e.motion.y;
      break;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      ev->kind = TOV_SCREEN_EV_BUTTON;
      ev->x = e.button.x;
      ev->y = e.button.y;
      ev->button = e.button.button;
      ev->down = e.type == SDL_MOUSEBUTTONDOWN;
      break;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      ev->kind = TOV_SCREEN_EV_KEY;
      ev->down = e.type == SDL_KEYDOWN;
      ev->scancode = e.key.keysym.scancode;
      ev->alt = (e.key.keysym.mod & KMOD_ALT) != 0;
      break;
    case SDL_TEXTINPUT:
      // Reports that text arrived, but does not pass the text on.
      ev->kind = TOV_SCREEN_EV_TEXT;
      break;
    default:
      ev->kind = TOV_SCREEN_EV_OTHER;
      break;
  }
  return 1;
}
