// Stand-ins of the player's movement core.
#include "game/movement/pending.h"

#include "game/stand_in.h"

// No map flags yet: no point shows a held surface.
u32 map_tile_flags_masked(u32, i32, i32) {
  GAME_STAND_IN("the player's tile flags (map_tile_flags_masked)");
  return 0;
}
void player_pull_x(u32) { GAME_STAND_IN("the pull point (player_pull_x)"); }
void player_pull_y(u32) { GAME_STAND_IN("the pull point (player_pull_y)"); }
// No orientation code yet: the camera looks ahead both ways.
u32 player_orientation() {
  GAME_STAND_IN("the player's orientation (player_orientation)");
  return 0;
}
