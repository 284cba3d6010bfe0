// MCI movie playback: the "mciSendCommandA" function of a digital-video device and the engine
// behind it. Video frames are shown at their presentation times, sound goes to a host audio
// stream slot, and playback advances from the message loop's pump hook (tov_movie_pump).
#pragma once

#include "runtime/types.h"

// Where movie frames go. The program installs it (the emulation layer does not know the
// renderer); without it a due frame is counted and dropped.
struct tov_movie_frame {
  u16* pixels;  // RGB565; null when the output belongs to a GPU device
  u32 width;
  u32 height;
  u32 pitch;  // bytes
};
struct tov_movie_output {
  bool (*gpu_owned)();
  void (*gpu_movie)(const u16* pixels, u32 width, u32 height, u32 pitch);
  int (*frame)(tov_movie_frame* out);  // 0, or -1 when there is no framebuffer
  void (*fit)(u32 out[4], u32 target_width, u32 target_height, u32 width, u32 height);  // x, y, w, h
  int (*commit)();                                                                      // 0 on success
  const char* (*error)();
};
void tov_movie_set_output(const tov_movie_output* output);

inline constexpr u32 kMmMciNotify = 0x3B9;

// Stores the --skip-movies option and registers the "mciSendCommandA" shim table (once).
void tov_movie_register(int skip);
// One playback step while a movie plays and is not paused.
void tov_movie_pump();

u32 m_mciSendCommandA(u32 device, u32 command, u32 flags, u32 params);

// The player's clock (milliseconds); null gives back the host's monotonic clock.
void tov_movie_set_clock(u32 (*now_ms)());
