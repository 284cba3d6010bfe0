// The level start sequencer: a level's bundle members loaded one after another and handed to
// their consumers, then its music, the demo file or its voice group, the player's sprite set
// and its idle animation set started and awaited; at most one state per call.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kLevelCount = 144;
inline constexpr u32 kLevelAttrBytes = 8;
// 8-byte records by level id, game data (the sequencer clears one bit of level 68's).
inline constexpr u32 level_attr = 0x4577B0;
enum : u32 {
  kAttrFlags = 0,   // 0x10 the player's sprite set; low 4 bits: the variant index
  kAttrFlags2 = 1,  // level 68, bit 1: the random variant
  kAttrBundle = 2,
  kAttrSecondBundle = 3,
  kAttrMusic = 4,
  kAttrMusicExtra = 5,
  kAttrVoices = 6,
  kAttrIdleSet = 7,
};
inline constexpr u32 kAttrPlayerSet = 0x10;
inline constexpr u32 kAttrRandomVariant = 0x02;

inline constexpr u32 kLevelTitle = 63, kLevelVariantMusic = 66, kLevelDemo = 68;
inline constexpr u32 kVariants = 10;
inline constexpr u32 kRandomVariants = 3;

// The level whose music, voices and idle set levels 66 and 68 take.
inline constexpr guest_word<u32> level_substitute{0x4A2A74};
// Variant tables by the substitute level's index, and by the random pick.
inline constexpr u32 variant_music_66 = 0x459670;
inline constexpr u32 variant_music_68 = 0x459648;
inline constexpr u32 variant_voices_68 = 0x4596B8;
inline constexpr u32 variant_idle_68 = 0x4596F0;
inline constexpr u32 random_voices_68 = 0x4596A8;
inline constexpr u32 random_idle_68 = 0x4596E0;
// The demo file: member numbers by demo index, the buffer and the chunk-read record.
inline constexpr u32 demo_members = 0x459698;
inline constexpr u32 kDemoFiles = 3;
inline constexpr guest_word<u32> demo_index{0x455C34};
inline constexpr guest_word<u32> demo_buffer{0x4A2968};
inline constexpr guest_word<u32> demo_chunk_record{0x459640};
inline constexpr u32 kDemoBufferBytes = 0x3800;

// Words of the level cycle that the sequencer reads (host words: nothing outside the game
// flow reads them by address).
extern u32 g_intro_loading;   // the level being queued is the intro
extern u32 g_music_hold;      // the level start leaves the music alone
extern u32 g_demo_requested;  // the next start reads the demo file
extern u32 g_demo_reading;
extern u32 g_idle_override;  // non-zero: the idle set to use
extern u32 g_music_extra;    // stored with the music request

// The `level_attr` record of a level id; a level outside the table ends the game.
u32 level_attr_record(u32 id);

// Starts the sequence for a level record (from level_queue_chunks): state 0, or for the intro
// state 4 with its member queued into the record's map words at once.
void level_start_begin(u32 record, u32 member);
// One step: 1 when the sequence has finished.
u32 level_start_step(u32 record);
u32 level_start_state();
// Puts back the effects, voice and music switches that the title level's start saved before
// it forced them on.
void level_start_restore_run_flags();
