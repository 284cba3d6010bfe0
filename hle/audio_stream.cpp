/*
 * Passes audio stream calls and the master gain straight to the platform audio layer, with slot
 * numbers unchanged. Write returns the platform's count to the caller, while push accepts nothing
 * short of a complete write.
 */
#include "hle/audio_stream.h"

#include "platform/audio.h"
#include "runtime/hle.h"

int hle_audio_stream_open(u32 rate, u32 channels) { return tov_audio_stream_open(rate, channels); }
int hle_audio_stream_write(int slot, const i16* samples, int frames) {
  return tov_audio_stream_write(slot, samples, frames);
}
void hle_audio_stream_push(int slot, const i16* samples, int frames) {
  // A short count or an error code both differ from frames, so either one is fatal.
  if (tov_audio_stream_write(slot, samples, frames) != frames)
    hle_fatal("audio stream %d overflow: use hle_audio_stream_write for backpressure", slot);
}
u32 hle_audio_stream_queued(int slot) { return tov_audio_stream_queued(slot); }
void hle_audio_stream_gain(int slot, float gain) { tov_audio_stream_gain(slot, gain); }
void hle_audio_stream_pause(int slot, int paused) { tov_audio_stream_pause(slot, paused); }
void hle_audio_stream_close(int slot) { tov_audio_stream_close(slot); }
void hle_dsound_set_master(float gain) { tov_audio_master(gain); }
