// Routines the game flow calls whose subsystems are not built yet: named stand-ins. They are
// weak so that a test program can put recording fakes in their place.
#include "game/flow/pending.h"

#include "game/stand_in.h"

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

// Nothing to build or draw without the subsystems; the results say "none".
[[gnu::weak]] void transition_run() { GAME_STAND_IN("the fades (transition_run)"); }
[[gnu::weak]] void sprite_set_cache_clear() { GAME_STAND_IN("the level graphics (sprite_set_cache_clear)"); }
[[gnu::weak]] void sprite_graphics_free() { GAME_STAND_IN("the level graphics (sprite_graphics_free)"); }
[[gnu::weak]] void tile_graphics_free() { GAME_STAND_IN("the level graphics (tile_graphics_free)"); }
[[gnu::weak]] void tile_draw_layer(u32, u32, u32, u32) { GAME_STAND_IN("the tile layer (tile_draw_layer)"); }
[[gnu::weak]] void tile_chains_splice_back() { GAME_STAND_IN("the tile layer (tile_chains_splice_back)"); }
[[gnu::weak]] void tile_chains_splice_front() { GAME_STAND_IN("the tile layer (tile_chains_splice_front)"); }
[[gnu::weak]] void sprite_draw_actor_simple(u32) {
  GAME_STAND_IN("sprite drawing (sprite_draw_actor_simple)");
}
[[gnu::weak]] void sprite_set_registry_reset() {
  GAME_STAND_IN("the level objects (sprite_set_registry_reset)");
}
