// The game's sound device: its one DirectSound object, the three volumes, the buffer helpers
// every channel uses, the release at the end of a run and the rebuild after the application
// regains the focus.
#include "game/platform/sound.h"

#include <cstdio>
#include <cstring>

#include "game/flow/flow.h"
#include "game/platform/app_words.h"
#include "game/platform/error_box.h"
#include "game/platform/settings.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/win32_records.h"

namespace {

using namespace dsound_method;

constexpr i32 kSilent = -10000;
constexpr u32 kBufferFlags = 0xE8;  // volume, pan and frequency control, software mixing
constexpr u32 kBufferLost = 0x88780096u;
constexpr u32 kPlayingBit = 1;
constexpr u32 kCooperativeNormal = 1;
constexpr u32 kRetryCancelBox = 0x2035;
constexpr u32 kCancel = 2;
enum : u32 { kTestVoiceEffect = 118, kTestEffectsEffect = 227, kTestMusicEffect = 344 };

// Maps a level to hundredths of a decibel in steps of 25: level 100 gives 0 (full volume), 80
// gives -500 and 1 gives -2475. Level 0 does not follow the line, which would give -2500, but goes
// straight to -10000.
i32 attenuation_of(u32 level) { return level == 0 ? kSilent : static_cast<i32>(level) * 25 - 2500; }

// Steps 1-4 of every setter; `on_level` runs before the comparison (the voice switch).
void set_volume(guest_word<i32> word, u32 level, u32 test, u32 effect, void (*on_level)(u32)) {
  // Called even when the attenuation turns out unchanged, so the switch follows each call.
  if (on_level) on_level(level);
  if (level == 0) {
    word = kSilent;
    return;
  }
  const i32 value = attenuation_of(level);
  // An unchanged value ends here, so a test sound is heard only when the attenuation really moves.
  // Level 0 has already returned above and never plays one.
  if (value == word) return;
  word = value;
  if (test != 0) sound_play_test_effect(effect, value);
}

// Blocks the calling thread for half a second on each call, so every device attempt in
// rebuild_after_activation costs at least that long.
void stop_system_sound_and_wait() {
  win32_call<"sndPlaySoundA">(0, 0);
  win32_call<"Sleep">(500);
}

u32 create_device() {
  const u32 mark = hle_scratch_mark();
  const u32 out = hle_scratch(4);
  // Cleared first because the word is copied to sound_device whatever the call returns. Callers
  // check both the result and the word.
  wr32(out, 0);
  const u32 r = win32_call<"DirectSoundCreate">(0, out, 0);
  sound_device = rd32(out);
  hle_scratch_release(mark);
  return r;
}

void release_effect_buffers() {
  // The guest_word is made on the slot's own address, so sound_release clears the slot in the
  // guest table as well as releasing the buffer.
  for (u32 i = 0; i < kEffectSlots; ++i) sound_release(guest_word<u32>{effect_buffers.at(i)});
}

// Reactivation: the device again, then the music buffer as the deactivation left it.
void rebuild_after_activation() {
  // Leaves the loop only with a device. Cancel, or the last of kErrorBoxRetries attempts, returns
  // with sound_device 0, which the rest of the sound code takes as no sound.
  for (u32 attempt = 0;; ++attempt) {
    stop_system_sound_and_wait();
    if (create_device() == 0 && sound_device != 0) break;
    sound_release(sound_device);
    const u32 answer = win32_call<"MessageBoxA">(0, sound_retry_text, message_box_caption, kRetryCancelBox);
    // The box of this system answers Retry at once: without a bound an audio output that
    // never comes back would hold the UI thread here for ever.
    if (answer == kCancel || attempt + 1 >= kErrorBoxRetries) {
      if (answer != kCancel)
        std::fprintf(stderr, "[sound] the sound device cannot be made again; no sound\n");
      return;
    }
  }
  sound_com_call(sound_device, kSetCooperativeLevel, main_window.get(), kCooperativeNormal);
  // Only the music buffer is made again here. The effect, voice and test buffers stay 0 after the
  // release in sound_set_app_active.
  if (music_suspended == 0) return;
  if (sound_create_buffer(sound_device, music_buffer.addr, kMusicBufferBytes, kStreamRate) == 0) return;
  const sound_lock l = sound_lock_buffer(music_buffer, 0, kMusicBufferBytes);
  if (l.result != 0) return;
  // The image holds 22,050 bytes, so the copy is limited to that even if the lock reports a longer
  // part.
  const u32 n = l.n1 < kMusicBufferBytes ? l.n1 : kMusicBufferBytes;
  guest_copy_in(l.p1, guest_host(music_restore_image), n);
  sound_com_call(music_buffer, kUnlock, l.p1, l.n1, l.p2, l.n2);
  // Contents, cursor and volume are put back, but playing is not started here: park() plays an
  // existing music buffer when the stream thread leaves its pause.
  sound_com_call(music_buffer, kSetCurrentPosition, music_saved_cursor.get());
  sound_com_call(music_buffer, kSetVolume, static_cast<u32>(music_applied_attenuation.get()));
}

}  // namespace

