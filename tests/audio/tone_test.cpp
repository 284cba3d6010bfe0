// A 1 kHz tone through the SDL device on the file ("disk") driver; sox measures what the
// file holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio.h"
#include "support/process.h"

namespace {

// Mono cases use left alone, and the output is expected to carry it on both sides.
struct tone_case {
  const char* name;
  u32 rate, channels, bits;
  bool stream;         // through a stream slot, else a one-shot voice
  double left, right;  // amplitudes, fractions of full scale
};

// A sine of `frames` frames at 1 kHz, interleaved, in the case's sample format.
std::vector<u8> make_tone(const tone_case& c, u32 frames) {
  std::vector<u8> bytes;
  for (u32 f = 0; f < frames; ++f)
    for (u32 ch = 0; ch < c.channels; ++ch) {
      const double s = (ch ? c.right : c.left) * std::sin(2 * M_PI * 1000.0 * f / c.rate);
      if (c.bits == 8) {
        // Unsigned samples swing around 128; the factor 127 keeps a full-scale tone within 1 to
        // 255, so the cast cannot wrap.
        bytes.push_back(static_cast<u8>(std::lround(128 + 127 * s)));
      } else {
        const i16 v = static_cast<i16>(std::lround(32767 * s));
        // Low byte first, which the stream write below relies on when it views these bytes as i16
        // on a little-endian machine.
        bytes.push_back(static_cast<u8>(v));
        bytes.push_back(static_cast<u8>(v >> 8));
      }
    }
  return bytes;
}

struct measure {
  double frequency = 0, rms = 0;
};

// Channels count from 1 here. The null output discards the audio, and stat prints its figures on
// stderr, which is why they are parsed from r.err.
measure sox_stat(const std::string& raw, int channel) {
  const tov_test::process_result r =
      tov_test::run_process({"/usr/bin/sox", "-t", "raw", "-r", "44100", "-e", "signed", "-b", "16", "-c",
                             "2", "-L", raw, "-n", "remix", std::to_string(channel), "stat"});
  EXPECT_EQ(r.status, 0) << r.err;
  measure m;
  // Reads the number after the first colon that follows the label. A missing label gives -1, which
  // fails the later range checks.
  auto value = [&](const char* label) {
    const size_t at = r.err.find(label);
    return at == std::string::npos ? -1.0 : std::atof(r.err.c_str() + r.err.find(':', at) + 1);
  };
  m.frequency = value("Rough   frequency");
  m.rms = value("RMS     amplitude");
  return m;
}

// Polls about once a millisecond for up to 20 seconds. The condition is tested once more at the
// end, and a failed ASSERT leaves only this helper, so the caller goes on.
void wait_until(const std::function<bool()>& done) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done() && std::chrono::steady_clock::now() < give_up)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(done()) << "playback did not finish";
}

TEST(Tone, DiskDriverOutputMeasuredBySox) {
  const tone_case cases[] = {
      {"16-bit mono 11025 Hz stream", 11025, 1, 16, true, 0.5, 0.5},
      {"16-bit stereo 44100 Hz stream", 44100, 2, 16, true, 0.5, 0.25},
      {"8-bit mono 11025 Hz voice", 11025, 1, 8, false, 0.5, 0.5},
      {"8-bit stereo 22050 Hz voice", 22050, 2, 8, false, 0.25, 0.5},
  };
  tov_test::temp_dir dir;
  // SDL reads these when audio is opened, so they must be set before tov_audio_open below.
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIODELAY", "1", 1);  // 1 ms per device buffer: faster than real time
  tov_audio_set_backend(&tov_audio_sdl_backend);
  for (const tone_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string out = dir.file("out.raw");
    setenv("SDL_DISKAUDIOFILE", out.c_str(), 1);
    ASSERT_EQ(tov_audio_open(), 1);
    // Half the stream ring: the margin lets a worker poll that a loaded machine delays by up to
    // 8,384 frames still clear the played part before the ring wraps into it.
    const u32 frames = 8000;
    const std::vector<u8> tone = make_tone(c, frames);
    if (c.stream) {
      const int slot = tov_audio_stream_open(c.rate, c.channels);
      ASSERT_GE(slot, 0);
      ASSERT_EQ(tov_audio_stream_write(slot, reinterpret_cast<const i16*>(tone.data()), frames),
                static_cast<int>(frames));
      wait_until([&] { return tov_audio_stream_queued(slot) == 0; });
    } else {
      tov_audio_voice* v = tov_audio_voice_create(tone.data(), frames, c.rate, c.channels, c.bits);
      ASSERT_NE(v, nullptr);
      tov_audio_voice_play(v, 0);
      wait_until([&] { return tov_audio_voice_position(v).playing == 0; });
    }
    // The file is read only once the device is closed, so the writer is finished with it.
    tov_audio_close();

    // Keep the sounding part: the device ran silent before and after the tone.
    const std::string bytes = tov_test::read_file(out);
    std::vector<i16> pcm(reinterpret_cast<const i16*>(bytes.data()),
                         reinterpret_cast<const i16*>(bytes.data()) + bytes.size() / 2);
    // Both count stereo frames, with last one past the end. A frame is dropped only if both sides
    // are zero, which also trims the tone's own first sample, since sin(0) is 0; the 0.002 s
    // allowance on the length, about 88 frames, covers that.
    size_t first = 0, last = pcm.size() / 2;
    while (first < last && pcm[2 * first] == 0 && pcm[2 * first + 1] == 0) ++first;
    while (last > first && pcm[2 * last - 2] == 0 && pcm[2 * last - 1] == 0) --last;
    // For the first case 8000 / 11025 is about 0.726 s, or some 32000 output frames. A tone cut
    // short or played at the wrong rate misses this.
    const double seconds = static_cast<double>(last - first) / 44100;
    EXPECT_NEAR(seconds, static_cast<double>(frames) / c.rate, 0.002)
        << "the whole tone, resampled to 44,100 Hz";
    const std::string sounding = dir.file("tone.raw");
    {
      std::ofstream t(sounding, std::ios::binary);
      t.write(reinterpret_cast<const char*>(pcm.data() + 2 * first),
              static_cast<std::streamsize>(4 * (last - first)));
    }
    for (int channel = 1; channel <= 2; ++channel) {
      const double amplitude = c.channels == 1 ? c.left : channel == 1 ? c.left : c.right;
      const measure m = sox_stat(sounding, channel);
      std::printf("%s, channel %d: %.0f Hz, RMS %.4f (expected %.4f)\n", c.name, channel, m.frequency, m.rms,
                  amplitude / std::sqrt(2.0));
      EXPECT_NEAR(m.frequency, 1000, 5) << "channel " << channel;
      // A sine's RMS is its amplitude over the square root of two: 0.5 gives 0.3536, here within
      // 0.007.
      EXPECT_NEAR(m.rms, amplitude / std::sqrt(2.0), 0.01 * amplitude + 0.002) << "channel " << channel;
    }
  }
  // The environment and the backend belong to the whole process, so both are reset for tests that
  // run later.
  unsetenv("SDL_AUDIODRIVER");
  unsetenv("SDL_DISKAUDIOFILE");
  unsetenv("SDL_DISKAUDIODELAY");
  tov_audio_set_backend(&tov_audio_manual_backend);
}

}  // namespace
