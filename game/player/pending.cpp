// Routines of subsystems not built yet that the player calls: named stand-ins. They are weak so
// that a test program can put recording fakes in their place; each goes when its routine lands.
#include "game/player/pending.h"

#include "game/collision/camera.h"
#include "game/collision/collision.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/player/states.h"
#include "game/render/fade.h"
#include "game/routine_addresses.h"
#include "game/stand_in.h"
#include "runtime/recomp.h"

#define PLAYER_STAND_IN(what, name) GAME_STAND_IN(what " (" #name ")")

// Collision and camera.

// Effects and collectibles.
