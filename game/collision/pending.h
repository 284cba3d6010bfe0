// Routines and words of other subsystems that the collision code uses and that are not built
// yet: each routine is a named stand-in (game/collision/pending.cpp), declared here until its
// owner's header takes it.
#pragma once

#include "game/actors/actor_words.h"   // player_actor
#include "game/movement/movement.h"    // player_carrier, player_trail_powerup, player_push_out
#include "game/platform/ui_strings.h"  // debug_level: above 2 the solids trace their landings
#include "game/player/player.h"        // the state tables, the camera-mode word, hurt and death
#include "runtime/types.h"

// Bits of the player's state flags the collision code reads.
inline constexpr u32 kStateMayCling = 0x2000000;
inline constexpr u32 kStateTrailDoubles =
    0x1;  // with the trail power-up both camera steps are the sum of the two
