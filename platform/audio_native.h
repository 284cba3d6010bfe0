// Native voices: the host's own sound buffers, mixed by the mix core into the output device.
// Each keeps its samples converted to signed 16 bits; every call here takes the native lock,
// which the device thread also takes for each block it mixes (and nothing else).
#pragma once

#include "platform/audio_mix.h"
#include "platform/types.h"

// The output device: open(rate in/out, pull) -> 1 when open; pull(out, frames) mixes.
struct tov_audio_backend {
  const char* name;
  int (*open)(u32* rate, void (*pull)(i16* out, u32 frames));
  void (*close)();
};

// SDL2's audio callback on the default device (any SDL driver: real, "dummy" or "disk").
extern const tov_audio_backend tov_audio_sdl_backend;
// No device: the caller consumes frames itself with tov_audio_manual_pull.
extern const tov_audio_backend tov_audio_manual_backend;

// The backend the next open uses (the SDL one unless a test chose another).
void tov_audio_set_backend(const tov_audio_backend* backend);
// With the manual backend open: mixes `frames` frames into out (null: discarded). The
// output rate of the manual backend is 44,100 Hz.
void tov_audio_manual_pull(i16* out, u32 frames);

struct tov_native_voice;

struct tov_voice_position {
  u32 cursor;  // play cursor frame
  u64 total;   // frames played since the voice was made or last seeked
  u32 playing;
};

int tov_native_audio_open();  // 1 when open
void tov_native_audio_close();

// source: frames x bytes per frame of 8-bit unsigned or 16-bit signed PCM; the voice keeps
// the pointer and converts from it on create and on every update.
tov_native_voice* tov_native_voice_create(const u8* source, u32 frames, u32 rate, u32 channels, u32 bits);
void tov_native_voice_update(tov_native_voice* v, u32 first, u32 frames);
void tov_native_voice_play(tov_native_voice* v, int looping);
void tov_native_voice_stop(tov_native_voice* v);
void tov_native_voice_seek(tov_native_voice* v, u32 frame);
tov_voice_position tov_native_voice_position(tov_native_voice* v);
void tov_native_voice_gain(tov_native_voice* v, float left, float right);
void tov_native_voice_rate(tov_native_voice* v, u32 hz);
void tov_native_voice_destroy(tov_native_voice* v);

// Linear left and right gains as a volume and a pan in hundredths of a decibel (volume
// -10,000..0, pan -10,000 left only .. 10,000 right only), and back to the linear gains the
// mixer applies.
void tov_native_gain_db(float left, float right, int* volume, int* pan);
void tov_native_db_gain(int volume, int pan, float* left, float* right);
