// The actor renderers: an actor's current frame into the current display chain.
#pragma once

#include "runtime/types.h"

// Draws the actor's current frame at its position, flips, angle, scale and colours.
void sprite_draw_actor(u32 actor);
// Draws the actor's current frame at its position with its flips only.
void sprite_draw_actor_simple(u32 actor);
