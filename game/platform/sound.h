// The sound side of the platform layer as far as the entry and the pause handshake meet it.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> stream_pause_request{0x48A03C};
inline constexpr guest_word<u32> stream_quit{0x48A048};  // the sound-stream thread ends when 1

// Not built yet (named stand-ins).
void sound_load_bank();
u32 stream_thread(u32 param);
void stream_pause();
void sound_free_bank();
void sound_set_app_active(u32 active);
// The volume routines: (level 0-100, play the category's test effect when non-zero).
void sound_set_effects_volume(u32 level, u32 play_test);
void sound_set_voice_volume(u32 level, u32 play_test);
void sound_set_music_volume(u32 level, u32 play_test);
