// Routines of subsystems not built yet that the movement code calls: named stand-ins, each
// gone when its routine lands.
#include "game/objects/objects.h"
#include "game/render/sprites.h"
#include "game/stand_in.h"

void tile_crumble_run(u32) { GAME_STAND_IN("the crumbling tiles (tile_crumble_run)"); }
// No breakable blocks yet: nothing breaks.
u32 tile_block_shatter(i32, i32) {
  GAME_STAND_IN("the breakable blocks (tile_block_shatter)");
  return 0;
}
void sprite_draw_actor_simple(u32) { GAME_STAND_IN("the simple actor sprites (sprite_draw_actor_simple)"); }
