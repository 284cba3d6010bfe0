// The game's sound over the emulated DirectSound on the manual audio backend: volumes, the
// effect round robin, the music stream ring against a file written by sox, music requests,
// and the sound-stream thread run for a few seconds of virtual time.
#include "game/platform/sound.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/routine_addresses.h"
#include "game_fixture.h"
#include "hle/ole32/com.h"
#include "platform/audio.h"
#include "platform/audio_native.h"
#include "support/process.h"

namespace {

using namespace game_test;
using namespace dsound_method;

constexpr u32 kSamples = 0x4A3000;  // effect samples inside the fake image
constexpr u32 kEffectBytes = 100;
// Index of GetVolume in the IDirectSoundBuffer method table, with QueryInterface counted as 0;
// sound_com_call selects the method by such an index.
constexpr u32 kGetVolume = 6;
constexpr u32 kFile = 0x7A000010;  // handle of the double file system

// Files by guest name for CreateFileA, ReadFile, SetFilePointer, GetFileSize and CloseHandle.
struct fake_files {
  // Keys must match the name the game formats, character for character: there is no folding of
  // case or slashes.
  std::map<std::string, std::vector<u8>> files;
  // One name and one position serve as the whole open state, so the double models a single open
  // file at a time. Opening a second file redirects the reads of the first.
  std::string open_name;
  u32 position = 0;
  // Goes up on a successful open and down on a close. Tests compare it with 0 to show that each
  // opened file was closed again.
  int open_count = 0;

