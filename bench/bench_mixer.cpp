// One second of output (44,100 frames) from 8 stereo 16-bit voices at mixed rates, resampled
// and gain-scaled by the mix core, beside a plain loop that only sums the same samples.
// The core's time per iteration is its share of one core in real time.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

#include "platform/audio_mix.h"

namespace {

constexpr u32 kVoices = 8;
constexpr u32 kOut = 44100;
constexpr u32 kRates[kVoices] = {11025, 22050, 44100, 32000, 8000, 48000, 22050, 11025};

std::vector<std::vector<i16>> make_pcm() {
  std::vector<std::vector<i16>> pcm(kVoices);
  for (u32 v = 0; v < kVoices; ++v) {
    pcm[v].resize(2 * 65536);
    for (size_t i = 0; i < pcm[v].size(); ++i)
      pcm[v][i] = static_cast<i16>((i * 7919 + v * 104729) % 20000 - 10000);
  }
  return pcm;
}

void BM_MixOneSecondOf8Voices(benchmark::State& state) {
  const auto pcm = make_pcm();
  std::vector<tov_mix_voice> voices(kVoices);
  std::vector<tov_mix_voice*> list;
  for (u32 v = 0; v < kVoices; ++v) {
    voices[v] = tov_mix_voice{pcm[v].data(), 65536, 2, tov_mix_step(kRates[v], kOut), 0, 0, 1, 1, 0.5f, 0.7f};
    list.push_back(&voices[v]);
  }
  std::vector<i16> out(2 * 1024);
  for (auto _ : state) {
    for (u32 done = 0; done < kOut; done += 1024) {
      tov_mix_render(list.data(), kVoices, out.data(), std::min<u32>(1024, kOut - done));
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kOut * kVoices);
}
BENCHMARK(BM_MixOneSecondOf8Voices)->Unit(benchmark::kMicrosecond);

// Baseline: the same number of stereo frames summed straight (no resampling, no gains).
void BM_SumOneSecondOf8Voices(benchmark::State& state) {
  const auto pcm = make_pcm();
  std::vector<i16> out(2 * 1024);
  for (auto _ : state) {
    for (u32 done = 0; done < kOut; done += 1024) {
      const u32 n = std::min<u32>(1024, kOut - done);
      const u32 at = done % 64512;
      for (u32 i = 0; i < 2 * n; ++i) {
        int s = 0;
        for (u32 v = 0; v < kVoices; ++v) s += pcm[v][2 * at + i];
        out[i] = static_cast<i16>(std::clamp(s, -32768, 32767));
      }
      benchmark::DoNotOptimize(out.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kOut * kVoices);
}
BENCHMARK(BM_SumOneSecondOf8Voices)->Unit(benchmark::kMicrosecond);

}  // namespace
