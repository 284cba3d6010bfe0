/*
 * Keeps the program's one front framebuffer of 16-bit 5-6-5 pixels and passes it to a pluggable
 * output backend. Init installs the backend, resize creates the framebuffer, and an upload
 * converts and scales a 15-bit image into it, then commits it, which presents it and tells the
 * observer. In device mode the front has a size and a frame count but no pixels, and commits reach
 * only the observer. Failing calls return -1 and leave a message in one shared error buffer.
 */
#include "graphics/renderer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/reset.h"

namespace {

const tov_renderer_backend* g_output = nullptr;
// Owns its pixels. Width 0 means no framebuffer yet; null pixels with a width occur in device
// mode. Pixels exist only while g_output is set, so code that has checked them may call the
// backend.
tov_renderer_framebuffer g_front{};
int g_device_mode = 0;
// Emptied before backend calls that can fail, so that an empty text afterwards means the backend
// gave no reason. Successful calls need not clear it, so it counts only after a failure.
char g_error[kRendererErrorSize] = {};
void (*g_observe)(const tov_renderer_framebuffer*) = nullptr;

int fail(const char* message) {
  std::snprintf(g_error, sizeof g_error, "%s", message);
  return -1;
}

// A backend that failed without a message gets the generic one.
int backend_failed(const char* generic) {
  if (g_error[0] == '\0') fail(generic);
  return -1;
}

// Bytes per row, rounded up to a multiple of 4: width 3 needs 6 bytes and gets 8.
u32 pitch_of(u32 width) { return (2 * width + 3) & ~3u; }

u16* alloc_pixels(u32 pitch, u32 height) {
  return static_cast<u16*>(std::calloc(static_cast<size_t>(pitch) * height, 1));
}

void observe(const tov_renderer_framebuffer& fb) {
  if (g_observe) g_observe(&fb);
}

// Each row takes its source row and each pixel its source pixel by a running sum, so no
// product can overflow; a repeated source row is copied instead of converted again.
void convert_scaled(const u16* src, u32 sw, u32 sh, u32 spitch) {
  const u32 w = g_front.width, h = g_front.height;
  u8* dst = reinterpret_cast<u8*>(g_front.pixels);
  // No source row has this number, so row 0 is converted and the copy below never reaches for row
  // -1.
  u32 prev = ~0u;
  u32 row_acc = 0;  // r x sh, kept as a running sum
  for (u32 r = 0; r < h; ++r, row_acc += sh) {
    const u32 sr = sh == h ? r : row_acc / h;
    u16* out = reinterpret_cast<u16*>(dst + static_cast<size_t>(r) * g_front.pitch);
    if (sr == prev) {
      std::memcpy(out, dst + static_cast<size_t>(r - 1) * g_front.pitch, 2 * static_cast<size_t>(w));
      continue;
    }
    prev = sr;
    const u16* in =
        reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(src) + static_cast<size_t>(sr) * spitch);
    if (sw == w) {
      for (u32 x = 0; x < w; ++x) out[x] = tov_renderer_bgr555_to_rgb565(in[x]);
    } else {
      u32 acc = 0;
      // Nearest lower source pixel: from 320 to 640 wide, x = 5 gives acc = 1600 and reads pixel
      // 2.
      for (u32 x = 0; x < w; ++x, acc += sw) out[x] = tov_renderer_bgr555_to_rgb565(in[acc / w]);
    }
  }
}

void apply_shade(u32 shade) {
  for (u32 r = 0; r < g_front.height; ++r) {
    u16* row = reinterpret_cast<u16*>(reinterpret_cast<u8*>(g_front.pixels) +
                                      static_cast<size_t>(r) * g_front.pitch);
    for (u32 x = 0; x < g_front.width; ++x) {
      const u32 p = row[x];
      // Each channel is scaled in its own width and rounded down: at shade 128, a full red of 31
      // becomes 15 and a full green of 63 becomes 31.
      const u32 red = (p >> 11) * shade / 255, green = ((p >> 5) & 0x3F) * shade / 255,
                blue = (p & 0x1F) * shade / 255;
      row[x] = static_cast<u16>(red << 11 | green << 5 | blue);
    }
  }
}

