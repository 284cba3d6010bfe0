/*
 * Mixes nothing itself: it keeps voices, each a PCM buffer paired with a native voice, and builds
 * streams on top of them. A stream is a looping voice used as a ring, which tov_audio_stream_write
 * fills and stream_poll clears again behind the playing position. A worker thread polls the
 * streams every 2 ms, so a stream that runs dry falls silent without help from the caller. One
 * lock guards the voice list, the stream slots and the pause and gain settings; functions ending
 * in _locked expect it to be held.
 */
#include "platform/audio.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/fatal.h"
#include "platform/runtime.h"

// Owned by the g_voices list. During a global pause, playing records whether the voice is to start
// again afterwards.
struct tov_audio_voice {
  tov_audio_voice* next;
  tov_native_voice* native;
  u8* pcm;
  u32 frames;
  u32 bytes_per_frame;
  u32 playing;
  u32 looping;
  float left;
  float right;
};

namespace {

struct tov_audio_stream {
  tov_audio_voice* voice;  // null: slot free
  // written and cleared only grow; their difference is the sound still queued, and each modulo
  // kAudioStreamFrames is a place in the ring.
  u64 written;
  u64 cleared;     // frames played and zeroed again
  u64 last_total;  // native total at the last poll
  u32 channels;
  u32 paused;
};

tov_mutex_cell g_audio_lock = nullptr;
tov_audio_voice* g_voices = nullptr;
tov_audio_stream g_streams[kAudioStreamSlots];
float g_master = 1.0f;
u32 g_opened = 0, g_running = 0, g_paused = 0;
std::atomic<u32> g_worker_done{1};

void audio_worker(void*);

// Opens the device at the first need and returns 1 if it is open. g_running is set before the
// thread starts because the worker exits when it finds it 0.
int open_locked() {
  if (g_opened) return 1;
  if (!tov_native_audio_open()) return 0;
  g_opened = 1;
  g_running = 1;
  g_paused = 0;
  g_worker_done.store(0);
  if (tov_runtime_start_thread(audio_worker, nullptr) != 0) {
    tov_native_audio_close();
    g_opened = g_running = 0;
    g_worker_done.store(1);
    return 0;
  }
  return 1;
}

// The voice's own gains, applied under the master gain.
void voice_gain_locked(tov_audio_voice* v, float left, float right) {
  // The voice's gains are stored without the master gain, so it can be applied afresh: 0.5 under a
  // master of 0.5 plays at 0.25, and at 0.5 once the master is 1.0.
  v->left = left;
  v->right = right;
  tov_native_voice_gain(v->native, left * g_master, right * g_master);
}

tov_audio_voice* voice_create_locked(const void* samples, u32 frames, u32 rate, u32 channels, u32 bits) {
  if (frames < 1 || rate == 0 || (channels != 1 && channels != 2) || (bits != 8 && bits != 16)) {
    std::fprintf(stderr, "[audio] invalid PCM voice format\n");
    return nullptr;
  }
  if (!open_locked()) return nullptr;
  auto* v = static_cast<tov_audio_voice*>(std::calloc(1, sizeof(tov_audio_voice)));
  if (v == nullptr) {
    std::fprintf(stderr, "[audio] cannot allocate voice\n");
    return nullptr;
  }
  // Stereo at 16 bits gives 2 * 16 / 8 = 4 bytes per frame.
  v->bytes_per_frame = channels * bits / 8;
  const u64 bytes = static_cast<u64>(frames) * v->bytes_per_frame;
  v->pcm = static_cast<u8*>(std::malloc(bytes));
  if (v->pcm == nullptr) {
    std::fprintf(stderr, "[audio] cannot allocate PCM\n");
    std::free(v);
    return nullptr;
  }
  // Without samples the voice starts silent; 8-bit PCM is unsigned, so its silence is 0x80 and not
  // 0.
  if (samples)
    std::memcpy(v->pcm, samples, bytes);
  else
    std::memset(v->pcm, bits == 8 ? 0x80 : 0, bytes);
  v->frames = frames;
  v->native = tov_native_voice_create(v->pcm, frames, rate, channels, bits);
  if (v->native == nullptr) {
    std::free(v->pcm);
    std::free(v);
    return nullptr;
  }
  v->next = g_voices;
  g_voices = v;
  voice_gain_locked(v, 1.0f, 1.0f);
  return v;
}

void voice_destroy_locked(tov_audio_voice* v) {
  // Walks the links and not the voices, so the first entry is unlinked like any other.
  tov_audio_voice** at = &g_voices;
  while (*at && *at != v) at = &(*at)->next;
  if (*at == nullptr) tov_platform_fatal("destroying unknown audio voice");
  *at = v->next;
  // The native voice was created over pcm, so it goes before the buffer is freed.
  tov_native_voice_destroy(v->native);
  std::free(v->pcm);
  std::free(v);
}

// During a global pause the start is only recorded, and tov_audio_pause(0) carries it out.
void voice_start(tov_audio_voice* v, int looping) {
  v->playing = 1;
  v->looping = looping ? 1 : 0;
  if (!g_paused) tov_native_voice_play(v->native, v->looping);
}

// Clears the frames that have played since the last poll; stops and rewinds at an underrun.
void stream_poll(tov_audio_stream& s) {
  tov_audio_voice* v = s.voice;
  if (v == nullptr || !v->playing) return;
  const tov_voice_position p = tov_native_voice_position(v->native);
  const u64 pending = s.written - s.cleared;
  const u64 advanced = p.total - s.last_total;
  // The looping voice can run past the last written frame, so the count is capped. With written
  // 1000, cleared 400 and the total up from 400 to 1100, 700 frames have passed but only 600 were
  // queued.
  u64 n = pending < advanced ? pending : advanced;
  s.last_total = p.total;
  while (n > 0) {
    // Split where the ring ends: in a ring of 1000 with cleared at 900, clearing 250 frames takes
    // 100 at 900 and then 150 at 0. Without the zeroing, the loop would play old sound again.
    const u32 at = static_cast<u32>(s.cleared % kAudioStreamFrames);
    const u32 piece = static_cast<u32>(n < kAudioStreamFrames - at ? n : kAudioStreamFrames - at);
    std::memset(v->pcm + static_cast<u64>(at) * v->bytes_per_frame, 0,
                static_cast<u64>(piece) * v->bytes_per_frame);
    tov_native_voice_update(v->native, at, piece);
    s.cleared += piece;
    n -= piece;
  }
  // Everything written has been played. The voice is placed where the next write will land, and
  // the total is counted from 0 again.
  if (s.cleared == s.written) {
    tov_native_voice_stop(v->native);
    v->playing = 0;
    tov_native_voice_seek(v->native, static_cast<u32>(s.cleared % kAudioStreamFrames));
    s.last_total = 0;
  }
}

tov_audio_stream* open_stream(int slot) {
  if (slot < 0 || slot >= static_cast<int>(kAudioStreamSlots) || g_streams[slot].voice == nullptr)
    return nullptr;
  return &g_streams[slot];
}

void audio_worker(void*) {
  for (;;) {
    tov_mutex_lock(&g_audio_lock);
    // Leaves the loop with the lock still held; it is released after the loop.
    if (!g_running) break;
    if (!g_paused)
      for (tov_audio_stream& s : g_streams) stream_poll(s);
    tov_mutex_unlock(&g_audio_lock);
    tov_runtime_sleep_us(2000);
  }
  // Set before the unlock, so tov_audio_close, which takes the lock after seeing it, goes on only
  // when the worker has let go.
  g_worker_done.store(1);
  tov_mutex_unlock(&g_audio_lock);
}

}  // namespace

