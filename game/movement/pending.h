// Routines of the player's movement core that the surface following calls and that are not
// built yet: named stand-ins (game/movement/pending.cpp), declared here until their owner's
// header takes them.
#pragma once

#include "runtime/types.h"

// Tile flags of the map at a point, masked with 0xEF008000.
u32 map_tile_flags_masked(u32 level, i32 x, i32 y);
// The pull point's effect on one axis.
void player_pull_x(u32 actor);
void player_pull_y(u32 actor);
// The player's facing and motion as a code (6 and 10 steer the camera's look-ahead).
u32 player_orientation();
