/*
 * Forwards each stream call unchanged to the platform audio layer, so callers need not include its
 * header; slot numbers and results pass straight through.
 */
#include "hle/winmm/audio_stream.h"

#include "platform/audio.h"

int hle_audio_stream_open(u32 rate, u32 channels) { return tov_audio_stream_open(rate, channels); }
int hle_audio_stream_write(int slot, const i16* samples, int frames) {
  return tov_audio_stream_write(slot, samples, frames);
}
u32 hle_audio_stream_queued(int slot) { return tov_audio_stream_queued(slot); }
void hle_audio_stream_pause(int slot, int paused) { tov_audio_stream_pause(slot, paused); }
void hle_audio_stream_close(int slot) { tov_audio_stream_close(slot); }
