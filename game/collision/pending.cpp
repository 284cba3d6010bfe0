// Routines the collision code calls whose subsystems are not built yet: named stand-ins.
#include "game/collision/pending.h"

#include "game/stand_in.h"

void player_enter_state78(u32) { GAME_STAND_IN("the player's clinging state (player_enter_state78)"); }
