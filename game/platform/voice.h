// The voice-clip scheduler: a ring of the 32 most recently queued clips, two preload channels
// filled with clips drawn at random from it, a pause between loads and a current group that
// holds the scheduler to one group. Game thread only.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kVoiceGroups = 118;
inline constexpr u32 kVoiceRingSlots = 32;
inline constexpr u32 kVoiceClipFirst = 48, kVoiceClipLast = 515;
inline constexpr guest_array<u32, kVoiceGroups + 1> voice_group_table{0x459F30};  // game data
inline constexpr guest_array<u32, kVoiceRingSlots> voice_ring_clips{0x4638D8};
inline constexpr guest_array<u32, kVoiceRingSlots> voice_ring_groups{0x463958};
inline constexpr guest_word<u32> voice_ring_head{0x4638D0};
inline constexpr guest_word<u32> voice_ring_count{0x4638B4};
inline constexpr guest_word<u32> voice_last_group{0x4638B0};
inline constexpr guest_word<u32> voice_load_channel{0x4638B8};
inline constexpr guest_word<i32> voice_load_delay{0x4638BC};
inline constexpr guest_word<u32> voice_loading{0x4638C0};
inline constexpr guest_word<u32> voice_group_lock{0x4638C4};
inline constexpr guest_array<u32, 2> voice_loaded_clip{0x4638C8};
inline constexpr guest_array<u32, 2> voice_loaded_group{0x4A02D0};
inline constexpr guest_word<u32> voice_playing{0x4639D8};
inline constexpr guest_word<u32> voice_current_group{0x4639DC};
inline constexpr guest_word<u32> voice_forced_group{0x4A2AD8};
inline constexpr guest_word<i32> voice_load_gap{0x4598B0};  // game data
inline constexpr u32 voice_bad_group_format = 0x45A10C;
inline constexpr u32 voice_bad_clip_format = 0x45A130;
inline constexpr u32 voice_no_clip_text = 0x45A158;

void voice_reset();
void voice_ring_push(u32 clip, u32 group);
void voice_queue_group(u32 group);
void voice_pick();
u32 voice_poll_load();
u32 voice_poll_playing();
u32 voice_play(u32 group);
void voice_service();
void voice_set_group(u32 group);
u32 voice_group_loaded();
void voice_clear_group();
void voice_trigger_handler(u32 actor);
void voice_unused_stub();