// The backend takes next (a framebuffer of no size needs no configuring); on success next
// replaces the front framebuffer, else its pixels are given back.
int replace_front(tov_renderer_framebuffer next) {
  if (next.width != 0) {
    g_error[0] = '\0';
    if (g_output->configure(&next, g_error, sizeof g_error) != 0) {
      std::free(next.pixels);
      return backend_failed("renderer backend configuration failed");
    }
  }
  // The old pixels are freed only after the backend has accepted the new ones, so a failure leaves
  // the front as it was.
  std::free(g_front.pixels);
  g_front = next;
  return 0;
}

}  // namespace

int tov_renderer_valid_size(u32 width, u32 height) {
  return width >= 1 && width <= kRendererMaxAxis && height >= 1 && height <= kRendererMaxAxis &&
         static_cast<u64>(width) * height <= kRendererMaxPixels;
}

tov_renderer_rect* tov_renderer_fit(tov_renderer_rect* out, u32 target_width, u32 target_height,
                                    u32 reference_width, u32 reference_height) {
  u64 w, h;
  // Compares the aspect ratios by cross-multiplying in 64 bits. A 640x480 reference in a 1920x1080
  // target gives 691200 < 921600, so the height fills the target, the width is 1440 and x is 240.
  if (static_cast<u64>(reference_width) * target_height < static_cast<u64>(reference_height) * target_width) {
    h = target_height;
    w = reference_height ? static_cast<u64>(reference_width) * target_height / reference_height : 0;
  } else {
    w = target_width;
    h = reference_width ? static_cast<u64>(reference_height) * target_width / reference_width : 0;
  }
  // A very thin or zero reference would otherwise round down to an empty rectangle.
  if (w < 1) w = 1;
  if (h < 1) h = 1;
  out->width = static_cast<i32>(w);
  out->height = static_cast<i32>(h);
  out->x = (static_cast<i32>(target_width) - out->width) / 2;
  out->y = (static_cast<i32>(target_height) - out->height) / 2;
  return out;
}

const char* tov_renderer_error() { return g_error; }

int tov_renderer_init(const tov_renderer_backend* backend, int headless) {
  if (g_output) return fail("renderer already initialized");
  if (!backend || !backend->open || !backend->configure || !backend->present || !backend->pump ||
      !backend->shutdown)
    return fail("incomplete renderer backend");
  g_error[0] = '\0';
  if (backend->open(headless, g_error, sizeof g_error) != 0) {
    // Shutdown is called even though open failed, so a backend must cope with a partial start.
    // g_output is still null, which lets init be tried again.
    backend->shutdown();
    return backend_failed("renderer backend initialization failed");
  }
  g_output = backend;
  return 0;
}

int tov_renderer_resize(u32 width, u32 height) {
  if (!g_output) return fail("renderer not initialized");
  if (!tov_renderer_valid_size(width, height))
    return fail("renderer dimensions must be within 1..8192, at most 16777216 pixels");
  const bool same = g_front.width == width && g_front.height == height;
  if (same && (g_front.pixels || g_device_mode)) return 0;
  // The frame count carries on across a resize, while the new pixels start zeroed; the old image
  // is not copied.
  tov_renderer_framebuffer next{nullptr, width, height, pitch_of(width), g_front.frame + 1};
  if (!g_device_mode) {
    next.pixels = alloc_pixels(next.pitch, height);
    if (!next.pixels) return fail("cannot allocate renderer framebuffer");
  }
  return replace_front(next);
}

// The copy shares the front's pixel pointer, which a later resize, mode switch or shutdown frees.
// In device mode that pointer is null.
int tov_renderer_frame(tov_renderer_framebuffer* out) {
  if (!out || g_front.width == 0 || (!g_device_mode && !g_front.pixels))
    return fail("renderer has no framebuffer");
  *out = g_front;
  return 0;
}

