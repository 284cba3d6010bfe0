// The host audio stream slots for the emulation layer (the one-shot sound of sndPlaySoundA,
// movie sound): four rings of 16-bit frames that host code fills progressively.
#pragma once

#include "runtime/types.h"

// Slot 0..3, or -1 (invalid format, no device, all slots in use).
int hle_audio_stream_open(u32 rate, u32 channels);
// Frames accepted; fewer than asked when the ring is full (write the rest later).
int hle_audio_stream_write(int slot, const i16* samples, int frames);
// Frames written and not played yet.
u32 hle_audio_stream_queued(int slot);
void hle_audio_stream_pause(int slot, int paused);
void hle_audio_stream_close(int slot);
