// WAV files decoded to signed 16-bit samples.
#pragma once

#include "platform/types.h"

// A loaded WAV as signed 16-bit little-endian samples, channels interleaved; the caller frees
// `samples` with std::free.
struct tov_wave_pcm {
  i16* samples;
  u32 frames;
  u32 channels;  // 1 or 2
  u32 rate;      // the file's own rate
};

// Exactly one of path and memory; 0, or -1 after an "[audio]" message.
int tov_wave_load(const char* path, const void* memory, u64 size, tov_wave_pcm* out);
