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
[[gnu::weak]] void screen_init() { GAME_STAND_IN("the renderer front end (screen_init)"); }
[[gnu::weak]] void screen_clear_and_show(u32) {
  GAME_STAND_IN("the renderer front end (screen_clear_and_show)");
}
[[gnu::weak]] void screen_show_banner_once() {
  GAME_STAND_IN("the renderer front end (screen_show_banner_once)");
}
[[gnu::weak]] void screen_hide() { GAME_STAND_IN("the renderer front end (screen_hide)"); }
[[gnu::weak]] void fade_reset() { GAME_STAND_IN("the fades (fade_reset)"); }
[[gnu::weak]] void fade_start(u32, u32, u32, u32, u32, u32, u32) { GAME_STAND_IN("the fades (fade_start)"); }
[[gnu::weak]] void fade_step() { GAME_STAND_IN("the fades (fade_step)"); }
[[gnu::weak]] void fade_run() { GAME_STAND_IN("the fades (fade_run)"); }
[[gnu::weak]] void transition_run() { GAME_STAND_IN("the fades (transition_run)"); }
[[gnu::weak]] u32 font_load(u32, u32) {
  GAME_STAND_IN("the game font (font_load)");
  return 0;
}
[[gnu::weak]] void font_free(u32) { GAME_STAND_IN("the game font (font_free)"); }
[[gnu::weak]] i32 text_width(u32) {
  GAME_STAND_IN("the game font (text_width)");
  return 0;
}
[[gnu::weak]] void text_print(i32, i32, u32) { GAME_STAND_IN("the game font (text_print)"); }
[[gnu::weak]] void backdrop_draw(u32) { GAME_STAND_IN("the backdrop (backdrop_draw)"); }
[[gnu::weak]] void backdrop_make_static() { GAME_STAND_IN("the backdrop (backdrop_make_static)"); }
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
[[gnu::weak]] void collision_init() { GAME_STAND_IN("collision (collision_init)"); }
[[gnu::weak]] void collision_pass() { GAME_STAND_IN("collision (collision_pass)"); }
[[gnu::weak]] void camera_follow() { GAME_STAND_IN("the camera (camera_follow)"); }
