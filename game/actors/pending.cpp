// Routines of the renderer subsystem that the actor engine calls, not built
// yet: named stand-ins. They are weak so that a test program can link a recording double in
// their place; each goes when its real routine lands.
#include "game/render/sprites.h"
#include "game/render/tiles.h"
#include "game/stand_in.h"

[[gnu::weak]] void sprite_draw_actor(u32) { GAME_STAND_IN("the actor renderer (sprite_draw_actor)"); }

// No tile map yet: every point reads as a cell record of 0 (no surface, attribute 0).
[[gnu::weak]] u32 tile_attribute_at(u32, u32, i32, i32) {
  GAME_STAND_IN("the tile map lookups (tile_attribute_at)");
  return 0;
}
