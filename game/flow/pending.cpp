// Routines the game flow calls whose subsystems are not built yet: named stand-ins.
#include "game/flow/pending.h"

#include "game/flow/menu_text.h"
#include "game/stand_in.h"
#include "runtime/recomp.h"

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
