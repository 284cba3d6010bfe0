// Routines the scripts, paths and sequences call whose subsystems are not built yet: named
// stand-ins. They are weak so that a test program can put recording fakes in their place.
#include "game/actors/pending_scripts.h"

#include "game/stand_in.h"

[[gnu::weak]] void map_move_step_x(u32) { GAME_STAND_IN("the map-bound movers (map_move_step_x)"); }
[[gnu::weak]] void map_move_step_y(u32) { GAME_STAND_IN("the map-bound movers (map_move_step_y)"); }
[[gnu::weak]] void camera_apply_motion(u32) { GAME_STAND_IN("the scripted camera (camera_apply_motion)"); }
[[gnu::weak]] void sprite_draw_actor_simple(u32) {
  GAME_STAND_IN("the actor renderer (sprite_draw_actor_simple)");
}
[[gnu::weak]] void sprite_draw_actor_warped(u32, u32, i32, i32, i32, i32, i32, i32, i32, i32) {
  GAME_STAND_IN("the actor renderer (sprite_draw_actor_warped)");
}
[[gnu::weak]] void palette_adjust_hsv(u32, u32, i32, i32, i32) {
  GAME_STAND_IN("the palette effects (palette_adjust_hsv)");
}
[[gnu::weak]] void palette_cycle_actor(u32) { GAME_STAND_IN("the palette effects (palette_cycle_actor)"); }
[[gnu::weak]] void menu_spell_text(i32, i32, u32, u32, u32, i32, u32, u32) {
  GAME_STAND_IN("the menu text (menu_spell_text)");
}
[[gnu::weak]] void score_award_points(u32, i32, u32, u32) { GAME_STAND_IN("the score (score_award_points)"); }
[[gnu::weak]] void score_award_type_points(u32, u32) { GAME_STAND_IN("the score (score_award_type_points)"); }
[[gnu::weak]] void player_spawn_splash(u32) { GAME_STAND_IN("the player's water (player_spawn_splash)"); }
[[gnu::weak]] void player_proximity_voice(u32, u32) {
  GAME_STAND_IN("the player's voices (player_proximity_voice)");
}
[[gnu::weak]] void tile_block_shatter(i32, i32) { GAME_STAND_IN("the breakable tiles (tile_block_shatter)"); }
[[gnu::weak]] void actor_start_static_draw(u32) {
  GAME_STAND_IN("the static-noise effects (actor_start_static_draw)");
}
[[gnu::weak]] void actor_start_static_vanish(u32) {
  GAME_STAND_IN("the static-noise effects (actor_start_static_vanish)");
}
[[gnu::weak]] void actor_tree_static_vanish(u32) {
  GAME_STAND_IN("the static-noise effects (actor_tree_static_vanish)");
}
// Nothing to report until it lands.
[[gnu::weak]] u32 arc_volley_step(u32) {
  GAME_STAND_IN("the arc volley (arc_volley_step)");
  return 0;
}
// Nothing to report until it lands.
[[gnu::weak]] u32 collectible_status(u32) {
  GAME_STAND_IN("the collectibles (collectible_status)");
  return 0;
}
[[gnu::weak]] void pending_collectible_add(u32) {
  GAME_STAND_IN("the collectibles (pending_collectible_add)");
}
[[gnu::weak]] void restart_point_clear() { GAME_STAND_IN("the restart points (restart_point_clear)"); }
[[gnu::weak]] void sequence_spawn_extra_at_hot_spot(u32) {
  GAME_STAND_IN("the sequence extras (sequence_spawn_extra_at_hot_spot)");
}
[[gnu::weak]] void sequence_spawn_extra_at(u32, i32, i32) {
  GAME_STAND_IN("the sequence extras (sequence_spawn_extra_at)");
}
[[gnu::weak]] void sequence_spawn_extra_variant(u32) {
  GAME_STAND_IN("the sequence extras (sequence_spawn_extra_variant)");
}
