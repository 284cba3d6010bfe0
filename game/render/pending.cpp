// Routines of other work that the level transitions call: named stand-ins, each saying so
// once and doing nothing. Weak, so that the real routines take their place when they land.
#include "game/render/pending.h"

#include "game/stand_in.h"

[[gnu::weak]] void backdrop_draw(u32) { GAME_STAND_IN("the backdrop (backdrop_draw)"); }
[[gnu::weak]] void backdrop_make_static() { GAME_STAND_IN("the static noise (backdrop_make_static)"); }
[[gnu::weak]] void fade_start(u32, u32, u32, u32, u32, u32, u32) { GAME_STAND_IN("the fades (fade_start)"); }
[[gnu::weak]] void fade_run() { GAME_STAND_IN("the fades (fade_run)"); }
[[gnu::weak]] void level_load() { GAME_STAND_IN("the level cycle (level_load)"); }
[[gnu::weak]] void level_unload() { GAME_STAND_IN("the level cycle (level_unload)"); }