  // The doubles keep `this`, so the object must outlive the guest calls made through them.
  void install(shim_doubles& d) {
    d.replace("CreateFileA", 7, [this](const std::vector<u32>& a) -> u32 {
      auto it = files.find(guest_str(a[0]));
      // INVALID_HANDLE_VALUE, the answer of CreateFileA for a missing file. The open state and the
      // count stay untouched, so a failed open needs no close.
      if (it == files.end()) return 0xFFFFFFFFu;
      open_name = it->first, position = 0, ++open_count;
      return kFile;
    });
    d.replace("ReadFile", 5, [this](const std::vector<u32>& a) -> u32 {
      const std::vector<u8>& f = files.at(open_name);
      // The position is compared first because the unsigned subtraction would wrap once a seek has
      // gone past the end. In a 60,000-byte file, position 70,000 reads 0 bytes, and position
      // 55,000 with 8,192 asked reads 5,000.
      const u32 n = position >= f.size() ? 0 : std::min<u32>(a[2], static_cast<u32>(f.size()) - position);
      guest_copy_in(a[1], f.data() + position, n);
      position += n;
      if (a[3]) wr32(a[3], n);
      return 1;
    });
    d.replace("SetFilePointer", 4, [this](const std::vector<u32>& a) -> u32 {
      // The distance is taken as an offset from the file's start; the move method in a[3] is not
      // looked at. A position beyond the end is accepted, as in Win32, and only the next read
      // shows it.
      position = a[1];
      return a[1];
    });
    d.replace("GetFileSize", 2,
              [this](const std::vector<u32>&) { return static_cast<u32>(files.at(open_name).size()); });
    d.replace("CloseHandle", 1, [this](const std::vector<u32>&) {
      // The handle is not checked, so closing any other object through this double would lower the
      // count as well.
      --open_count;
      return 1u;
    });
  }
};

class Sound : public ClockedTest {
 protected:
  void SetUp() override {
    ClockedTest::SetUp();
    // With this backend the mixer advances only when a test pulls output, so a started effect
    // keeps its playing status for as long as nothing is pulled.
    tov_audio_set_backend(&tov_audio_manual_backend);
    // The game's file name formats, which must be in the image before a track or clip is opened.
    // Track 12 becomes MUS\TOV012.MUS and clip 50 becomes VFX\TOV050.VFX, the names used as keys
    // in the file double.
    image_->str(0x451700, "MUS\\TOV%03d.MUS").str(0x4514B8, "VFX\\TOV%03d.VFX");
    // Gives each table entry a non-empty sample of its own, since an entry with sample address 0
    // is refused. Entry 5 starts 500 bytes in, at 0x4A31F4.
    for (u32 i = 0; i < kEffectCount; ++i) {
      effect_size_table.set(i, kEffectBytes);
      effect_sample_table.set(i, kSamples + i * kEffectBytes);
    }
    doubles_.answer("sndPlaySoundA", 2, 1);
    doubles_.replace_cdecl("wsprintfA", 2, format_double);
    doubles_.replace("OutputDebugStringA", 1, [this](const std::vector<u32>& a) {
      debug_.push_back(guest_str(a[0]));
      return 0u;
    });
    sound_init();
    ASSERT_NE(sound_device, 0u);
  }
  void TearDown() override {
    // Shut down before the base fixture, in the reverse order of SetUp, while the image and the
    // doubles are still in place.
    sound_shutdown();
    ClockedTest::TearDown();
  }
  static i32 volume_of(u32 buffer) {
    // The emulated method writes its result to a guest address, so the result needs a guest
    // allocation rather than a host local.
    const u32 out = hle_alloc_guest(4);
    EXPECT_EQ(sound_com_call(buffer, kGetVolume, out), 0u);
    // DirectSound volumes are hundredths of a decibel from -10000 to 0, so the word has to be read
    // as signed.
    return static_cast<i32>(rd32(out));
  }
  // The answer is the DSBSTATUS bit set: 0 for a stopped buffer, 1 for one that plays without
  // looping. A looping buffer would also have bit 4 set.
  static u32 status_of(u32 buffer) {
    const u32 out = hle_alloc_guest(4);
    sound_com_call(buffer, kGetStatus, out);
    return rd32(out);
  }
  std::vector<std::string> debug_;
};

TEST_F(Sound, VolumeLevelsGiveTheirAttenuationAndTestOnlyOnChange) {
  struct row {
    void (*set)(u32, u32);
    guest_word<i32> word;
    u32 test_index;
  };
  // The last column is an index into the effect tables, which is the effect id less 64: id 227 is
  // entry 163, id 118 is entry 54 and id 344 is entry 280.
  const row rows[] = {{sound_set_effects_volume, effects_attenuation, 227 - 64},
                      {sound_set_voice_volume, voice_attenuation, 118 - 64},
                      {sound_set_music_volume, music_attenuation, 344 - 64}};
  const std::pair<u32, i32> levels[] = {{1, -2475}, {50, -1250}, {100, 0}, {0, -10000}};
  for (const row& r : rows) {
    for (const auto& [level, expected] : levels) {
      // Clears test_buffer, so a non-zero word after the call can only come from a test sound
      // started by that call.
      sound_release(test_buffer);
      r.set(level, 1);
      EXPECT_EQ(r.word, expected) << "level " << level;
      if (level == 0) {
        EXPECT_EQ(test_buffer, 0u) << "level 0 plays no test sound";
        continue;
      }
      ASSERT_NE(test_buffer, 0u);
      EXPECT_EQ(test_effect_index, r.test_index);
      EXPECT_EQ(volume_of(test_buffer), expected);
      sound_release(test_buffer);
      r.set(level, 1);  // the same level again: no test sound
      EXPECT_EQ(test_buffer, 0u);
    }
  }
  sound_set_voice_volume(0, 0);
  EXPECT_EQ(voice_enabled, 0u);
  sound_set_voice_volume(7, 0);
  EXPECT_EQ(voice_enabled, 1u);
  EXPECT_EQ(test_buffer, 0u) << "test flag 0 plays nothing";
}

TEST_F(Sound, EffectAttenuationFromVolumeAndTheInaudibleBoundary) {
  effects_enabled = 1;
  effects_attenuation = -2475;  // effects level 1
  // The expected values fit effects_attenuation + (volume - 128) * 2000 / 128, rounded down.
  // Volume -33 gives -2475 - 2516 = -4991 and still plays; -34 gives -2475 - 2532 = -5007 and is
  // skipped. The 0 in that row marks a skipped effect, not an attenuation.
  const std::pair<i32, i32> cases[] = {{-33, -4991}, {-34, 0}, {0, -4475}, {128, -2475}};
  for (const auto& [volume, expected] : cases) {
    // Taken before the call because playing advances effect_slot; the new buffer is found under
    // the old slot number.
    const u32 slot = effect_slot;
    sound_play_effect(100, 0, 0, volume, 0, 0);
    if (expected == 0) {
      EXPECT_EQ(effect_slot, slot) << "volume " << volume << " should be skipped";
      continue;
    }
    const u32 b = effect_buffers.get(slot);
    ASSERT_NE(b, 0u) << "volume " << volume;
    EXPECT_EQ(volume_of(b), expected) << "volume " << volume;
    EXPECT_EQ(status_of(b), 1u);
  }
  effects_attenuation = -10000;  // level 0: every effect is inaudible
  const u32 slot = effect_slot;
  // Volume 200 is above 128, the volume that adds no attenuation of its own, and still does not
  // make the effect audible.
  sound_play_effect(100, 0, 0, 200, 0, 0);
  EXPECT_EQ(effect_slot, slot);
}

TEST_F(Sound, ThinnedEffectsAndRefusedOnes) {
  effects_enabled = 1;
  effects_attenuation = 0;
  // A played effect moves effect_slot on by one within the eight slots, so one call that plays
  // cannot leave the word unchanged, even at the wrap from 7 to 0.
  auto plays = [](u32 id) {
    const u32 slot = effect_slot;
    sound_play_effect(id, 0, 0, 128, 0, 0);
    return effect_slot != slot;
  };
  std::string got;
  for (int i = 0; i < 10; ++i) got += plays(231) ? '1' : '0';
  EXPECT_EQ(got, "0000100001");
  current_level = 138;
  got.clear();
  // Each turn adds two digits, id 70 and then id 122. Read as one sequence, calls 6 and 12 play,
  // and both fall on id 122.
  for (int i = 0; i < 6; ++i) got += std::string(plays(70) ? "1" : "0") + (plays(122) ? "1" : "0");
  EXPECT_EQ(got, "000001000001");
  current_level = 12;
  EXPECT_TRUE(plays(70));
  EXPECT_TRUE(plays(122));
  // Ids outside 64-344, and a sample the bank could not hold, play nothing.
  effect_sample_table.set(5, 0);
  // Ids 63 and 345 sit just outside the range, 69 is entry 5 whose sample was just cleared, and
  // 0xFFFFFFFF is the largest id a word can hold.
  for (const u32 id : {63u, 345u, 69u, 0xFFFFFFFFu}) EXPECT_FALSE(plays(id)) << id;
  EXPECT_TRUE(plays(64));
  effects_enabled = 0;
  EXPECT_FALSE(plays(64));
}

TEST_F(Sound, NinthEffectReleasesTheFirstEvenWhilePlaying) {
  effects_enabled = 1;
  effects_attenuation = 0;
  // Fills slots 0 to 7, which brings effect_slot back to 0. Nothing is pulled from the mixer, so
  // the first effect is still playing when the ninth arrives.
  for (u32 i = 0; i < 8; ++i) sound_play_effect(64 + i, 0, 0, 128, 0, 0);
  const u32 first = effect_buffers.get(0);
  ASSERT_EQ(status_of(first), 1u);
  // Watched only from here on, so the single recorded release belongs to the ninth effect.
  doubles_.watch("IDirectSoundBuffer::Release", 1);
  sound_play_effect(100, -128, 0, 128, 0, 0);
  const auto released = doubles_.calls_of("IDirectSoundBuffer::Release");
  ASSERT_EQ(released.size(), 1u);
  EXPECT_EQ(released[0].args[0], first);
  EXPECT_EQ(effect_slot, 1u);
  EXPECT_NE(effect_buffers.get(0), 0u);
}

TEST_F(Sound, TestEffectStillPlayingOnlyChangesItsVolume) {
  sound_play_test_effect(227, -100);
  const u32 b = test_buffer;
  ASSERT_NE(b, 0u);
  doubles_.watch("IDirectSoundBuffer::Release", 1);
  sound_play_test_effect(227, -900);
  EXPECT_EQ(test_buffer, b);
  EXPECT_EQ(volume_of(b), -900);
  EXPECT_TRUE(doubles_.calls_of("IDirectSoundBuffer::Release").empty());
}

TEST_F(Sound, DeactivationReleasesAndActivationRebuildsTheStoppedMusicBuffer) {
  ASSERT_EQ(stream_music_create_buffer(), 1u);
  sound_com_call(music_buffer, kSetCurrentPosition, 15000);
  // Only the word changes, not the live buffer's volume. The -700 read back at the end therefore
  // shows that the rebuild applies this word.
  music_applied_attenuation = -700;
  sound_set_app_active(0);
  EXPECT_EQ(sound_device, 0u);
  EXPECT_EQ(music_buffer, 0u);
  EXPECT_EQ(sound_suspended, 1u);
  EXPECT_EQ(music_suspended, 1u);
  EXPECT_EQ(music_saved_cursor, 15000u);
  sound_set_app_active(1);
  ASSERT_NE(sound_device, 0u);
  ASSERT_NE(music_buffer, 0u);
  EXPECT_EQ(status_of(music_buffer), 0u) << "the stream thread starts it";
  EXPECT_EQ(volume_of(music_buffer), -700);
  // Room for two words: GetCurrentPosition writes the play cursor to the first and the write
  // cursor to the second.
  const u32 cursors = hle_alloc_guest(8);
  sound_com_call(music_buffer, kGetCurrentPosition, cursors, cursors + 4);
  EXPECT_EQ(rd32(cursors), 15000u);
}

// --- the music ring

// Unsigned 8-bit mono at 22,050 Hz written by sox: a rising sweep, so no stretch repeats.
std::vector<u8> sox_raw(double seconds) {
  tov_test::temp_dir dir;
  const std::string out = dir.file("tone.raw");
  const auto r =
      tov_test::run_process({"/usr/bin/sox", "-n", "-r", "22050", "-b", "8", "-e", "unsigned-integer", "-c",
                             "1", "-t", "raw", out, "synth", std::to_string(seconds), "sine", "200-5000"});
  // EXPECT rather than ASSERT, because ASSERT needs a function returning void. If sox fails, the
  // caller goes on with whatever was read, possibly nothing.
  EXPECT_EQ(r.status, 0) << r.err;
  std::ifstream f(out, std::ios::binary);
  return std::vector<u8>(std::istreambuf_iterator<char>(f), {});
}

class Stream : public Sound {
 protected:
  void SetUp() override {
    Sound::SetUp();
    files_.install(doubles_);
  }
  // The half of the music buffer at `offset`, as the buffer holds it.
  std::vector<u8> half_at(u32 offset) {
    // The span starts on a half boundary and ends within the buffer, so it does not wrap and the
    // first part of the lock holds it whole. Unlock still takes both parts back.
    const sound_lock l = sound_lock_buffer(music_buffer, offset, kMusicHalf);
    EXPECT_EQ(l.result, 0u);
    std::vector<u8> out(l.n1);
    guest_copy_out(out.data(), l.p1, l.n1);
    sound_com_call(music_buffer, kUnlock, l.p1, l.n1, l.p2, l.n2);
    return out;
  }
  fake_files files_;
};

TEST_F(Stream, RingRefillsFollowTheFileAcrossLoops) {
  const std::vector<u8> file = sox_raw(3.1);  // 68,355 bytes
  ASSERT_GT(file.size(), 57344u);
  files_.files["MUS\\TOV012.MUS"] = file;
  const u32 loop = 20000;
  music_loop_position = loop;
  stream_request = 12;
  stream_music_open();
  // The stream the buffer must see: the file, then from the loop position on, again and again.
  std::vector<u8> expected(file);
  while (expected.size() < 12 * kMusicHalf) expected.insert(expected.end(), file.begin() + loop, file.end());

  // Opening the stream has already filled the first half; the eleven refills below bring the total
  // to twelve.
  std::vector<u8> got = half_at(0);
  for (int i = 0; i < 11; ++i) {
    // The play cursor enters the half that was filled last; the other one is refilled.
    const u32 next = music_next_half;
    // music_next_half names the half to be filled next. When it is 1, the cursor goes 100 bytes
    // into half 0, so the service may overwrite half 1 without touching what is being played.
    sound_com_call(music_buffer, kSetCurrentPosition, next == 1 ? 100 : kMusicHalf + 100);
    stream_music_service();
    ASSERT_NE(music_next_half, next);
    const std::vector<u8> h = half_at(next == 1 ? kMusicHalf : 0);
    got.insert(got.end(), h.begin(), h.end());
    // Runs after the service, which has just taken a half out of the ring and so made room for
    // more of the file.
    stream_music_read_ahead();
    // The ring holds at most one byte less than its size.
    ASSERT_LE(music_ring_count, kMusicRingBytes - 1);
  }
  ASSERT_EQ(got.size(), 12 * kMusicHalf);
  expected.resize(got.size());
  EXPECT_TRUE(got == expected) << "the buffer's bytes differ from the file's";
  // Still the one open from the start: looping seeks within the file instead of opening it again.
  EXPECT_EQ(files_.open_count, 1);
}

TEST_F(Stream, PlayedOnceDrainsThenEndsAndABadLoopEndsTheTrack) {
  files_.files["MUS\\TOV001.MUS"] = std::vector<u8>(60000, 0x41);
  // -1 asks for a single pass with no loop.
  music_loop_position = -1;
  stream_request = 1;
  stream_music_open();
  // The limit of 20 turns lets the test fail rather than hang if the buffer is not released.
  for (int i = 0; i < 20 && music_buffer != 0; ++i) {
    sound_com_call(music_buffer, kSetCurrentPosition, music_next_half == 1 ? 0 : kMusicHalf);
    stream_music_service();
    stream_music_read_ahead();
  }
  EXPECT_EQ(music_buffer, 0u) << "a drained stream releases its buffer";
  EXPECT_EQ(music_file, 0u);

  // A loop position past the file's end would read nothing for ever: the track ends instead.
  music_loop_position = 70000;
  stream_request = 1;
  stream_music_open();
  // Enough calls to read the 60,000 bytes and then try the loop position. The read at 70,000
  // returns 0 bytes, which must close the file.
  for (int i = 0; i < 4; ++i) stream_music_read_ahead();
  EXPECT_EQ(music_file, 0u);
  EXPECT_EQ(files_.open_count, 0);

  stream_request = 99;  // no such file: one debug text, the buffer stays stopped
  image_->str(0x4516E8, "no music %d");
  stream_music_open();
  EXPECT_EQ(debug_.back(), "no music 99");
  EXPECT_NE(music_buffer, 0u);
}

TEST_F(Stream, BankSamplesFollowTheSizesAndBadSizesAreRefused) {
  image_->str(effect_bank_name, "SFX\\tov.sfx");
  std::vector<u8> bank(2890);  // entry 280 starts at 2,790
  for (size_t i = 0; i < bank.size(); ++i) bank[i] = static_cast<u8>(i * 7);
  files_.files["SFX\\tov.sfx"] = bank;
  // Replaces the 100-byte sizes from SetUp. Samples lie back to back, so the empty entry 3 moves
  // later ones down by 10: entry 279 starts at 278 * 10 = 2,780. Entry 280 would end at 2,790 +
  // 101 = 2,891, beyond the 2,890 bytes.
  for (u32 i = 0; i < kEffectCount; ++i) effect_size_table.set(i, 10);
  effect_size_table.set(3, 0);      // no bytes
  effect_size_table.set(280, 101);  // one byte past the bank's end
  sound_load_bank();
  const u32 block = effect_bank_memory;
  ASSERT_NE(block, 0u);
  EXPECT_EQ(effect_sample_table.get(1), block + 10);
  EXPECT_EQ(effect_sample_table.get(279), block + 2780);
  EXPECT_EQ(effect_sample_table.get(3), 0u);
  EXPECT_EQ(effect_sample_table.get(280), 0u);
  EXPECT_EQ(files_.open_count, 0);

  effects_enabled = 1;
  effects_attenuation = 0;
  for (const u32 id : {64u + 3, 64u + 280}) {
    sound_play_effect(id, 0, 0, 128, 0, 0);
    EXPECT_EQ(effect_slot, 0u) << id << " was played";
  }
  sound_play_effect(64 + 1, 0, 0, 128, 0, 0);
  ASSERT_EQ(effect_slot, 1u);
  const sound_lock l = sound_lock_buffer(effect_buffers.get(0), 0, 10);
  ASSERT_EQ(l.n1, 10u);
  // Entry 1 covers bank bytes 10 to 19, which hold 70, 77 and so on up to 133, so a sample taken
  // from a neighbouring entry would differ.
  EXPECT_EQ(std::vector<u8>(guest_host(l.p1), guest_host(l.p1) + 10),
            std::vector<u8>(bank.begin() + 10, bank.begin() + 20));
  sound_free_bank();
  EXPECT_EQ(effect_bank_memory, 0u);
}

TEST_F(Stream, VoiceClipPlaysOnceAndBadClipsAreSkipped) {
  files_.files["VFX\\TOV050.VFX"] = std::vector<u8>(3000, 0x90);
  files_.files["VFX\\TOV051.VFX"] = {};
  voice_attenuation = -300;
  voice_clip_request = 50;
  stream_voice_play_clip();
  ASSERT_NE(voice_buffer, 0u);
  EXPECT_EQ(status_of(voice_buffer), 1u);
  EXPECT_EQ(volume_of(voice_buffer), -300);
  voice_clip_request = 51;  // an empty clip file
  stream_voice_play_clip();
  // The clip started before is gone too: a new request gives up the old buffer even when its own
  // file yields nothing.
  EXPECT_EQ(voice_buffer, 0u);
  voice_clip_request = 52;  // missing
  stream_voice_play_clip();
  EXPECT_EQ(voice_buffer, 0u);
  EXPECT_EQ(files_.open_count, 0);
}

TEST_F(Stream, GameSideVoiceWords) {
  stream_voice_load(0, 77, 1);
  voice_enabled = 1;
  stream_voice_start(1);
  EXPECT_EQ(voice_clip_request, 77u);
  EXPECT_EQ(stream_voice_idle(), 0u);
  stream_voice_load(0, 78, 0);
  stream_voice_start(0);  // one is pending
  EXPECT_EQ(voice_clip_request, 77u);
  // Quitting, and below it a running demo, report idle although clip 77 is still pending.
  stream_quit = 1;
  EXPECT_EQ(stream_voice_idle(), 1u);
  stream_quit = 0;
  demo_running = 1;
  EXPECT_EQ(stream_voice_idle(), 1u);
  // With no request pending, the running demo is the only thing left that keeps the clip from
  // starting.
  voice_clip_request = 0;
  stream_voice_start(0);
  EXPECT_EQ(voice_clip_request, 0u);
}

// The thread itself for a few seconds of virtual time: each of its 100 ms sleeps pulls 100 ms
// of output from the mixer, as a sound card would.
TEST_F(Stream, ThreadStreamsWithoutRunningDryAndStopsCleanly) {
  files_.files["MUS\\TOV012.MUS"] = sox_raw(3.1);
  u32 ticks = 0, dry = 0, silent_run = 0, longest_silence = 0;
  // Room for 4,410 stereo frames, which is 100 ms at 44,100 Hz. A longer sleep while the music
  // buffer exists would overrun it.
  std::vector<i16> out(2 * 4410);
  clock_->on_sleep = [&](u32 ms) {
    // Sleep(0) is how the test body yields to the thread and takes no virtual time, so it pulls no
    // output.
    if (ms == 0 || music_buffer == 0) return;
    ++ticks;
    if (music_ring_count == 0) ++dry;
    tov_audio_manual_pull(out.data(), ms * 441 / 10);
    for (u32 i = 0; i < ms * 441 / 10; ++i) {
      // Counts zero samples of the left channel and carries the run from one pull to the next, so
      // a gap across two pulls is measured whole. The limit of 100 frames is about 2.3 ms.
      silent_run = out[2 * i] == 0 ? silent_run + 1 : 0;
      if (silent_run > longest_silence) longest_silence = silent_run;
    }
  };
  game_active = 1;
  music_attenuation = 0;
  music_loop_position = 1000;
  stream_request = 12;
  const u32 thread = win32_call<"CreateThread">(0, 0, routine_address::stream_thread, 0, 0, 0);
  ASSERT_NE(thread, 0u);
  // Four seconds outlast the 3.1-second track, so playback has to pass through the loop at least
  // once.
  const u32 until = clock_->now_ms() + 4000;
  while (clock_->now_ms() < until) win32_call<"Sleep">(0);
  EXPECT_NE(music_buffer, 0u);

  stream_pause();  // parks with both buffers stopped
  EXPECT_EQ(stream_active, 0u);
  EXPECT_EQ(status_of(music_buffer), 0u);
  stream_resume();
  while (stream_active == 0) win32_call<"Sleep">(0);

  stream_quit = 1;
  // 0 is WAIT_OBJECT_0: the thread ended by itself. It must be over before the test returns, since
  // the sleep hook refers to locals of this body.
  EXPECT_EQ(win32_call<"WaitForSingleObject">(thread, 2000), 0u);
  win32_call<"CloseHandle">(thread);
  EXPECT_EQ(stream_active, 0u);
  EXPECT_EQ(music_buffer, 0u);
  // 4,000 ms in steps of 100 ms make about 40 sleeps; the lower bound leaves room for those before
  // the music buffer exists.
  EXPECT_GE(ticks, 35u);
  EXPECT_EQ(dry, 0u) << "the ring ran dry while the track loops";
  EXPECT_LT(longest_silence, 100u) << "the output fell silent";
}

// --- music requests

class Music : public Sound {
 protected:
  void SetUp() override {
    Sound::SetUp();
    // Rows of two words, track and loop position, 8 bytes apart. The row with track 0 ends the
    // table.
    const std::pair<i32, i32> table[] = {{12, 5000}, {7, 0}, {30, 123456}, {0, 0}};
    u32 at = music_track_table;
    for (const auto& [track, loop] : table) image_->u32_at(at, track).u32_at(at + 4, loop), at += 8;
    image_->str(music_unknown_track_text, "unknown track");
    music_enabled = 1;
  }
};

TEST_F(Music, RequestsThroughTheTrackTable) {
  struct step {
    void (*act)();
    i32 request, loop;
  };
  music_request(30);
  // music_stop requests -1 and leaves the loop position alone, so 123456 from the step before is
  // still expected.
  const step steps[] = {{music_play_once, 30, -1}, {music_play_looped, 30, 123456}, {music_stop, -1, 123456}};
  for (const step& s : steps) {
    s.act();
    EXPECT_EQ(stream_request, s.request);
    EXPECT_EQ(music_loop_position, s.loop);
  }
  music_play_looped();  // the stop is overwritten before the thread sees it
  EXPECT_EQ(stream_request, 30);

  music_enabled = 0;  // everything is ignored; idle is reported
  stream_request = 0;
  // Answers 1 but does not remember track 12, which is why track 30 starts once music is enabled
  // again.
  EXPECT_EQ(music_request(12), 1u);
  music_play_looped();
  music_stop();
  EXPECT_EQ(stream_request, 0);
  EXPECT_EQ(music_is_idle(), 1u);
  music_enabled = 1;
  music_play_looped();  // the older request stands
  EXPECT_EQ(stream_request, 30);

  music_request(0);  // matches the table's end: nothing starts
  stream_request = 0;
  music_play_looped();
  EXPECT_EQ(stream_request, 0);
  EXPECT_EQ(music_is_idle(), 1u);
  EXPECT_EQ(music_is_ready(), 1u);
}

TEST_F(Music, UnknownTrackEndsTheProgramWithStatusOne) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The request itself accepts an unknown track; the table is searched only when the track is
  // started, so only that call is expected to exit.
  music_request(99);
  EXPECT_EXIT(music_start_requested(1), testing::ExitedWithCode(1), "music track 99: unknown track");
}

}  // namespace
