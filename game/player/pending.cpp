// Routines of subsystems not built yet that the player calls: named stand-ins. They are weak so
// that a test program can put recording fakes in their place; each goes when its routine lands.
#include "game/player/pending.h"

#include "game/collision/camera.h"
#include "game/collision/collision.h"
#include "game/movement/movement.h"
#include "game/objects/objects.h"
#include "game/player/states.h"
#include "game/render/fade.h"
#include "game/routine_addresses.h"
#include "game/stand_in.h"
#include "runtime/recomp.h"

#define PLAYER_STAND_IN(what, name) GAME_STAND_IN(what " (" #name ")")

// The movement runtime: nothing moves and nothing is sensed.
[[gnu::weak]] void player_enter_state(u32) { PLAYER_STAND_IN("the player movement", player_enter_state); }
[[gnu::weak]] void player_reset_pose(u32) { PLAYER_STAND_IN("the player movement", player_reset_pose); }
[[gnu::weak]] void player_restore_upright(u32) {
  PLAYER_STAND_IN("the player movement", player_restore_upright);
}
[[gnu::weak]] void player_move_horizontal(u32) {
  PLAYER_STAND_IN("the player movement", player_move_horizontal);
}
[[gnu::weak]] void player_move_vertical(u32) { PLAYER_STAND_IN("the player movement", player_move_vertical); }
[[gnu::weak]] void player_collide_horizontal(u32, u32) {
  PLAYER_STAND_IN("the player movement", player_collide_horizontal);
}
// Answers "on the ground": the player stays where it is.
[[gnu::weak]] u32 player_step_to_ground(u32, u32) {
  PLAYER_STAND_IN("the player movement", player_step_to_ground);
  return 1;
}
[[gnu::weak]] u32 player_follow_ground(u32, u32) {
  PLAYER_STAND_IN("the player movement", player_follow_ground);
  return 0;
}
[[gnu::weak]] void player_push_out(u32) { PLAYER_STAND_IN("the player movement", player_push_out); }
[[gnu::weak]] void player_land_callback(u32, u32) {
  PLAYER_STAND_IN("the player movement", player_land_callback);
}
RECOMP_CDECL(kPlayerLandCallbackEntry, player_land_callback);
[[gnu::weak]] void player_edge_nudge(u32) { PLAYER_STAND_IN("the player movement", player_edge_nudge); }
[[gnu::weak]] u32 player_touch_callback(u32, u32) {
  PLAYER_STAND_IN("the player movement", player_touch_callback);
  return 0;
}
RECOMP_CDECL(routine_address::player_touch_callback, player_touch_callback);
[[gnu::weak]] u32 player_bump_react(u32) {
  PLAYER_STAND_IN("the player movement", player_bump_react);
  return 0;
}
[[gnu::weak]] u32 player_try_wall_grab(u32) {
  PLAYER_STAND_IN("the player movement", player_try_wall_grab);
  return 0;
}
[[gnu::weak]] u32 player_try_state4(u32) {
  PLAYER_STAND_IN("the player movement", player_try_state4);
  return 0;
}
[[gnu::weak]] u32 player_try_state56(u32) {
  PLAYER_STAND_IN("the player movement", player_try_state56);
  return 0;
}
[[gnu::weak]] i32 player_probe_ground_at(u32, u32, i32, i32) {
  PLAYER_STAND_IN("the player movement", player_probe_ground_at);
  return 0;
}
[[gnu::weak]] u32 player_in_water(u32) {
  PLAYER_STAND_IN("the player movement", player_in_water);
  return 0;
}
[[gnu::weak]] void player_water_transition(u32) {
  PLAYER_STAND_IN("the player movement", player_water_transition);
}
[[gnu::weak]] void player_carry_item(u32) { PLAYER_STAND_IN("the player movement", player_carry_item); }
[[gnu::weak]] u32 player_touch_map_items(u32) {
  PLAYER_STAND_IN("the player movement", player_touch_map_items);
  return 0;
}
[[gnu::weak]] void player_start_powerup(u32) {
  PLAYER_STAND_IN("the player power-ups", player_start_powerup);
}
[[gnu::weak]] void player_clear_powerups(u32) {
  PLAYER_STAND_IN("the player power-ups", player_clear_powerups);
}
[[gnu::weak]] void player_draw(u32) { PLAYER_STAND_IN("the player drawing", player_draw); }
[[gnu::weak]] u32 player_play_voice(u32) {
  PLAYER_STAND_IN("the player voices", player_play_voice);
  return 0;
}
[[gnu::weak]] u32 player_faces_tile87(u32) {
  PLAYER_STAND_IN("the player movement", player_faces_tile87);
  return 0;
}
[[gnu::weak]] void player_attack(u32) { PLAYER_STAND_IN("the player attacks", player_attack); }
[[gnu::weak]] void player_clear_attack_request(u32) {
  PLAYER_STAND_IN("the player attacks", player_clear_attack_request);
}
[[gnu::weak]] void player_surface_contact(u32) {
  PLAYER_STAND_IN("the player movement", player_surface_contact);
}

