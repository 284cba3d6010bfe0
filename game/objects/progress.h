// What level objects remember of the player's progress: per level the collectible kinds present
// and gathered, the restart point reached, and the collectibles taken during this visit that
// are not yet made permanent.
#pragma once

#include "game/flow/flow.h"       // current_level (the restart id)
#include "graphics/game_words.h"  // level_id (the level being played)
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kLevelIds = 144;
inline constexpr u32 kPendingSlots = 6;

// The level being played, and its copy taken at level initialisation (indexes restart_points).
inline constexpr const guest_word<u32>& level_current_id = level_id;
inline constexpr const guest_word<u32>& level_restart_id = current_level;

// Per level: low nibble the collectible kinds present, high nibble those gathered.
inline constexpr guest_array<u8, kLevelIds> level_collectible_bits{0x4A2420};
// Per level: the restart point reached, 0 none.
inline constexpr guest_array<u8, kLevelIds> restart_points{0x4A24B0};
// Per level: the progress flag bytes (bit 0 done, bit 1 everything gathered) and value bytes.
inline constexpr guest_array<u8, kLevelIds> level_progress{0x4A2540};
inline constexpr guest_array<u8, kLevelIds> level_progress_values{0x4A25D0};
// Taken this visit: kind (bits 0-7), target level id (8-23), an extra byte (24-31).
inline constexpr guest_array<u32, kPendingSlots> pending_collectibles{0x4A2660};

inline constexpr u32 kPendingCarried = 3;  // the one carried item of a visit
inline constexpr u32 kPendingFree = 4;
inline constexpr u8 kProgressDone = 1;
inline constexpr u8 kProgressGathered = 2;

// Game data: per collectible kind its present bit.
inline constexpr guest_array<u8, 3> collectible_present_masks{0x459080};

constexpr u32 pending_kind(u32 word) { return word & 0xFF; }
constexpr u32 pending_level(u32 word) { return (word >> 8) & 0xFFFF; }
constexpr u32 pending_word(u32 kind, u32 level, u32 extra) {
  return (kind & 0xFF) | (level & 0xFFFF) << 8 | extra << 24;
}

// 1 recorded, 2 taken this visit, else 0 (also for an id that is no level).
u32 collectible_status(u32 level);
void restart_point_clear();
void restart_point_clear_all();
void pending_collectible_add(u32 word);
void pending_collectible_clear();
// The word it freed, or 4 when nothing was taken.
u32 pending_collectible_drop();
