// The smoke-test and autoplay harness: the pump hook monitor (host services, the gamepad, the
// deck-menu confirmation, the key script, the deadline and its verdict), the frame observer,
// and the exit hook of verified runs.
#pragma once

#include "graphics/renderer.h"
#include "runtime/types.h"

struct tov_autoplay_step {
  i32 level;  // -1 any
  i32 delay_ms;
  i32 key, scan, down;
  i32 min_level_frames;
  i32 min_wait_frames;
};
inline constexpr u32 kAutoplaySteps = 18;
extern const tov_autoplay_step kAutoplayScript[kAutoplaySteps];

struct tov_autoplay_state {
  u32 step;  // 18: the script has ended
  int waiting;
  u32 wait_start_ms;
  u32 wait_start_frames;
  u32 last_level, last_level_frames;
  i32 last_key;
  int right_pressed;
};
struct tov_autoplay_event {
  u32 key, scan;
  int down;
};
// 1 with the event when the script's next key is due.
int tov_autoplay_next(tov_autoplay_state* state, u32 now_ms, u32 level, u32 level_frames,
                      tov_autoplay_event* event);

struct tov_harness_settings {
  u32 smoke_seconds;  // 0 none
  int autoplay;
  int verify_gameplay;
  const char* screenshot;  // empty: none
  u32 started;             // host milliseconds at the start of the run
};
void tov_harness_configure(const tov_harness_settings& settings);

// The pump hook of every run.
void monitor();
// After every presented frame (installed only with a smoke deadline).
void observe_frame(const tov_renderer_framebuffer* fb);
// The exit hook of verified runs.
void early_gameplay_exit(u32 status);
// True while a host or game menu owns the input.
int menu_input();
