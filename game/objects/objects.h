// Enemies, level objects, effects and collectibles: what the player code calls of them and the
// words of theirs it reads.
#pragma once

#include "game/objects/breakables.h"  // the sprite-set registry, crumbling and shattering
#include "game/objects/effects.h"     // effect_spawn_puff, effect_spawn_at_actor_box
#include "game/objects/progress.h"    // pending_collectibles, level_collectible_bits and the clears
