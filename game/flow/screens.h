// The text screen between games (play sub-state 0) and the in-game pause screen.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Two-entry tables by text_screen_number: the page's lines and the level to continue with.
inline constexpr u32 text_screen_pages = 0x45A580;
inline constexpr u32 text_screen_levels = 0x45A578;
inline constexpr u32 kTextScreenPages = 2;
inline constexpr u32 kTextScreenBundle = 3;
extern u32 g_text_screen_choice;  // 0 continue, 1 leave the game

void text_screen_run();

// The pause screen's game data.
inline constexpr guest_word<i32> pause_trail_speed{0x4594AC};
inline constexpr guest_word<i32> pause_trail_scale{0x4594B4};
inline constexpr guest_word<i32> pause_trail_interval{0x4594B8};
inline constexpr u32 pause_trail_values = 0x4594C0;  // nine words, one per image
inline constexpr u32 pause_caption = 0x4594EC;
inline constexpr u32 kPauseTrailDelay = 5400;
inline constexpr u32 kPauseTrailImages = 9;
inline constexpr u32 kPauseButton = 10;  // its pressed byte

extern u32 g_pause_screen_idle;  // 1 while no pause screen runs
extern u32 g_pause_screen_leave;

void pause_screen_step(u32 player);
void pause_screen_restart_trail();
