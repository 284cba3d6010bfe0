// The HUD and the score: one actor on the last list draws the score, the collectibles, the
// lives, the health pips and the item icons with its own sprite, applying the counters' caps;
// awards add to the score or the lives and send up a rising number.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> hud_actor{0x4593B8};
// Per step of a rising number its font record, 0 ending the number.
inline constexpr u32 hud_font_table = 0x459418;
inline constexpr i32 kFloatingNumberType = 215;
inline constexpr i32 kScoreCap = 9999999, kLivesCap = 99, kHealthCap = 8, kCollectiblesPerLife = 100;
inline constexpr u32 kExtraLifeSound = 123;

// Moves the actor to the last list and makes it the HUD actor.
void hud_init(u32 actor);
// The HUD actor's draw handler; nothing while debug_level is non-zero.
void hud_draw(u32 actor);
// Adds value to the score (value >= 0) or -value to the lives (below 99 only), with a number
// rising from the actor's position plus (dx, dy), 16.16, when an actor record is free.
void score_award_points(u32 actor, i32 value, u32 dx, u32 dy);
// score_award_points with the points value of the actor's type, dx to the side (every caller
// passes 0 for both offsets; the vertical one is 0 here).
void score_award_type_points(u32 actor, u32 dx);
// The update handler of a rising number (type 215).
void hud_floating_number(u32 actor);
