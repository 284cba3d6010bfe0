// Host services of the program: the crash handler and its report, milliseconds and delays,
// the screen saver, the current directory, the settings path, screenshots and WAV loading.
#pragma once

#include "platform/wave.h"
#include "runtime/types.h"

// Installs the crash handler for segmentation and bus faults, aborts and floating-point faults.
// A fault at an address of the guest reservation (guest memory that is not committed, or the
// guard above it) ends the process with "[data] the game touched guest memory that is not
// there: read at 0x%08X" (or "write") and exit status 10. Any other prints the running guest
// function and import and the latest transfers, then ends the process with 128 + the signal's
// number (150 for an abort). Routes standard error through the one line writer first
// (platform/diag_lines.h), so that a count of repeated lines is written before any other line.
void tov_host_install_diagnostics();

u32 tov_host_ticks_ms();  // milliseconds since the program started
void tov_host_delay(u32 ms);
int tov_host_screensaver();
void tov_host_set_screensaver(int on);

// 0, or -1 after "[tov] cannot enter %s: %s".
int tov_host_enter_directory(const char* path);
// The current directory with '/' separators; 0, or -1 after
// "[tov] cannot resolve working directory: %s".
int tov_host_working_directory(char* buffer, u64 size);
// The settings file in the per-user preference folder; 0, or -1 after a message.
int tov_host_settings_path(char* buffer, u64 size);
// Saves an RGB565 picture as a BMP file; 0, or -1 after "[tov] cannot save screenshot %s: %s".
int tov_host_screenshot(const char* path, const u16* pixels, int width, int height, int pitch);
// Exactly one of path and memory; 0, or -1 after an "[audio]" message.
inline int tov_host_load_wave(const char* path, const void* memory, u64 size, tov_wave_pcm* out) {
  return tov_wave_load(path, memory, size, out);
}
