// The start-up settings of the running program, read by every layer (the harness reads its
// deadline and screenshot here); the program's start-up (app/startup.h) fills them.
#pragma once

#include "runtime/boot.h"
#include "runtime/types.h"

// Packet renderers, in the order stored in the options.
enum tov_renderer_kind : int {
  TOV_RENDERER_SOFTWARE = 0,
  TOV_RENDERER_OPENGL = 1,
  TOV_RENDERER_PVR = 2,
  TOV_RENDERER_OPENGL12 = 3,
  TOV_RENDERER_BGFX = 4,
  TOV_RENDERER_KINDS = 5,
};

inline constexpr const char* renderer_names[TOV_RENDERER_KINDS] = {"software", "opengl", "pvr", "opengl12",
                                                                   "bgfx"};
// Whether this build contains each packet renderer.
inline constexpr bool tov_renderer_built[TOV_RENDERER_KINDS] = {true, true, false, true, false};
inline constexpr int tov_renderer_default = TOV_RENDERER_SOFTWARE;
// What --hardware-renderer selects: this platform's packet GPU.
inline constexpr int tov_renderer_hardware = TOV_RENDERER_OPENGL;

inline constexpr u32 kStartupPathSize = 4096;

// The start-up settings of one run, filled by the option parser.
struct tov_startup_settings {
  const char* data_dir = nullptr;  // null: the default game folder
  int headless = 0;
  int trace = 0;
  int check = 0;
  int skip_movies = 0;
  int renderer_kind = tov_renderer_default;
  int renderer_chosen = 0;  // the command line named the renderer
  int render_width = 0;
  int render_height = 0;
  int render_size_chosen = 0;  // the command line named the render size
  int autoplay = 0;
  int verify_gameplay = 0;
  u32 smoke_seconds = 0;
  char screenshot[kStartupPathSize] = {};
  u32 started = 0;  // host milliseconds just before the game is started
};

// The settings of the running program (the harness reads its deadline and screenshot here).
extern tov_startup_settings g_startup;
