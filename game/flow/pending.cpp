// Routines of the game flow not built yet: named stand-ins.
#include "game/flow/flow.h"
#include "game/stand_in.h"

// The main loop: without it the game thread ends at once, as after a quit request.
u32 game_main(u32) {
  GAME_STAND_IN("the game's main loop (game_main)");
  return 0;
}

void loader_release_blocks(u32) { GAME_STAND_IN("the streaming file loader (loader_release_blocks)"); }
