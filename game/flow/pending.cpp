// Routines the game flow calls whose subsystems are not built yet: named stand-ins. They are
// weak so that a test program can put recording fakes in their place.
#include "game/flow/pending.h"

#include "game/flow/flow.h"
#include "game/flow/menu_text.h"
#include "game/stand_in.h"
#include "runtime/recomp.h"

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
[[gnu::weak]] void idle_set_request(u32) { GAME_STAND_IN("the idle animation sets (idle_set_request)"); }
// Nothing is ever requested, so nothing is waited for.
[[gnu::weak]] u32 idle_set_poll() {
  GAME_STAND_IN("the idle animation sets (idle_set_poll)");
  return 1;
}

// The front end's text actors and the title backdrop (game flow menus).
u32 actor_find(u32, u32) {
  GAME_STAND_IN("the front end's text actors (actor_find)");
  return 0;
}
RECOMP_CDECL(actor_find_address, actor_find);
void menu_text_actor(u32) { GAME_STAND_IN("the front end's text actors (menu_text_actor)"); }
RECOMP_CDECL(menu_text_actor_address, menu_text_actor);
void title_static_draw() { GAME_STAND_IN("the title's TV-static backdrop (title_static_draw)"); }
RECOMP_CDECL(title_static_draw_address, title_static_draw);