int tov_audio_open() {
  tov_mutex_guard guard(&g_audio_lock);
  return open_locked();
}

void tov_audio_close() {
  tov_mutex_lock(&g_audio_lock);
  if (!g_opened) {
    tov_mutex_unlock(&g_audio_lock);
    return;
  }
  g_running = 0;
  // The lock must be free during the wait, because the worker needs it to see that g_running is 0.
  tov_mutex_unlock(&g_audio_lock);
  while (!g_worker_done.load()) tov_runtime_sleep_us(1000);
  tov_mutex_guard guard(&g_audio_lock);
  while (g_voices) voice_destroy_locked(g_voices);
  for (tov_audio_stream& s : g_streams) s = tov_audio_stream{};
  tov_native_audio_close();
  g_paused = 0;
  g_opened = 0;
  g_master = 1.0f;
}

void tov_audio_pause(int flag) {
  tov_mutex_guard guard(&g_audio_lock);
  const u32 want = flag ? 1 : 0;
  if (want == g_paused) return;
  for (tov_audio_voice* v = g_voices; v; v = v->next) {
    if (want) {
      // Asks the native voice, since a voice that does not loop may have ended since the last
      // check and must not start again on resume.
      v->playing = tov_native_voice_position(v->native).playing;
      tov_native_voice_stop(v->native);
    } else if (v->playing) {
      tov_native_voice_play(v->native, v->looping);
    }
  }
  g_paused = want;
}

