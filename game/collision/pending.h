// Routines and words of other subsystems that the collision code uses and that are not built
// yet: each is a named stand-in (game/collision/pending.cpp), declared here until its owner's
// header takes it.
#pragma once

#include "game/actors/actor_words.h"  // player_actor
#include "runtime/types.h"

void player_hurt(u32 actor);
void player_die();
