// The game's sound: its one DirectSound device and the three volumes, the effect bank with its
// round robin of effect buffers, the sound-stream thread with its music and voice channels,
// the music requests of the game thread and the voice-clip scheduler.
#pragma once

#include <initializer_list>

#include "runtime/guest_mem.h"
#include "runtime/recomp.h"
#include "runtime/types.h"

// --- device and volumes
inline constexpr guest_word<u32> sound_device{0x49A070};         // IDirectSound, 0 = none
inline constexpr guest_word<i32> effects_attenuation{0x49FB20};  // hundredths of a decibel
inline constexpr guest_word<i32> voice_attenuation{0x49FB50};
inline constexpr guest_word<i32> music_attenuation{0x48A030};  // the thread applies it
inline constexpr guest_word<u32> sound_suspended{0x49FB1C};    // a deactivation released the device
inline constexpr guest_word<u32> music_suspended{0x49FB24};    // ... and a live music buffer
inline constexpr guest_word<u32> music_saved_cursor{0x49FB14};
inline constexpr u32 music_restore_image = 0x49A080;  // 22,050 bytes
inline constexpr guest_word<u32> activation_busy{0x4514B4};
inline constexpr u32 sound_init_failed_text = 0x451504;
inline constexpr u32 sound_retry_text = 0x487630;  // a UI string buffer

// --- effects
inline constexpr guest_word<u32> effect_bank_memory{0x49FB54};
inline constexpr u32 kEffectCount = 281;
inline constexpr u32 kEffectIdBase = 64;
inline constexpr guest_array<u32, kEffectCount> effect_sample_table{0x49F6B0};
inline constexpr guest_array<u32, kEffectCount> effect_size_table{0x451048};  // game data
inline constexpr u32 kEffectSlots = 8;
inline constexpr guest_array<u32, kEffectSlots> effect_buffers{0x49FB30};
inline constexpr guest_word<u32> effect_slot{0x49FB18};
inline constexpr guest_word<u32> test_buffer{0x49FB28};
inline constexpr guest_word<u32> test_effect_index{0x49A06C};
inline constexpr guest_word<u32> effect_231_count{0x4514AC};
inline constexpr guest_word<u32> effect_122_count{0x4514B0};
inline constexpr u32 effect_bank_name = 0x4514F8;
inline constexpr u32 effect_debug_format = 0x4514C8;

// --- the sound-stream thread and its channels
inline constexpr guest_word<i32> stream_request{0x48A034};       // track, -1 stop, 0 none
inline constexpr guest_word<i32> music_loop_position{0x49A050};  // -1 plays once
inline constexpr guest_word<u32> music_buffer{0x48A040};
inline constexpr guest_word<u32> music_file{0x48A04C};
inline constexpr u32 music_ring = 0x48A050;
inline constexpr u32 kMusicRingBytes = 0x10000;
inline constexpr guest_word<u32> music_ring_write{0x49A058};
inline constexpr guest_word<u32> music_ring_count{0x49A05C};
inline constexpr guest_word<u32> music_ring_read{0x49A060};
inline constexpr guest_word<u32> music_next_half{0x48A038};
inline constexpr guest_word<i32> music_applied_attenuation{0x48A044};
inline constexpr guest_word<u32> voice_clip_request{0x49A054};
inline constexpr guest_array<u32, 2> voice_channel_clips{0x49A078};
inline constexpr guest_word<u32> voice_buffer{0x49A068};
inline constexpr guest_word<u32> stream_pause_request{0x48A03C};
inline constexpr guest_word<u32> stream_quit{0x48A048};  // the sound-stream thread ends when 1
inline constexpr guest_word<u32> stream_active{0x49A064};
inline constexpr u32 music_name_format = 0x451700;
inline constexpr u32 voice_name_format = 0x4514B8;
inline constexpr u32 kMusicBufferBytes = 22050;
inline constexpr u32 kMusicHalf = 11025;
inline constexpr u32 kStreamRate = 22050;
inline constexpr u32 kEffectRate = 11025;

// --- music requests
inline constexpr u32 music_track_table = 0x451530;  // {track, loop position} records, track 0 ends
inline constexpr guest_word<i32> music_requested_track{0x4626A0};
inline constexpr u32 music_unknown_track_text = 0x451710;

// Sound system (game thread unless said otherwise).
void sound_init();
void sound_shutdown();
void sound_set_effects_volume(u32 level, u32 test);
void sound_set_voice_volume(u32 level, u32 test);
void sound_set_music_volume(u32 level, u32 test);
// Their entries, called by the host's Options menu.
inline constexpr u32 sound_set_effects_volume_address = 0x401E20;
inline constexpr u32 sound_set_voice_volume_address = 0x401E70;
inline constexpr u32 sound_set_music_volume_address = 0x401ED0;
// The three volumes as the settings give them (silent where switched off), without a test sound.
void sound_apply_settings();
void sound_set_app_active(u32 active);  // UI thread
u32 sound_create_buffer(u32 device, u32 out, u32 bytes, u32 rate);
u32 sound_buffer_write(u32 buffer, u32 offset, u32 source, u32 bytes);
u32 sound_buffer_read_file(u32 buffer, u32 file, u32 bytes);
// True while the buffer plays (false when its status cannot be had).
bool sound_buffer_playing(u32 buffer);

// Effects.
void sound_load_bank();
void sound_free_bank();
void sound_play_effect(u32 id, i32 pan, u32, i32 volume, u32, u32);
void sound_play_test_effect(u32 id, i32 attenuation);
void sound_unload_stub(u32);
void sound_release_loaded_item(u32 item);

// The sound-stream thread and the channels' game side.
u32 stream_thread(u32 param);
void stream_pause();
void stream_resume();
u32 stream_voice_load(u32 bundle, u32 clip, u32 channel);
u32 stream_voice_ready(u32 channel);
u32 stream_voice_start(u32 channel);
u32 stream_voice_idle();
void stream_music_open();
u32 stream_music_create_buffer();
void stream_music_fill_silence(u32 offset, u32 count);
void stream_music_service();
void stream_music_refill_half(u32 half);
void stream_music_read_ahead();
void stream_voice_play_clip();

// Music requests (game thread).
u32 music_request(i32 track);
void music_play_looped();
void music_play_once();
void music_stop();
void music_start_requested(u32 looping);
u32 music_is_idle();
u32 music_is_ready();
void music_reset_stub();

// IDirectSound and IDirectSoundBuffer methods through the object's method table, as the
// game's compiled calls make them.
namespace dsound_method {
enum : u32 { kRelease = 2, kCreateSoundBuffer = 3, kSetCooperativeLevel = 6 };
enum : u32 {
  kGetCurrentPosition = 4,
  kGetStatus = 9,
  kLock = 11,
  kPlay = 12,
  kSetCurrentPosition = 13,
  kSetVolume = 15,
  kSetPan = 16,
  kStop = 18,
  kUnlock = 19,
  kRestore = 20,
};
}  // namespace dsound_method
template <class... A>
inline u32 sound_com_call(u32 object, u32 slot, A... args) {
  return recomp_icall(rd32(rd32(object) + 4 * slot), {object, static_cast<u32>(args)...});
}
// IDirectSoundBuffer::Lock with flags 0 and its two parts.
struct sound_lock {
  u32 result, p1, n1, p2, n2;
};
sound_lock sound_lock_buffer(u32 buffer, u32 offset, u32 bytes);
// The same, restoring a lost buffer once.
sound_lock sound_lock_restoring(u32 buffer, u32 offset, u32 bytes);
// Releases the object in the word, if any, and clears the word.
void sound_release(guest_word<u32> word);
