// Routines and words of other subsystems that the collision code uses and that are not built
// yet: each is a named stand-in (game/collision/pending.cpp), declared here until its owner's
// header takes it.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The player's actor (0 none); the player code will own this word.
inline constexpr guest_word<u32> player_actor{0x4A27FC};

void player_hurt(u32 actor);
void player_die();
