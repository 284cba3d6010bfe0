// The mix core, the native gain rule, voices and stream slots on the manual backend.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/audio.h"

namespace {

// --- mix core ---------------------------------------------------------------------------------

tov_mix_voice voice_over(const std::vector<i16>& pcm, u32 channels, u32 rate, bool looping) {
  // The voice only points into pcm, so the vector must outlive the renders. Positions start at
  // zero because the struct is value-initialised, and a frame is one sample per channel: four
  // stereo samples make two frames.
  tov_mix_voice v{};
  v.pcm = pcm.data();
  v.channels = channels;
  v.frames = static_cast<u32>(pcm.size() / channels);
  v.step = tov_mix_step(rate, 44100);
  v.playing = 1;
  v.looping = looping;
  v.gain_l = v.gain_r = 1.0f;
  return v;
}

std::vector<i16> render(std::vector<tov_mix_voice*> voices, u32 frames) {
  // The fill value is neither silence nor an expected sample, so a frame the mixer skipped, or
  // added to instead of overwriting, shows up in the checks. Rendering moves the voices on, and a
  // second call continues where the first stopped.
  std::vector<i16> out(2 * frames, 0x7777);
  tov_mix_render(voices.data(), static_cast<u32>(voices.size()), out.data(), frames);
  return out;
}

TEST(MixCore, ResamplesAQuarterRateVoice) {
  // 11,025 Hz is a quarter of the output rate: every source frame spans four output frames.
  // Cubic interpolation through points on a line stays on the line away from the ends.
  const std::vector<i16> pcm = {0, 400, 800, 1200, 1600, 2000};
  tov_mix_voice v = voice_over(pcm, 1, 11025, false);
  const std::vector<i16> out = render({&v}, 28);
  // Output frame i lies at source position i / 4, so 4 to 15 covers positions 1.0 to 3.75, where
  // the segment has a source frame on both sides. The ramp gains 400 per source frame, hence 100
  // per output frame.
  for (int i = 4; i < 16; ++i) {
    EXPECT_EQ(out[2 * i], 100 * i) << i;
    EXPECT_EQ(out[2 * i + 1], 100 * i) << "mono feeds both sides";
  }
  EXPECT_EQ(out[40], 2000) << "the last frame";
  for (int i = 24; i < 28; ++i) EXPECT_EQ(out[2 * i], 0) << "silent after a one-shot end";
  EXPECT_FALSE(v.playing);
  EXPECT_EQ(v.pos, 0u) << "back at the start";
  EXPECT_EQ(v.played >> 32, 6u) << "counted exactly to the end";
}

TEST(MixCore, LoopingWrapsAndStereoKeepsItsSides) {
  const std::vector<i16> pcm = {100, -100, 200, -200};  // two stereo frames
  tov_mix_voice v = voice_over(pcm, 2, 44100, true);
  const std::vector<i16> out = render({&v}, 5);
  const i16 expect[] = {100, -100, 200, -200, 100, -100, 200, -200, 100, -100};
  for (int i = 0; i < 10; ++i) EXPECT_EQ(out[i], expect[i]) << i;
  EXPECT_TRUE(v.playing);
  // Five steps over two frames visit 0, 1, 0, 1, 0 and leave the voice at frame 1; played does not
  // wrap, so it holds all five. The whole frames of both counters are in the upper 32 bits.
  EXPECT_EQ(v.pos >> 32, 1u);
  EXPECT_EQ(v.played >> 32, 5u);
}

TEST(MixCore, GainsSumAndClip) {
  const std::vector<i16> a(8, 30000), b(8, 10000);
  tov_mix_voice va = voice_over(a, 1, 44100, true), vb = voice_over(b, 1, 44100, true);
  va.gain_r = 0.5f;
  vb.gain_l = 0.0f;
  // Left is 30000 + 10000 * 0 and right is 30000 * 0.5 + 10000 = 25000. The constant samples make
  // the sums independent of position.
  const std::vector<i16> out = render({&va, &vb}, 4);
  EXPECT_EQ(out[0], 30000);
  EXPECT_EQ(out[1], 25000);
  vb.gain_l = 1.0f;
  EXPECT_EQ(render({&va, &vb}, 1)[0], 32767) << "clipped";
  va.playing = vb.playing = 0;
  EXPECT_EQ(render({&va, &vb}, 1)[0], 0) << "stopped voices are silent";
}

// --- native gains -----------------------------------------------------------------------------

TEST(NativeGain, VolumeAndPanInHundredthsOfADecibel) {
  // Volume follows the louder side and pan holds the difference: positive when the left side is
  // weaker, negative when the right is. Halving is 2000 * log10(0.5), about -602. Gains above 1
  // give 0, and one as small as 0.000001, which would be -12000, stops at -10000.
  struct {
    float l, r;
    int volume, pan;
  } cases[] = {
      {1.0f, 1.0f, 0, 0},      {0.5f, 0.5f, -602, 0},       {0.0f, 1.0f, 0, 10000},
      {1.0f, 0.0f, 0, -10000}, {0.0f, 0.0f, -10000, 10000}, {1.0f, 0.5f, 0, -602},
      {0.5f, 1.0f, 0, 602},    {2.0f, 2.0f, 0, 0},          {0.000001f, 0.0f, -10000, -10000},
  };
  for (const auto& c : cases) {
    int volume = 1, pan = 1;
    tov_native_gain_db(c.l, c.r, &volume, &pan);
    EXPECT_EQ(volume, c.volume) << c.l << "," << c.r;
    EXPECT_EQ(pan, c.pan) << c.l << "," << c.r;
  }
  float l, r;
  tov_native_db_gain(-602, 602, &l, &r);
  EXPECT_NEAR(l, 0.25f, 0.001f);
  EXPECT_NEAR(r, 0.5f, 0.001f);
}

// --- voices and streams on the manual backend -------------------------------------------------

class Mixer : public ::testing::Test {
 protected:
  void SetUp() override {
    tov_audio_set_backend(&tov_audio_manual_backend);
    ASSERT_EQ(tov_audio_open(), 1);
  }
  void TearDown() override { tov_audio_close(); }
  static std::vector<i16> pull(u32 frames) {
    std::vector<i16> out(2 * frames);
    tov_audio_manual_pull(out.data(), frames);
    return out;
  }
};

TEST_F(Mixer, VoiceFormatsAndPositions) {
  EXPECT_EQ(tov_audio_voice_create(nullptr, 0, 44100, 1, 16), nullptr);
  EXPECT_EQ(tov_audio_voice_create(nullptr, 8, 0, 1, 16), nullptr);
  EXPECT_EQ(tov_audio_voice_create(nullptr, 8, 44100, 3, 16), nullptr);
  EXPECT_EQ(tov_audio_voice_create(nullptr, 8, 44100, 1, 12), nullptr);

  const u8 pcm8[4] = {0x80, 0xC0, 0x40, 0xFF};  // unsigned, silence 0x80
  tov_audio_voice* v = tov_audio_voice_create(pcm8, 4, 44100, 1, 8);
  ASSERT_NE(v, nullptr);
  tov_audio_voice_play(v, 0);
  std::vector<i16> out = pull(6);
  // Each byte becomes (byte - 0x80) * 256, so 0xC0 gives 64 * 256 and 0xFF gives 127 * 256; the
  // last two frames lie past the end.
  const i16 expect[] = {0, 64 * 256, -64 * 256, 127 * 256, 0, 0};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(out[2 * i], expect[i]) << i;
  tov_voice_position p = tov_audio_voice_position(v);
  EXPECT_EQ(p.playing, 0u);
  EXPECT_EQ(p.total, 4u) << "a one-shot voice that ran out reports its end";

  const u8 update[2] = {0x90, 0x70};
  // Frames 2 and 3 are replaced, then the voice starts at frame 2: three pulled frames play 2, 3
  // and 0. That leaves the cursor at 1, and total is 3 because the four frames of the first run
  // are no longer counted.
  tov_audio_voice_update(v, 2, update, 2);
  tov_audio_voice_seek(v, 2);
  tov_audio_voice_play(v, 1);
  out = pull(3);
  EXPECT_EQ(out[0], 16 * 256);
  EXPECT_EQ(out[2], -16 * 256);
  EXPECT_EQ(out[4], 0) << "looped to frame 0";
  p = tov_audio_voice_position(v);
  EXPECT_EQ(p.cursor, 1u);
  EXPECT_EQ(p.total, 3u);
  tov_audio_voice_destroy(v);
}

TEST_F(Mixer, MasterGainAndPause) {
  std::vector<i16> dc(64, 8000);
  tov_audio_voice* a = tov_audio_voice_create(dc.data(), 64, 44100, 1, 16);
  tov_audio_voice* b = tov_audio_voice_create(dc.data(), 64, 44100, 1, 16);
  tov_audio_voice* c = tov_audio_voice_create(dc.data(), 64, 44100, 1, 16);
  tov_audio_voice_play(a, 1);
  tov_audio_voice_play(b, 0);
  tov_audio_voice_gain(b, 0.5f, 0.0f);
  EXPECT_EQ(pull(1)[0], 12000);
  tov_audio_master(0.5f);
  std::vector<i16> out = pull(1);
  // Gains pass through whole hundredths of a decibel: a few parts in 10,000 off.
  EXPECT_NEAR(out[0], 6000, 2);
  EXPECT_NEAR(out[1], 4000, 2);

  tov_audio_pause(1);
  EXPECT_EQ(pull(4)[0], 0) << "paused";
  tov_audio_voice_play(c, 1);  // marked playing but not started while paused
  EXPECT_EQ(pull(1)[0], 0);
  // With the master at half, left becomes 4000 from a, 2000 from b and 4000 from c.
  tov_audio_pause(0);
  // a (looping) and b (one shot) resume; c, started during the pause, starts now.
  EXPECT_NEAR(pull(1)[0], 10000, 2);
  pull(70);
  EXPECT_EQ(tov_audio_voice_position(b).playing, 0u) << "b ran out";
  EXPECT_EQ(tov_audio_voice_position(a).playing, 1u) << "a still loops";
}

TEST_F(Mixer, StreamRingAcceptsOneFrameLessThanItsSize) {
  const int slot = tov_audio_stream_open(44100, 1);
  ASSERT_GE(slot, 0);
  std::vector<i16> tone(kAudioStreamFrames + 10, 1000);
  EXPECT_EQ(tov_audio_stream_write(slot, tone.data(), static_cast<int>(tone.size())), 16383);
  EXPECT_EQ(tov_audio_stream_write(slot, tone.data(), 5), 0) << "full";
  EXPECT_EQ(tov_audio_stream_queued(slot), 16383u);
  pull(100);
  EXPECT_EQ(tov_audio_stream_queued(slot), 16283u);
  // The 100 frames played made room for 100, so half of the 200 offered are taken.
  EXPECT_EQ(tov_audio_stream_write(slot, tone.data(), 200), 100);
  tov_audio_stream_close(slot);
  EXPECT_EQ(tov_audio_stream_queued(slot), 0u) << "closed";
}

TEST_F(Mixer, StreamStopsAtAnUnderrunAndRestartsOnTheNextWrite) {
  const int slot = tov_audio_stream_open(44100, 2);
  ASSERT_GE(slot, 0);
  std::vector<i16> a(2 * 100, 500), b(2 * 50, -700);
  ASSERT_EQ(tov_audio_stream_write(slot, a.data(), 100), 100);
  std::vector<i16> out = pull(100);
  EXPECT_EQ(out[0], 500);
  EXPECT_EQ(out[199], 500);
  EXPECT_EQ(tov_audio_stream_queued(slot), 0u);  // the poll sees the underrun and rewinds
  out = pull(20);
  EXPECT_EQ(out[0], 0) << "stopped";
  ASSERT_EQ(tov_audio_stream_write(slot, b.data(), 50), 50);
  // Ten frames more than were written: indices 0 to 99 hold the 50 stereo frames and index 100 is
  // the first sample after them.
  out = pull(60);
  EXPECT_EQ(out[0], -700) << "restarted where the written frames continue";
  EXPECT_EQ(out[99], -700);
  EXPECT_EQ(out[100], 0) << "ring past the written frames is silent";

  // Pausing the slot holds its frames back.
  ASSERT_EQ(tov_audio_stream_write(slot, a.data(), 100), 100);
  tov_audio_stream_pause(slot, 1);
  EXPECT_EQ(pull(10)[0], 0);
  // The pull during the pause took nothing from the ring; after it, ten frames at half gain give
  // 250 and leave 90.
  EXPECT_EQ(tov_audio_stream_queued(slot), 100u);
  tov_audio_stream_pause(slot, 0);
  tov_audio_stream_gain(slot, 0.5f);
  EXPECT_EQ(pull(10)[0], 250);
  EXPECT_EQ(tov_audio_stream_queued(slot), 90u);
}

TEST_F(Mixer, FourStreamSlots) {
  EXPECT_EQ(tov_audio_stream_open(0, 1), -1);
  EXPECT_EQ(tov_audio_stream_open(22050, 3), -1);
  int slots[4];
  for (int i = 0; i < 4; ++i) EXPECT_EQ(slots[i] = tov_audio_stream_open(22050, 1), i);
  EXPECT_EQ(tov_audio_stream_open(22050, 1), -1) << "all in use";
  // Freeing a slot in the middle tells reuse of the lowest free slot from handing out the next
  // number.
  tov_audio_stream_close(slots[1]);
  EXPECT_EQ(tov_audio_stream_open(22050, 1), 1) << "the lowest free slot";
  tov_audio_stream_close(7);  // ignored
}

}  // namespace
