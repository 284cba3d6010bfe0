// Routines of the platform layer that later work builds: named stand-ins, each saying so
// once. Those whose caller needs a result answer what lets the run go on.
#include <cstdio>
#include <cstdlib>

#include "game/platform/app_words.h"
#include "game/platform/crt.h"
#include "game/platform/display.h"
#include "game/platform/host_hooks.h"
#include "game/platform/input.h"
#include "game/routine_addresses.h"
#include "game/stand_in.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

// The host's graphics hooks: the display layer's bookkeeping as the game relies on it, with no
// picture of the host's own behind it.
u32 tov_graphics_native_operation(u32) { return 0; }
void tov_graphics_cpu_access() {}
u32 tov_graphics_format() { return 0x565; }
u32 tov_graphics_create() {
  GAME_STAND_IN("the host graphics hooks (tov_graphics_create)");
  created_pixel_format = 0x565;
  display_pixel_format = 0x565;
  return 1;
}
void tov_graphics_destroy() {}
namespace {
u32 g_refused_resolution = 0xFFFFFFFFu;
}
void tov_graphics_standin_refuse(u32 code) { g_refused_resolution = code; }
u32 tov_graphics_resolution(u32 code, u32) {
  if ((code != 0 && code != kResolution320 && code != kResolution640) || code == g_refused_resolution) {
    std::fprintf(stderr, "[renderer] unsupported original resolution 0x%X\n", code);
    return 0;
  }
  GAME_STAND_IN("the host graphics hooks (tov_graphics_resolution)");
  display_resolution = code;
  display_pixel_format = 0x565;
  return 1;
}
void tov_graphics_flush() {
  if (display_switching != 0) return;
  fps_frame_count = fps_frame_count + 1;
}
void tov_graphics_forbidden() {
  std::fprintf(stderr, "[renderer] obsolete DirectDraw entry reached at 0x%08X\n", g_cur_func);
  std::abort();
}
void tov_graphics_pause_begin() {}
void tov_graphics_pause_end() {}
