#include "platform/audio_mix.h"

#include <algorithm>

namespace {

constexpr u32 kBlock = 256;
constexpr float kFrac = 1.0f / 4294967296.0f;

// Frame k of the voice for the interpolation's neighbours: wrapped when it loops, held at
// the first and last frame when it does not.
inline u32 neighbour(i64 k, u32 frames, u32 looping) {
  if (k >= 0 && k < frames) return static_cast<u32>(k);
  if (looping) return static_cast<u32>((k % frames + frames) % frames);
  return k < 0 ? 0 : frames - 1;
}

// Four-point cubic Hermite (Catmull-Rom) between x0 and x1 at t in [0, 1).
inline float hermite(float xm1, float x0, float x1, float x2, float t) {
  const float c = (x1 - xm1) * 0.5f;
  const float v = x0 - x1;
  const float w = c + v;
  const float a = w + v + (x2 - x0) * 0.5f;
  const float b = w + a;
  return ((a * t - b) * t + c) * t + x0;
}

// Adds up to n frames of one voice into acc. The voice's fields are copied into locals: acc
// is a float pointer the compiler could otherwise take for an alias of the gains.
template <u32 Channels>
void mix_voice(tov_mix_voice& v, float* acc, u32 n) {
  const u32 frames = v.frames, looping = v.looping;
  const u64 end = static_cast<u64>(frames) << 32, step = v.step;
  const float gain[2] = {v.gain_l, v.gain_r};
  const i16* pcm = v.pcm;
  u64 pos = v.pos, played = v.played;
  u32 playing = 1;
  for (u32 i = 0; i < n; ++i) {
    const u32 f = static_cast<u32>(pos >> 32);
    u32 p = f - 1, q = f + 1, r = f + 2;
    if (f == 0 || r >= frames) {  // near either end
      p = neighbour(static_cast<i64>(f) - 1, frames, looping);
      q = neighbour(static_cast<i64>(f) + 1, frames, looping);
      r = neighbour(static_cast<i64>(f) + 2, frames, looping);
    }
    const float t = static_cast<float>(static_cast<u32>(pos)) * kFrac;
    for (u32 ch = 0; ch < Channels; ++ch) {
      const float s = hermite(pcm[Channels * p + ch], pcm[Channels * f + ch], pcm[Channels * q + ch],
                              pcm[Channels * r + ch], t);
      if constexpr (Channels == 1) {
        acc[2 * i] += s * gain[0];
        acc[2 * i + 1] += s * gain[1];
      } else {
        acc[2 * i + ch] += s * gain[ch];
      }
    }
    const u64 next = pos + step;
    if (next < end) {
      played += step;
      pos = next;
    } else if (looping) {
      played += step;
      pos = next % end;
    } else {
      played += end - pos;  // a one-shot voice counts exactly to its end
      playing = 0;
      pos = 0;
      break;
    }
  }
  v.pos = pos;
  v.played = played;
  v.playing = playing;
}

}  // namespace

u64 tov_mix_step(u32 rate, u32 out_rate) { return out_rate ? (static_cast<u64>(rate) << 32) / out_rate : 0; }

void tov_mix_render(tov_mix_voice* const* voices, u32 count, i16* out, u32 frames) {
  float acc[2 * kBlock];
  while (frames > 0) {
    const u32 n = std::min(frames, kBlock);
    std::fill(acc, acc + 2 * n, 0.0f);
    for (u32 k = 0; k < count; ++k) {
      tov_mix_voice& v = *voices[k];
      if (!v.playing || v.frames == 0 || v.pcm == nullptr) continue;
      if (v.channels == 2)
        mix_voice<2>(v, acc, n);
      else
        mix_voice<1>(v, acc, n);
    }
    for (u32 i = 0; i < 2 * n; ++i) {
      const float s = std::clamp(acc[i], -32768.0f, 32767.0f);
      out[i] = static_cast<i16>(s < 0 ? s - 0.5f : s + 0.5f);
    }
    out += 2 * n;
    frames -= n;
  }
}