void tov_audio_master(float gain) {
  tov_mutex_guard guard(&g_audio_lock);
  g_master = gain;
  for (tov_audio_voice* v = g_voices; v; v = v->next) voice_gain_locked(v, v->left, v->right);
}

tov_audio_voice* tov_audio_voice_create(const void* samples, u32 frames, u32 rate, u32 channels, u32 bits) {
  tov_mutex_guard guard(&g_audio_lock);
  return voice_create_locked(samples, frames, rate, channels, bits);
}

void tov_audio_voice_destroy(tov_audio_voice* voice) {
  if (voice == nullptr) return;
  tov_mutex_guard guard(&g_audio_lock);
  voice_destroy_locked(voice);
}

void tov_audio_voice_update(tov_audio_voice* v, u32 first, const void* samples, u32 frames) {
  // Written as a subtraction because first + frames could wrap: 0xFFFFFFF0 + 0x20 would come out
  // as 0x10 and pass.
  if (first > v->frames || frames > v->frames - first || (samples == nullptr && frames > 0))
    tov_platform_fatal("invalid PCM update");
  if (frames == 0) return;
  tov_mutex_guard guard(&g_audio_lock);
  std::memcpy(v->pcm + static_cast<u64>(first) * v->bytes_per_frame, samples,
              static_cast<u64>(frames) * v->bytes_per_frame);
  tov_native_voice_update(v->native, first, frames);
}

void tov_audio_voice_play(tov_audio_voice* v, int looping) {
  tov_mutex_guard guard(&g_audio_lock);
  voice_start(v, looping);
}

void tov_audio_voice_stop(tov_audio_voice* v) {
  tov_mutex_guard guard(&g_audio_lock);
  tov_native_voice_stop(v->native);
  v->playing = 0;
}

void tov_audio_voice_seek(tov_audio_voice* v, u32 frame) {
  tov_mutex_guard guard(&g_audio_lock);
  // Positions past the end wrap: frame 1100 of a 1000-frame voice becomes 100.
  tov_native_voice_seek(v->native, frame % v->frames);
}

tov_voice_position tov_audio_voice_position(tov_audio_voice* v) {
  tov_mutex_guard guard(&g_audio_lock);
  const tov_voice_position p = tov_native_voice_position(v->native);
  // A global pause has stopped the native voice, so copying its state then would lose the note to
  // resume it.
  if (!g_paused) v->playing = p.playing;
  return p;
}

void tov_audio_voice_gain(tov_audio_voice* v, float left, float right) {
  tov_mutex_guard guard(&g_audio_lock);
  voice_gain_locked(v, left, right);
}

void tov_audio_voice_rate(tov_audio_voice* v, u32 hz) {
  tov_mutex_guard guard(&g_audio_lock);
  tov_native_voice_rate(v->native, hz);
}

