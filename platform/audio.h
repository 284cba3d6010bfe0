// The audio mixer: voices (each a host copy of its PCM backed by one native voice), the master
// gain and pause, and four stream slots (rings of 16,384 16-bit frames that host code fills
// progressively). A worker thread services the streams every 2 ms. Every call takes the audio
// lock, which comes after the machine lock and the DirectSound buffer lock.
#pragma once

#include "platform/audio_native.h"
#include "platform/types.h"

struct tov_audio_voice;

inline constexpr u32 kAudioStreamSlots = 4;
inline constexpr u32 kAudioStreamFrames = 16384;

int tov_audio_open();  // 1 when the device is open (already or now), 0 on failure
void tov_audio_close();
void tov_audio_pause(int paused);
void tov_audio_master(float gain);

// samples: null for silence; 8-bit unsigned or 16-bit signed, 1 or 2 channels.
tov_audio_voice* tov_audio_voice_create(const void* samples, u32 frames, u32 rate, u32 channels, u32 bits);
void tov_audio_voice_destroy(tov_audio_voice* voice);
void tov_audio_voice_update(tov_audio_voice* voice, u32 first, const void* samples, u32 frames);
void tov_audio_voice_play(tov_audio_voice* voice, int looping);
void tov_audio_voice_stop(tov_audio_voice* voice);
void tov_audio_voice_seek(tov_audio_voice* voice, u32 frame);
tov_voice_position tov_audio_voice_position(tov_audio_voice* voice);
void tov_audio_voice_gain(tov_audio_voice* voice, float left, float right);
void tov_audio_voice_rate(tov_audio_voice* voice, u32 hz);

// Slot 0..3, or -1 after a message.
int tov_audio_stream_open(u32 rate, u32 channels);
// Frames accepted (fewer than asked when the ring is full: retry later).
int tov_audio_stream_write(int slot, const i16* samples, int frames);
u32 tov_audio_stream_queued(int slot);
void tov_audio_stream_gain(int slot, float gain);
void tov_audio_stream_pause(int slot, int paused);
void tov_audio_stream_close(int slot);
