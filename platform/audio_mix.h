// The mix core: a pure function that advances every playing voice by the output frames the
// device consumed and sums them, resampled, into signed 16-bit stereo.
#pragma once

#include "platform/types.h"

struct tov_mix_voice {
  const i16* pcm;  // frames x channels samples
  u32 frames;
  u32 channels;  // 1 or 2
  u64 step;      // source frames per output frame, 32.32 fixed point
  u64 pos;       // play position in [0, frames), 32.32
  u64 played;    // source frames advanced since the last seek, 32.32
  u32 playing;
  u32 looping;
  float gain_l;
  float gain_r;
};

// 32.32 step of a voice at `rate` Hz on an output of `out_rate` Hz.
u64 tov_mix_step(u32 rate, u32 out_rate);

// Renders `frames` output frames into out (interleaved left, right): every playing voice is
// read at its position with four-point cubic interpolation, scaled by its gains, summed and
// clipped. A looping voice wraps to frame 0; a one-shot voice that reaches
// its end stops there with its position back at 0.
void tov_mix_render(tov_mix_voice* const* voices, u32 count, i16* out, u32 frames);