int tov_audio_stream_open(u32 rate, u32 channels) {
  if (rate == 0 || (channels != 1 && channels != 2)) {
    std::fprintf(stderr, "[audio] invalid stream format\n");
    return -1;
  }
  tov_mutex_guard guard(&g_audio_lock);
  tov_audio_voice* v = voice_create_locked(nullptr, kAudioStreamFrames, rate, channels, 16);
  if (v == nullptr) return -1;
  for (u32 i = 0; i < kAudioStreamSlots; ++i) {
    if (g_streams[i].voice) continue;
    g_streams[i] = tov_audio_stream{v, 0, 0, 0, channels, 0};
    return static_cast<int>(i);
  }
  // The voice is created before a slot is looked for, so it has to be taken down again when none
  // is free.
  voice_destroy_locked(v);
  std::fprintf(stderr, "[audio] all stream slots are in use\n");
  return -1;
}

// Returns how many frames were taken, which may be fewer than offered or 0; the caller keeps the
// rest for later.
int tov_audio_stream_write(int slot, const i16* samples, int frames) {
  tov_mutex_guard guard(&g_audio_lock);
  tov_audio_stream* s = open_stream(slot);
  if (s == nullptr || frames < 0 || (samples == nullptr && frames > 0))
    tov_platform_fatal("invalid audio stream write");
  // Polled first so that frames played since the last worker pass already count as room.
  stream_poll(*s);
  tov_audio_voice* v = s->voice;
  // One frame stays free, so the ring is never filled completely: of 1000 frames with 700 queued,
  // 299 can be written.
  const u64 room = kAudioStreamFrames - (s->written - s->cleared) - 1;
  u64 left = static_cast<u64>(frames) < room ? static_cast<u64>(frames) : room;
  const int accepted = static_cast<int>(left);
  while (left > 0) {
    const u32 at = static_cast<u32>(s->written % kAudioStreamFrames);
    const u32 piece = static_cast<u32>(left < kAudioStreamFrames - at ? left : kAudioStreamFrames - at);
    std::memcpy(v->pcm + static_cast<u64>(at) * v->bytes_per_frame, samples,
                static_cast<u64>(piece) * v->bytes_per_frame);
    tov_native_voice_update(v->native, at, piece);
    s->written += piece;
    samples += static_cast<u64>(piece) * s->channels;
    left -= piece;
  }
  // Starts the first write and restarts after an underrun. A paused stream only collects sound
  // until it is resumed.
  if (accepted > 0 && !v->playing && !s->paused) voice_start(v, 1);
  return accepted;
}

u32 tov_audio_stream_queued(int slot) {
  tov_mutex_guard guard(&g_audio_lock);
  tov_audio_stream* s = open_stream(slot);
  if (s == nullptr) return 0;
  stream_poll(*s);
  return static_cast<u32>(s->written - s->cleared);
}

void tov_audio_stream_gain(int slot, float gain) {
  tov_mutex_guard guard(&g_audio_lock);
  tov_audio_stream* s = open_stream(slot);
  if (s) voice_gain_locked(s->voice, gain, gain);
}

void tov_audio_stream_pause(int slot, int flag) {
  tov_mutex_guard guard(&g_audio_lock);
  tov_audio_stream* s = open_stream(slot);
  if (s == nullptr) return;
  // Accounts for what has played so far, because a stopped voice is skipped by later polls.
  stream_poll(*s);
  s->paused = flag ? 1 : 0;
  tov_audio_voice* v = s->voice;
  if (s->paused) {
    tov_native_voice_stop(v->native);
    v->playing = 0;
  } else if (s->written != s->cleared) {
    voice_start(v, 1);
  }
}

void tov_audio_stream_close(int slot) {
  tov_mutex_guard guard(&g_audio_lock);
  tov_audio_stream* s = open_stream(slot);
  if (s == nullptr) return;
  // Sound still queued is dropped; a caller that wants to hear it waits for
  // tov_audio_stream_queued to reach 0.
  voice_destroy_locked(s->voice);
  *s = tov_audio_stream{};
}
