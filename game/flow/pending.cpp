// Routines the game flow calls whose subsystems are not built yet: named stand-ins. They are
// weak so that a test program can put recording fakes in their place.
#include "game/flow/pending.h"

#include "game/flow/flow.h"
#include "game/stand_in.h"

// The main loop: without it the game thread ends at once, as after a quit request.
u32 game_main(u32) {
  GAME_STAND_IN("the game's main loop (game_main)");
  return 0;
}

[[gnu::weak]] void sprite_graphics_relocate(u32) {
  GAME_STAND_IN("the level graphics (sprite_graphics_relocate)");
}
[[gnu::weak]] void tile_graphics_relocate(u32) {
  GAME_STAND_IN("the level graphics (tile_graphics_relocate)");
}
[[gnu::weak]] void tile_graphics_load(u32, u32) { GAME_STAND_IN("the level graphics (tile_graphics_load)"); }
[[gnu::weak]] void sprite_graphics_load(u32, u32) {
  GAME_STAND_IN("the level graphics (sprite_graphics_load)");
}