void sound_release(guest_word<u32> word) {
  // An empty word is skipped and a released one is cleared, so calling this twice on the same word
  // releases the object once.
  const u32 object = word;
  if (object == 0) return;
  sound_com_call(object, kRelease);
  word = 0;
}

sound_lock sound_lock_buffer(u32 buffer, u32 offset, u32 bytes) {
  const u32 mark = hle_scratch_mark();
  const u32 o = hle_scratch(16);
  // Zeroed so that a failed lock reports empty parts. A range that runs past the buffer's end
  // comes back in two: 1,000 bytes at offset 21,550 of a 22,050-byte buffer give 500 at the end
  // and 500 at the start. After result 0 the caller must unlock with these same parts.
  guest_fill(o, 0, 16);
  sound_lock l{};
  l.result = sound_com_call(buffer, kLock, offset, bytes, o, o + 4, o + 8, o + 12, 0);
  l.p1 = rd32(o), l.n1 = rd32(o + 4), l.p2 = rd32(o + 8), l.n2 = rd32(o + 12);
  hle_scratch_release(mark);
  return l;
}

void sound_set_effects_volume(u32 level, u32 test) {
  set_volume(effects_attenuation, level, test, kTestEffectsEffect, nullptr);
}
RECOMP_CDECL(sound_set_effects_volume_address, sound_set_effects_volume);

void sound_set_voice_volume(u32 level, u32 test) {
  // Level 0 also clears voice_enabled, which makes stream_voice_start ignore clips and
  // stream_voice_idle report idle.
  set_volume(voice_attenuation, level, test, kTestVoiceEffect, [](u32 l) { voice_enabled = l != 0 ? 1 : 0; });
}
RECOMP_CDECL(sound_set_voice_volume_address, sound_set_voice_volume);

void sound_set_music_volume(u32 level, u32 test) {
  // Only the wanted value is stored. The stream thread compares it with music_applied_attenuation
  // on its next tick and passes it to the buffer there.
  set_volume(music_attenuation, level, test, kTestMusicEffect, nullptr);
}
RECOMP_CDECL(sound_set_music_volume_address, sound_set_music_volume);

void sound_apply_settings() {
  // An option that is off passes level 0 and leaves the stored volume word alone, so the level is
  // still there when the option is switched on again.
  sound_set_effects_volume(option_effects != 0 ? effects_volume.get() : 0, 0);
  sound_set_voice_volume(option_voice != 0 ? voice_volume.get() : 0, 0);
  sound_set_music_volume(option_music != 0 ? music_volume.get() : 0, 0);
}

void sound_init() {
  sound_device = 0;
  effect_slot = 0;
  for (u32 i = 0; i < kEffectSlots; ++i) effect_buffers.set(i, 0);
  // Volumes are plain guest words, so they can be set before a device exists.
  sound_apply_settings();
  stop_system_sound_and_wait();
  if (create_device() != 0 || sound_device == 0) {
    // The create call may fail and still leave something in the word. Zero is the mark for no
    // device that sound_shutdown and the stream thread test.
    sound_device = 0;
    win32_call<"OutputDebugStringA">(sound_init_failed_text);
    return;
  }
  sound_com_call(sound_device, kSetCooperativeLevel, main_window.get(), kCooperativeNormal);
}

void sound_shutdown() {
  if (sound_device == 0) return;
  // Waits until the stream thread has stopped its buffers and parked; without this it could use a
  // buffer or the file while they are being released below.
  stream_pause();
  release_effect_buffers();
  sound_release(voice_buffer);
  sound_release(music_buffer);
  if (music_file != 0) {
    win32_call<"CloseHandle">(music_file.get());
    music_file = 0;
  }
  sound_release(test_buffer);
  // The device goes after all its buffers. Once resumed, the stream thread finds sound_device 0
  // and drops requests instead of playing them.
  sound_release(sound_device);
  stream_resume();
}

