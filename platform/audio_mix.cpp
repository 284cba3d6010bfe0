#include "platform/audio_mix.h"

#include <algorithm>

namespace {

constexpr u32 kBlock = 256;
constexpr float kFrac = 1.0f / 4294967296.0f;

// Adds up to n frames of one voice into acc; false once a one-shot voice has ended.
template <u32 Channels>
void mix_voice(tov_mix_voice& v, float* acc, u32 n) {
  const u64 end = static_cast<u64>(v.frames) << 32;
  const i16* pcm = v.pcm;
  const u32 last = v.frames - 1;
  u64 pos = v.pos;
  for (u32 i = 0; i < n; ++i) {
    const u32 f = static_cast<u32>(pos >> 32);
    const u32 g = f < last ? f + 1 : (v.looping ? 0 : f);
    const float t = static_cast<float>(static_cast<u32>(pos)) * kFrac;
    if constexpr (Channels == 1) {
      const float a = pcm[f], b = pcm[g];
      const float s = a + (b - a) * t;
      acc[2 * i] += s * v.gain_l;
      acc[2 * i + 1] += s * v.gain_r;
    } else {
      const float al = pcm[2 * f], bl = pcm[2 * g];
      const float ar = pcm[2 * f + 1], br = pcm[2 * g + 1];
      acc[2 * i] += (al + (bl - al) * t) * v.gain_l;
      acc[2 * i + 1] += (ar + (br - ar) * t) * v.gain_r;
    }
    const u64 next = pos + v.step;
    if (next < end) {
      v.played += v.step;
      pos = next;
    } else if (v.looping) {
      v.played += v.step;
      pos = next % end;
    } else {
      v.played += end - pos;  // a one-shot voice counts exactly to its end
      v.playing = 0;
      pos = 0;
      break;
    }
  }
  v.pos = pos;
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
