// The renderer: one CPU framebuffer of RGB565 pixels and the backend that presents it.
//
// Every function runs on the thread that holds the guest machine; the renderer takes no lock.
// Functions that can fail return non-zero and leave a one-line message for tov_renderer_error.
#pragma once

#include <cstddef>

#include "runtime/types.h"

// RGB565: bits 11-15 red, 5-10 green, 0-4 blue. Rows are pitch bytes apart.
struct tov_renderer_framebuffer {
  u16* pixels;  // zero-filled when allocated; null in device mode and before the first resize
  u32 width;    // 1..8192 once sized
  u32 height;   // 1..8192 once sized
  u32 pitch;    // 2 x width rounded up to 4 bytes
  u32 frame;    // presented-frame counter; only grows
};

inline constexpr u32 kRendererErrorSize = 256;
inline constexpr u32 kRendererMaxAxis = 8192;
inline constexpr u64 kRendererMaxPixels = 16777216;

// The presenter behind the renderer. Slots that can fail receive an error buffer and its size,
// write a message there on failure and return non-zero.
struct tov_renderer_backend {
  int (*open)(int headless, char* error, size_t size);
  int (*configure)(const tov_renderer_framebuffer* fb, char* error, size_t size);
  int (*present)(const tov_renderer_framebuffer* fb, char* error, size_t size);
  int (*pump)(char* error, size_t size);
  void (*shutdown)();
  // Optional: convert and present a BGR555 picture itself. Negative: failure; 0: presented;
  // positive: not handled (the renderer converts on the CPU).
  int (*upload_bgr555)(const tov_renderer_framebuffer* fb, const u16* pixels, u32 width, u32 height,
                       u32 pitch, char* error, size_t size);
  // Optional: adopt a window made by a packet-GPU device (a native window, or null).
  void (*device_window)(void* window);
};

// An aspect-preserving box inside a target, in target pixels.
struct tov_renderer_rect {
  i32 x, y, width, height;
};

// The SDL screen backend (the game window of the window emulation).
const tov_renderer_backend* tov_renderer_backend_get();

int tov_renderer_valid_size(u32 width, u32 height);
// Fits reference into target: the larger box of the reference's aspect, each side at least 1,
// centred with the shifts halved toward zero.
tov_renderer_rect* tov_renderer_fit(tov_renderer_rect* out, u32 target_width, u32 target_height,
                                    u32 reference_width, u32 reference_height);

const char* tov_renderer_error();
int tov_renderer_init(const tov_renderer_backend* backend, int headless);
int tov_renderer_resize(u32 width, u32 height);
int tov_renderer_frame(tov_renderer_framebuffer* out);
int tov_renderer_commit();
int tov_renderer_device_mode(int on);
void tov_renderer_device_window(void* window);
int tov_renderer_device_commit();
int tov_renderer_pump();
int tov_renderer_upload_bgr555_shaded(const u16* pixels, u32 width, u32 height, u32 pitch, u32 shade);
int tov_renderer_upload_bgr555(const u16* pixels, u32 width, u32 height, u32 pitch);
// The observer sees the framebuffer after every counted frame (pixels null for device frames).
void tov_renderer_observe(void (*fn)(const tov_renderer_framebuffer* fb));
void tov_renderer_shutdown();

// BGR555 (bits 0-4 red, 5-9 green, 10-14 blue) to RGB565, green's lowest bit 0.
inline u16 tov_renderer_bgr555_to_rgb565(u16 in) {
  return static_cast<u16>((in << 11) | ((in << 1) & 0x07C0) | ((in >> 10) & 0x001F));
}
