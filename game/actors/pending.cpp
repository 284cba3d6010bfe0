// Routines of the collision and renderer subsystems that the actor engine calls, not built
// yet: named stand-ins. They are weak so that a test program can link a recording double in
// their place; each goes when its real routine lands.
#include "game/collision/collision.h"
#include "game/stand_in.h"

[[gnu::weak]] void collision_register(u32, u32, u32, u32) {
  GAME_STAND_IN("the collision registry (collision_register)");
}
[[gnu::weak]] void collision_unregister(u32) {
  GAME_STAND_IN("the collision registry (collision_unregister)");
}
[[gnu::weak]] void collision_purge_lists() {
  GAME_STAND_IN("the collision registry (collision_purge_lists)");
}
[[gnu::weak]] void collision_clear_lists() {
  GAME_STAND_IN("the collision registry (collision_clear_lists)");
}
