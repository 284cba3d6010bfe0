// The SDL screen backend: the framebuffer is the emulated window's surface, shown by the screen.
#include <cstdio>

#include "graphics/renderer.h"
#include "hle/gdi32/gdi.h"
#include "hle/screen/screen.h"
#include "hle/user32/user32.h"

namespace {

int open_renderer(int headless, char* error, size_t size) {
  if (hle_screen_open("Tov - static recompilation", 0, headless) != 0) {
    std::snprintf(error, size, "SDL screen initialization failed: %s", tov_screen_sdl_error());
    return -1;
  }
  return 0;
}

int configure(const tov_renderer_framebuffer* fb, char*, size_t) {
  // The depth is 16 to match the RGB565 pixels.
  hle_gdi_window_surface(fb->pixels, static_cast<int>(fb->width), static_cast<int>(fb->height),
                         static_cast<int>(fb->pitch), 16);
  hle_set_screen_size(static_cast<int>(fb->width), static_cast<int>(fb->height));
  return 0;
}

// The argument is ignored: what gets shown is the surface set by the last configure, so a resized
// framebuffer has to pass through configure first.
int present(const tov_renderer_framebuffer*, char*, size_t) {
  hle_gdi_window_touched();
  return 0;
}

int pump(char*, size_t) {
  hle_screen_pump();
  return 0;
}

void shutdown() {
  // Detached before the screen closes, so the window surface no longer refers to the renderer's
  // pixels.
  hle_gdi_window_surface(nullptr, 0, 0, 0, 0);
  hle_screen_close();
}

// The null slot is upload_bgr555, which leaves BGR555 conversion to the renderer's CPU path.
constexpr tov_renderer_backend kScreenBackend = {
    open_renderer, configure, present, pump, shutdown, nullptr, hle_screen_device_window,
};

}  // namespace

const tov_renderer_backend* tov_renderer_backend_get() { return &kScreenBackend; }