// Collision and camera.

// Effects and collectibles.
[[gnu::weak]] void effect_spawn_puff(i32, i32, u32, i32, u32) {
  PLAYER_STAND_IN("the effects", effect_spawn_puff);
}
[[gnu::weak]] void effect_spawn_at_actor_box(u32, u32) {
  PLAYER_STAND_IN("the effects", effect_spawn_at_actor_box);
}
[[gnu::weak]] void pending_collectible_clear() {
  PLAYER_STAND_IN("the collectibles", pending_collectible_clear);
}
[[gnu::weak]] void restart_point_clear_all() {
  PLAYER_STAND_IN("the restart points", restart_point_clear_all);
}

[[gnu::weak]] void actor_script_step(u32) { PLAYER_STAND_IN("the script-driven actors", actor_script_step); }

// States of the player's other families: entering one changes nothing.
[[gnu::weak]] void player_enter_state4(u32) { PLAYER_STAND_IN("the dive states", player_enter_state4); }
[[gnu::weak]] void player_enter_state6(u32) { PLAYER_STAND_IN("the look-up states", player_enter_state6); }
[[gnu::weak]] void player_enter_state17(u32) { PLAYER_STAND_IN("the air actions", player_enter_state17); }
[[gnu::weak]] void player_enter_state18(u32) { PLAYER_STAND_IN("the air actions", player_enter_state18); }
[[gnu::weak]] void player_enter_state20(u32) { PLAYER_STAND_IN("the air actions", player_enter_state20); }
[[gnu::weak]] void player_enter_state24(u32) { PLAYER_STAND_IN("the skid states", player_enter_state24); }
[[gnu::weak]] void player_enter_state27(u32) { PLAYER_STAND_IN("the turn states", player_enter_state27); }
[[gnu::weak]] void player_enter_state28_at_start(u32) {
  PLAYER_STAND_IN("the tongue states", player_enter_state28_at_start);
}
[[gnu::weak]] void player_enter_state29(u32) { PLAYER_STAND_IN("the crouch states", player_enter_state29); }
[[gnu::weak]] void player_enter_state37(u32) {
  PLAYER_STAND_IN("the tail-whip states", player_enter_state37);
}
[[gnu::weak]] void player_enter_settle(u32) { PLAYER_STAND_IN("the settle states", player_enter_settle); }
[[gnu::weak]] void player_enter_state30(u32) { PLAYER_STAND_IN("the crouch states", player_enter_state30); }
[[gnu::weak]] void player_enter_state47(u32) { PLAYER_STAND_IN("the tube states", player_enter_state47); }
[[gnu::weak]] void player_enter_state52(u32) { PLAYER_STAND_IN("the tube states", player_enter_state52); }
[[gnu::weak]] void player_enter_state57(u32) { PLAYER_STAND_IN("the let-go states", player_enter_state57); }
[[gnu::weak]] void player_enter_state60(u32) { PLAYER_STAND_IN("the item states", player_enter_state60); }
[[gnu::weak]] void player_enter_state77(u32) { PLAYER_STAND_IN("the let-go states", player_enter_state77); }
