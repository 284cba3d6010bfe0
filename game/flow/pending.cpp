// Routines the game flow calls whose subsystems are not built yet: named stand-ins.
#include "game/flow/pending.h"

#include "game/flow/menu_text.h"
#include "game/stand_in.h"
#include "runtime/recomp.h"

// The title backdrop (game flow menus).
void title_static_draw() { GAME_STAND_IN("the title's TV-static backdrop (title_static_draw)"); }
RECOMP_CDECL(title_static_draw_address, title_static_draw);
