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
[[gnu::weak]] void player_carry_item(u32) { PLAYER_STAND_IN("the player movement", player_carry_item); }
[[gnu::weak]] void player_start_powerup(u32) {
  PLAYER_STAND_IN("the player power-ups", player_start_powerup);
}
[[gnu::weak]] void player_clear_powerups(u32) {
  PLAYER_STAND_IN("the player power-ups", player_clear_powerups);
}
[[gnu::weak]] void player_draw(u32) { PLAYER_STAND_IN("the player drawing", player_draw); }

// Collision and camera.

// Effects and collectibles.

[[gnu::weak]] void actor_script_step(u32) { PLAYER_STAND_IN("the script-driven actors", actor_script_step); }

// States of the player's other families: entering one changes nothing.
[[gnu::weak]] void player_enter_state4(u32) { PLAYER_STAND_IN("the dive states", player_enter_state4); }
[[gnu::weak]] void player_enter_state6(u32) { PLAYER_STAND_IN("the look-up states", player_enter_state6); }
[[gnu::weak]] void player_enter_state55(u32) { PLAYER_STAND_IN("the hanging states", player_enter_state55); }
[[gnu::weak]] void player_enter_state56(u32) { PLAYER_STAND_IN("the hanging states", player_enter_state56); }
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
