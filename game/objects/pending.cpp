// Routines the level objects call whose subsystems are not built yet: named stand-ins. Each
// goes when its real routine lands.
#include "game/objects/pending.h"

#include "game/stand_in.h"

void sprite_draw_actor_simple(u32) { GAME_STAND_IN("the actor renderer (sprite_draw_actor_simple)"); }
void fade_start(u32, u32, u32, u32, u32, u32, u32) { GAME_STAND_IN("the screen fades (fade_start)"); }
u32 tile_cell_at(u32, i32, i32) {
  GAME_STAND_IN("the tile map's cell words (tile_cell_at)");
  return 0;
}
void camera_apply_motion(u32) { GAME_STAND_IN("the scripted camera's shift (camera_apply_motion)"); }
void player_take_item(u32) { GAME_STAND_IN("the player's item pick-up (player_take_item)"); }
void player_proximity_voice(u32, u32) {
  GAME_STAND_IN("the player's proximity voices (player_proximity_voice)");
}