int tov_renderer_commit() {
  if (g_device_mode) return fail("GPU-owned output forbids CPU framebuffer presentation");
  if (!g_front.pixels) return fail("renderer has no framebuffer");
  // Counted before presenting, so the backend sees the new number; a failed present still uses it
  // up.
  ++g_front.frame;
  g_error[0] = '\0';
  if (g_output->present(&g_front, g_error, sizeof g_error) != 0)
    return backend_failed("renderer backend presentation failed");
  observe(g_front);
  return 0;
}

int tov_renderer_device_mode(int on) {
  const int want = on ? 1 : 0;
  if (want == g_device_mode) return 0;
  if (!g_output) return fail("renderer not initialized");
  tov_renderer_framebuffer next = g_front;
  // The copy must not keep the front's pointer, since replace_front frees next's pixels on failure
  // and the front still owns them.
  next.pixels = nullptr;
  if (!want && next.width != 0) {
    next.pixels = alloc_pixels(next.pitch, next.height);
    if (!next.pixels) return fail("cannot restore software framebuffer");
  }
  if (replace_front(next) != 0) return -1;
  // Changed only once the backend has accepted the new front, so a failed switch stays in the old
  // mode.
  g_device_mode = want;
  return 0;
}

void tov_renderer_device_window(void* window) {
  if (g_output && g_output->device_window) g_output->device_window(window);
}

int tov_renderer_device_commit() {
  if (!g_device_mode) return fail("renderer is not GPU-owned");
  if (g_front.width == 0) return fail("renderer has no framebuffer");
  ++g_front.frame;
  tov_renderer_framebuffer copy = g_front;
  copy.pixels = nullptr;
  observe(copy);
  return 0;
}

int tov_renderer_pump() {
  if (!g_output) return fail("renderer not initialized");
  g_error[0] = '\0';
  if (g_output->pump(g_error, sizeof g_error) != 0)
    return backend_failed("renderer backend event pump failed");
  return 0;
}

int tov_renderer_upload_bgr555_shaded(const u16* pixels, u32 width, u32 height, u32 pitch, u32 shade) {
  if (g_device_mode) return fail("GPU-owned output forbids CPU framebuffer conversion");
  // The size is checked before 2 * width is formed, and pitch counts bytes, not pixels.
  if (!pixels || !tov_renderer_valid_size(width, height) || pitch < 2 * width || !g_front.pixels ||
      shade > 255)
    return fail("invalid renderer upload");
  if (shade == 255 && g_output->upload_bgr555) {
    g_error[0] = '\0';
    const int r = g_output->upload_bgr555(&g_front, pixels, width, height, pitch, g_error, sizeof g_error);
    if (r < 0) return backend_failed("renderer backend upload failed");
    // A result of 0 means the backend did the whole upload, so only counting and observing remain.
    // A positive result falls through to the CPU conversion.
    if (r == 0) {
      if (!g_front.pixels) return fail("renderer has no framebuffer");
      ++g_front.frame;
      g_error[0] = '\0';
      observe(g_front);
      return 0;
    }
  }
  if (g_front.height >= 1) {
    convert_scaled(pixels, width, height, pitch);
    if (shade != 255) apply_shade(shade);
  }
  return tov_renderer_commit();
}

int tov_renderer_upload_bgr555(const u16* pixels, u32 width, u32 height, u32 pitch) {
  return tov_renderer_upload_bgr555_shaded(pixels, width, height, pitch, 255);
}

void tov_renderer_observe(void (*fn)(const tov_renderer_framebuffer* fb)) { g_observe = fn; }

void tov_renderer_shutdown() {
  // Leaves device mode while the backend can still be configured. The result is ignored, so the
  // flag is cleared by hand afterwards.
  if (g_device_mode && g_output) tov_renderer_device_mode(0);
  g_device_mode = 0;
  // Runs before the pixels are freed, as the backend was given their address.
  if (g_output) g_output->shutdown();
  std::free(g_front.pixels);
  g_front = {};
  g_output = nullptr;
  g_observe = nullptr;
}

namespace {

// Forgets the backend and the framebuffer without calling the backend.
void renderer_reset() {
  std::free(g_front.pixels);
  g_front = {};
  g_output = nullptr;
  g_device_mode = 0;
  g_observe = nullptr;
  g_error[0] = '\0';
}

TOV_ON_RESET(renderer_reset);

}  // namespace
