// Routines the game flow calls whose subsystems are not built yet: named stand-ins. They are
// weak so that a test program can put recording fakes in their place.
#include "game/flow/pending.h"

#include "game/stand_in.h"

[[gnu::weak]] void sprite_set_registry_reset() {
  GAME_STAND_IN("the level objects (sprite_set_registry_reset)");
}
