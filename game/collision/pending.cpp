// Routines the collision code calls whose subsystems are not built yet: named stand-ins. They
// are weak so that a test program can put recording fakes in their place.
#include "game/collision/pending.h"

#include "game/stand_in.h"

[[gnu::weak]] void player_hurt(u32) { GAME_STAND_IN("the player's hurt routine (player_hurt)"); }
[[gnu::weak]] void player_die() { GAME_STAND_IN("the player's death (player_die)"); }
