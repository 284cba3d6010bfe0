// Stand-ins until the window system and GDI land (weak: their definitions win). The window
// surface is kept so the screen can show it; the window manager's parts do nothing.
#include "hle/screen_standin.h"

namespace {
void (*g_standin_pump)() = nullptr;
void* g_standin_px = nullptr;
int g_standin_w = 0, g_standin_h = 0, g_standin_pitch = 0, g_standin_bpp = 0;
u32 g_standin_seq = 0;
}  // namespace

__attribute__((weak)) void (*hle_cursor_hook)(int x, int y) = nullptr;
__attribute__((weak)) void (*hle_gdi_window_hook)() = nullptr;

__attribute__((weak)) void hle_set_pump_hook(void (*pump)()) { g_standin_pump = pump; }
__attribute__((weak)) u32 hle_post_message(u32, u32, u32, u32) { return 0; }
__attribute__((weak)) void hle_set_screen_size(int, int) {}
__attribute__((weak)) int hle_input_key(int, u32, u32) { return 0; }
__attribute__((weak)) u32 hle_input_mouse(u32, int, int) { return 0; }
__attribute__((weak)) u32 hle_current_cursor() { return 0; }
__attribute__((weak)) const tov_user_cursor* hle_cursor_image(u32) { return nullptr; }
__attribute__((weak)) u32 hle_first_hwnd() { return 0; }

__attribute__((weak)) void hle_gdi_window_surface(void* pixels, int width, int height, int pitch, int bpp) {
  ++g_standin_seq;
  g_standin_px = pixels;
  g_standin_w = width;
  g_standin_h = height;
  g_standin_pitch = pitch;
  g_standin_bpp = bpp;
}

__attribute__((weak)) void hle_gdi_window_touched() {
  ++g_standin_seq;
  if (hle_gdi_window_hook) hle_gdi_window_hook();
}

__attribute__((weak)) int hle_gdi_window_frame(void** pixels, int* width, int* height, int* pitch, int* bpp,
                                               u32* sequence) {
  if (!g_standin_px || g_standin_w <= 0 || g_standin_h <= 0) return 0;
  *pixels = g_standin_px;
  *width = g_standin_w;
  *height = g_standin_h;
  *pitch = g_standin_pitch;
  *bpp = g_standin_bpp;
  if (sequence) *sequence = g_standin_seq;
  return 1;
}
