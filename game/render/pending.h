// Routines and words of other work that the level transitions use and that are not on this
// branch yet: named stand-ins (game/render/pending.cpp), declared here until their owners'
// headers take them (the screen's backdrop and the fades in game/render, the level cycle in
// game/flow, the player's lives in game/player).
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

void backdrop_draw(u32 colour);
void backdrop_make_static();
void fade_start(u32 frames, u32 red_a, u32 red_b, u32 green_a, u32 green_b, u32 blue_a, u32 blue_b);
void fade_run();
void level_load();
void level_unload();

inline constexpr guest_word<u32> player_lives{0x456B00};
