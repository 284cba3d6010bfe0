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
[[gnu::weak]] void player_attack(u32) { PLAYER_STAND_IN("the player attacks", player_attack); }
[[gnu::weak]] void player_clear_attack_request(u32) {
  PLAYER_STAND_IN("the player attacks", player_clear_attack_request);
}
[[gnu::weak]] void player_use_item(u32) { PLAYER_STAND_IN("the player items", player_use_item); }
[[gnu::weak]] void player_start_powerup(u32) {
  PLAYER_STAND_IN("the player power-ups", player_start_powerup);
}
[[gnu::weak]] void player_clear_powerups(u32) {
  PLAYER_STAND_IN("the player power-ups", player_clear_powerups);
}
[[gnu::weak]] void player_draw(u32) { PLAYER_STAND_IN("the player drawing", player_draw); }

// Collision and camera.

// Effects and collectibles.