void sound_set_app_active(u32 active) {
  // The rebuild can show a message box, which runs its own message loop, so another activation
  // change may arrive before this one is finished. Such a nested call returns without changing
  // anything.
  if (activation_busy != 0) return;
  activation_busy = 1;
  if (active == 0) {
    // Both flags are worked out afresh at each deactivation. A run without a device leaves
    // sound_suspended 0, so regaining the focus does not try to make one.
    sound_suspended = 0;
    music_suspended = 0;
    if (sound_device != 0) {
      sound_suspended = 1;
      if (music_buffer != 0) {
        music_suspended = 1;
        // The cursor has to be read while the buffer still exists; it is released a few lines
        // below.
        sound_com_call(music_buffer, kGetCurrentPosition, music_saved_cursor.addr, 0);
      }
    }
    release_effect_buffers();
    sound_release(voice_buffer);
    sound_release(music_buffer);
    sound_release(test_buffer);
    sound_release(sound_device);
  } else if (sound_suspended != 0) {
    rebuild_after_activation();
  }
  activation_busy = 0;
}

// The first argument is ignored and sound_device is used. The format is PCM, one channel of 8
// bits, so one byte is one sample and the byte rate equals the sample rate: 22,050 bytes at rate
// 22,050 last one second.
u32 sound_create_buffer(u32, u32 out, u32 bytes, u32 rate) {
  const u32 mark = hle_scratch_mark();
  const u32 format = hle_scratch(sizeof(WAVEFORMATEX));
  const u32 desc = hle_scratch(sizeof(DSBUFFERDESC));
  guest_write(format, WAVEFORMATEX{1, 1, rate, rate, 1, 8, 0});
  guest_write(desc, DSBUFFERDESC{sizeof(DSBUFFERDESC), kBufferFlags, bytes, 0, format});
  const u32 r = sound_com_call(sound_device, kCreateSoundBuffer, desc, out, 0);
  hle_scratch_release(mark);
  if (r != 0) {
    // Owners test their word for 0 to see whether a buffer exists, so a failed creation must not
    // leave anything in it.
    wr32(out, 0);
    return 0;
  }
  return 1;
}

sound_lock sound_lock_restoring(u32 buffer, u32 offset, u32 bytes) {
  sound_lock l = sound_lock_buffer(buffer, offset, bytes);
  if (l.result == kBufferLost) {
    // Restoring gives back the buffer's memory but not its samples, so callers have to write the
    // whole locked range again. Whether it worked shows in the second lock's result.
    sound_com_call(buffer, kRestore);
    l = sound_lock_buffer(buffer, offset, bytes);
  }
  return l;
}

u32 sound_buffer_write(u32 buffer, u32 offset, u32 source, u32 bytes) {
  const sound_lock l = sound_lock_restoring(buffer, offset, bytes);
  if (l.result != 0) return 0;
  // The parts never exceed what was asked for, so the source span covers both.
  if (!guest_span_ok(source, l.n1 + l.n2)) {
    std::fprintf(stderr, "[sound] sample at 0x%08X (%u bytes) lies outside guest memory\n", source,
                 l.n1 + l.n2);
    // The buffer must be unlocked even though nothing was copied; the zero counts say that no
    // bytes were written.
    sound_com_call(buffer, kUnlock, l.p1, 0, l.p2, 0);
    return 0;
  }
  std::memmove(guest_host(l.p1), guest_host(source), l.n1);
  // The second part goes on in the source where the first one stopped. It is empty unless the
  // range wrapped round the buffer's end.
  if (l.p2 != 0 && l.n2 != 0) std::memmove(guest_host(l.p2), guest_host(source + l.n1), l.n2);
  return sound_com_call(buffer, kUnlock, l.p1, l.n1, l.p2, l.n2) == 0 ? 1 : 0;
}

// Fills the buffer from its start with bytes from the file's current position. The file stays
// open; closing it is the caller's task.
u32 sound_buffer_read_file(u32 buffer, u32 file, u32 bytes) {
  const sound_lock l = sound_lock_restoring(buffer, 0, bytes);
  if (l.result != 0) return 0;
  const u32 mark = hle_scratch_mark();
  const u32 done = hle_scratch(4);
  u32 ok = win32_call<"ReadFile">(file, l.p1, l.n1, done, 0);
  if (ok != 0 && l.p2 != 0 && l.n2 != 0) ok = win32_call<"ReadFile">(file, l.p2, l.n2, done, 0);
  hle_scratch_release(mark);
  if (ok == 0) return 0;
  return sound_com_call(buffer, kUnlock, l.p1, l.n1, l.p2, l.n2) == 0 ? 1 : 0;
}

bool sound_buffer_playing(u32 buffer) {
  const u32 mark = hle_scratch_mark();
  const u32 status = hle_scratch(4);
  wr32(status, 0);
  // The stream thread uses this to notice that a clip has finished, and then releases the voice
  // buffer.
  const bool playing = sound_com_call(buffer, kGetStatus, status) == 0 && (rd32(status) & kPlayingBit) != 0;
  hle_scratch_release(mark);
  return playing;
}
