// Level objects that feed the progress records: the restart marker with its white flash, the
// collectible (one kind ends the level), the carried item and two small prop routines.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Game data.
inline constexpr u32 restart_flash_script = 0x459060;  // one word per step
inline constexpr u32 kFlashScriptWords = 7;
inline constexpr guest_word<i32> restart_marker_period{0x45907C};
inline constexpr guest_word<i32> collectible_frame_period{0x459048};
inline constexpr guest_word<i32> prop_frame_period{0x45904C};
inline constexpr guest_word<i32> sparkle_frames_per_step{0x459050};
inline constexpr guest_word<i32> sparkle_spread{0x459054};
inline constexpr guest_word<i32> sparkle_speed_x{0x459058};
inline constexpr guest_word<i32> sparkle_speed_y{0x45905C};
// The marker's state switch in the game's code image: a byte per state 0-9 choosing a label.
inline constexpr u32 restart_marker_state_bytes = 0x41AAEF;
inline constexpr u32 restart_marker_state_labels = 0x41AADC;
inline constexpr u32 kMarkerStates = 10;
inline constexpr u32 kMarkerLabelAnimateIn = 0x41AA55;
inline constexpr u32 kMarkerLabelActivate = 0x41AAA2;
inline constexpr u32 kMarkerLabelActive = 0x41AB1B;
inline constexpr u32 kMarkerLabelFlash = 0x41AB50;
inline constexpr u32 kMarkerLabelIdle = 0x41ABDA;

inline constexpr u32 kRestartFlashDrawEntry = 0x41A810;
inline constexpr i32 kExitCountdown = 40;
inline constexpr u32 kSparkles = 20;

// Not placed in the game's data by anything we know of: kept here, reset with the module.
// 1 while a restart flash plays.
u32 restart_flash_active();
// The value the last exit item handed to the level end.
i32 level_end_value();

void restart_marker_init(u32 actor);
void restart_marker_update(u32 actor);
void restart_marker_contact(u32 actor, u32 contact);
void restart_flash_draw(u32 actor);
void prop_draw_simple(u32 actor);
void collectible_init(u32 actor);
void collectible_update(u32 actor);
void collectible_contact(u32 actor);
void collectible_draw(u32 actor);
void carried_item_init(u32 actor);
void carried_item_contact(u32 actor, u32 contact);
void prop_frame_step(u32 actor);
