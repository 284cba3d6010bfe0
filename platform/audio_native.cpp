/*
 * Turns caller-owned PCM into voices that the output device pulls through the mix core. Creating a
 * voice converts its samples and adds it to a shared list; the device callback renders that list
 * block by block and moves the playing voices along. Control calls edit the same mix fields, so
 * one native lock guards both. The device is opened before voices are made, because their step is
 * derived from the output rate.
 */
#include "platform/audio_native.h"

#include <SDL.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/runtime.h"

// Allocated zeroed, so a new voice is stopped at position 0. It owns converted; source stays the
// caller's and must remain valid while updates are made.
struct tov_native_voice {
  tov_mix_voice mix;
  i16* converted;
  const u8* source;
  u32 bits;
};

namespace {

tov_mutex_cell g_native_lock = nullptr;
std::vector<tov_mix_voice*> g_native;  // guarded by g_native_lock
const tov_audio_backend* g_backend = &tov_audio_sdl_backend;
// The backend actually opened, kept apart from g_backend so that close reaches the right device
// even if another was chosen meanwhile.
const tov_audio_backend* g_open_backend = nullptr;
u32 g_out_rate = 0;

void pull(i16* out, u32 frames) {
  tov_mutex_guard guard(&g_native_lock);
  tov_mix_render(g_native.data(), static_cast<u32>(g_native.size()), out, frames);
}

void convert(tov_native_voice* v, u32 first, u32 frames) {
  const u32 ch = v->mix.channels;
  const u64 count = static_cast<u64>(frames) * ch;
  i16* dst = v->converted + static_cast<u64>(first) * ch;
  if (v->bits == 8) {
    const u8* src = v->source + static_cast<u64>(first) * ch;
    // Recentres unsigned samples and widens them: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (u64 i = 0; i < count; ++i) dst[i] = static_cast<i16>((src[i] - 128) * 256);
  } else {
    std::memcpy(dst, v->source + static_cast<u64>(first) * ch * 2, count * 2);
  }
}

// --- SDL device ---------------------------------------------------------------------------
SDL_AudioDeviceID g_sdl_device = 0;
void (*g_sdl_pull)(i16*, u32) = nullptr;

void sdl_callback(void*, Uint8* stream, int len) {
  // A stereo 16-bit frame takes 4 bytes, so a 4096-byte request is 1024 frames.
  g_sdl_pull(reinterpret_cast<i16*>(stream), static_cast<u32>(len) / 4);
}

int sdl_open(u32* rate, void (*pull_fn)(i16*, u32)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    std::fprintf(stderr, "[audio] cannot start SDL audio: %s\n", SDL_GetError());
    return 0;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = static_cast<int>(*rate);
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = sdl_callback;
  g_sdl_pull = pull_fn;
  // With no changes allowed, SDL converts for the hardware itself, so the callback keeps the
  // requested format and *rate stays as it came.
  g_sdl_device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (g_sdl_device == 0) {
    std::fprintf(stderr, "[audio] cannot open the audio device: %s\n", SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return 0;
  }
  std::fprintf(stderr, "[audio] SDL audio output (%s) at %d Hz\n", SDL_GetCurrentAudioDriver(), have.freq);
  SDL_PauseAudioDevice(g_sdl_device, 0);
  return 1;
}

void sdl_close() {
  if (g_sdl_device == 0) return;
  SDL_CloseAudioDevice(g_sdl_device);
  g_sdl_device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// --- manual device --------------------------------------------------------------------------
void (*g_manual_pull)(i16*, u32) = nullptr;

int manual_open(u32* /*rate*/, void (*pull_fn)(i16*, u32)) {
  g_manual_pull = pull_fn;
  return 1;
}
void manual_close() { g_manual_pull = nullptr; }

}  // namespace

const tov_audio_backend tov_audio_sdl_backend = {"sdl", sdl_open, sdl_close};
const tov_audio_backend tov_audio_manual_backend = {"manual", manual_open, manual_close};

void tov_audio_set_backend(const tov_audio_backend* backend) { g_backend = backend; }

void tov_audio_manual_pull(i16* out, u32 frames) {
  if (g_manual_pull == nullptr) return;
  i16 sink[2 * 256];
  if (out) {
    g_manual_pull(out, frames);
    return;
  }
  // Without an output buffer the voices must still advance, so blocks are mixed into the sink and
  // dropped.
  while (frames > 0) {
    const u32 n = frames < 256 ? frames : 256;
    g_manual_pull(sink, n);
    frames -= n;
  }
}

int tov_native_audio_open() {
  if (g_open_backend) return 1;
  u32 rate = 44100;
  if (!g_backend->open(&rate, pull)) return 0;
  g_open_backend = g_backend;
  g_out_rate = rate;
  return 1;
}

// Must not hold the native lock: closing waits for a running callback, which may itself be waiting
// for that lock in pull.
void tov_native_audio_close() {
  if (!g_open_backend) return;
  g_open_backend->close();  // the device thread has stopped when this returns
  g_open_backend = nullptr;
}

tov_native_voice* tov_native_voice_create(const u8* source, u32 frames, u32 rate, u32 channels, u32 bits) {
  auto* v = static_cast<tov_native_voice*>(std::calloc(1, sizeof(tov_native_voice)));
  // The extra sample keeps the size nonzero for an empty voice; calloc may return null for zero,
  // which would read as failure.
  i16* converted = static_cast<i16*>(std::calloc(static_cast<u64>(frames) * channels + 1, sizeof(i16)));
  if (v == nullptr || converted == nullptr) {
    std::fprintf(stderr, "[audio] cannot allocate native voice\n");
    std::free(v);
    std::free(converted);
    return nullptr;
  }
  v->converted = converted;
  v->source = source;
  v->bits = bits;
  v->mix.pcm = converted;
  v->mix.frames = frames;
  v->mix.channels = channels;
  v->mix.step = tov_mix_step(rate, g_out_rate);
  v->mix.gain_l = v->mix.gain_r = 1.0f;
  convert(v, 0, frames);
  tov_mutex_guard guard(&g_native_lock);
  g_native.push_back(&v->mix);
  return v;
}

void tov_native_voice_update(tov_native_voice* v, u32 first, u32 frames) {
  if (frames == 0) return;
  tov_mutex_guard guard(&g_native_lock);
  convert(v, first, frames);
}

// Leaves the position alone, so a stopped voice resumes where it stood, while a finished one-shot
// restarts from 0, where the mixer put it.
void tov_native_voice_play(tov_native_voice* v, int looping) {
  tov_mutex_guard guard(&g_native_lock);
  v->mix.playing = 1;
  v->mix.looping = looping ? 1 : 0;
}

void tov_native_voice_stop(tov_native_voice* v) {
  tov_mutex_guard guard(&g_native_lock);
  v->mix.playing = 0;
}

void tov_native_voice_seek(tov_native_voice* v, u32 frame) {
  tov_mutex_guard guard(&g_native_lock);
  // Wraps past the end: in a 1000-frame voice, frame 1250 lands on 250. An empty voice skips the
  // modulo, which would divide by zero.
  v->mix.pos = v->mix.frames ? static_cast<u64>(frame % v->mix.frames) << 32 : 0;
  v->mix.played = 0;
}

tov_voice_position tov_native_voice_position(tov_native_voice* v) {
  tov_mutex_guard guard(&g_native_lock);
  return tov_voice_position{static_cast<u32>(v->mix.pos >> 32), v->mix.played >> 32, v->mix.playing};
}

// The louder side sets the volume and the quieter side's ratio to it sets the pan. Left 1.0 and
// right 0.5 give volume 0 and pan -602, which tov_native_db_gain turns back into 1.0 and about
// 0.5. Gains above 1 are capped at volume 0.
void tov_native_gain_db(float l, float r, int* volume, int* pan) {
  float ratio;
  if (l > r) {
    ratio = l == 0 ? r : r / l;
    *pan = ratio <= 0.00001f ? -10000 : ratio >= 1 ? 0 : static_cast<int>(2000 * std::log10(ratio));
  } else {
    ratio = r == 0 ? l : l / r;
    *pan = ratio <= 0.00001f ? 10000 : ratio >= 1 ? 0 : -static_cast<int>(2000 * std::log10(ratio));
  }
  const float m = l > r ? l : r;
  *volume = m <= 0.00001f ? -10000 : m >= 1 ? 0 : static_cast<int>(2000 * std::log10(m));
}

void tov_native_db_gain(int volume, int pan, float* left, float* right) {
  const float base = volume <= -10000 ? 0.0f : std::pow(10.0f, volume / 2000.0f);
  *left = *right = base;
  if (pan < 0) *right = pan <= -10000 ? 0.0f : base * std::pow(10.0f, pan / 2000.0f);
  if (pan > 0) *left = pan >= 10000 ? 0.0f : base * std::pow(10.0f, -pan / 2000.0f);
}

void tov_native_voice_gain(tov_native_voice* v, float left, float right) {
  int volume, pan;
  tov_native_gain_db(left, right, &volume, &pan);
  float l, r;
  tov_native_db_gain(volume, pan, &l, &r);
  tov_mutex_guard guard(&g_native_lock);
  v->mix.gain_l = l;
  v->mix.gain_r = r;
}

void tov_native_voice_rate(tov_native_voice* v, u32 hz) {
  tov_mutex_guard guard(&g_native_lock);
  v->mix.step = tov_mix_step(hz, g_out_rate);
}

void tov_native_voice_destroy(tov_native_voice* v) {
  if (v == nullptr) return;
  {
    tov_mutex_guard guard(&g_native_lock);
    for (size_t i = 0; i < g_native.size(); ++i)
      if (g_native[i] == &v->mix) {
        // Order in the list carries no meaning, so the last entry fills the gap. The voice must
        // leave the list before its memory is freed.
        g_native[i] = g_native.back();
        g_native.pop_back();
        break;
      }
  }
  std::free(v->converted);
  std::free(v);
}
