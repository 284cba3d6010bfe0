// Actors that appear out of television static or dissolve into it: draw handlers installed in
// the actor's draw word, drawing its frame plainly and through a colour table of random
// black-and-white noise, with effect values from the game's intensity table.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kStaticSteps = 11;
inline constexpr guest_array<i32, kStaticSteps> static_intensity_table{0x45C960};
// The noise colour table: a header word, then 256 colours (the override a draw receives).
inline constexpr guest_word<u32> static_noise_header{0x4642E0};
inline constexpr guest_array<u16, 256> static_noise_table{0x4642E4};
inline constexpr guest_word<i32> static_noise_stamp{0x4642D8};  // frame of the last refresh
inline constexpr guest_word<i32> static_burst_count{0x4642D0};
inline constexpr guest_word<i32> static_burst_stamp{0x4642D4};
inline constexpr u32 kStaticNoiseHeader = 0xFFFFFF01;
inline constexpr u16 kStaticWhite = 0x7FFF;
inline constexpr u32 kStaticBurstVoice = 21;

// Entry addresses of the four phase handlers, installed in an actor's draw word.
inline constexpr u32 kStaticAppearNoiseEntry = 0x436ED0;
inline constexpr u32 kStaticAppearBlendEntry = 0x436D50;
inline constexpr u32 kStaticVanishBlendEntry = 0x437170;
inline constexpr u32 kStaticVanishNoiseEntry = 0x437010;

void actor_start_static_draw(u32 actor);
void actor_start_static_vanish(u32 actor);
void actor_tree_static_vanish(u32 actor);
// The same, giving the records it walked (the actor, its later siblings and all their
// descendants), which a script is charged.
u32 actor_tree_static_vanish_records(u32 actor);
void static_noise_refresh();
void actor_draw_pick(u32 actor);
void static_appear_noise(u32 actor);
void static_appear_blend(u32 actor);
void static_vanish_blend(u32 actor);
void static_vanish_noise(u32 actor);
