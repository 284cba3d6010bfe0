// The pictures that stand in for the game while it does not run normally: the darkened pause
// copy with its banner, and the waiting banner on a black frame.
#include "game/platform/app_words.h"
#include "game/platform/display.h"
#include "graphics/graphics_guest.h"
#include "runtime/recomp.h"

namespace {

// Copies a picture of 16-bit pixels (rows without padding) into video memory, leaving the
// pixels equal to its first one (the key) as they are.
void draw_keyed(u32 picture, u32 width, u32 height, u32 at) {
  const u16 key = rd16(picture);
  for (u32 y = 0; y < height; ++y) {
    for (u32 x = 0; x < width; ++x) {
      const u16 p = rd16(picture + 2 * (y * width + x));
      if (p != key) wr16(at + y * kVideoRowBytes + 2 * x, p);
    }
  }
}

}  // namespace

void display_save_pause_picture() {
  if (tov_graphics_native_operation(kSavePausePictureEntry) == 1) return;
  tov_graphics_pause_begin();
  const u32 base = video_memory_base;
  for (u32 row = 0; row < kFrameRows; ++row) {
    const u32 from = base + row * kVideoRowBytes, to = base + kPauseCopyOffset + row * kVideoRowBytes;
    for (u32 x = 0; x < kFrameRowBytes; x += 2)
      wr16(to + x, static_cast<u16>((rd16(from + x) >> 1) & 0x3DEF));
  }
  draw_keyed(pause_banner_picture, 138, 27, base + kPauseCopyOffset + 106 * kVideoRowBytes + 2 * 91);
  tov_graphics_pause_end();
}
RECOMP_CDECL(kSavePausePictureEntry, display_save_pause_picture);

void display_draw_banner() {
  if (tov_graphics_native_operation(kDrawBannerEntry) == 1) return;
  tov_graphics_cpu_access();
  display_zero_frame();
  draw_keyed(banner_picture, 160, 21, video_memory_base + 109 * kVideoRowBytes + 2 * 80);
}
RECOMP_CDECL(kDrawBannerEntry, display_draw_banner);

void display_show_paused() {
  if (win32_call<"GetUpdateRect">(main_window.get(), 0, 0) == 0) return;
  win32_call<"UpdateWindow">(main_window.get());
  display_draw_banner();
  display_flush();
}
