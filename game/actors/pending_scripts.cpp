// Routines the scripts, paths and sequences call whose subsystems are not built yet: named
// stand-ins. They are weak so that a test program can put recording fakes in their place.
#include "game/actors/pending_scripts.h"

#include "game/stand_in.h"

// Nothing to report until it lands.
[[gnu::weak]] u32 arc_volley_step(u32) {
  GAME_STAND_IN("the arc volley (arc_volley_step)");
  return 0;
}
// Nothing to report until it lands.
[[gnu::weak]] void sequence_spawn_extra_at_hot_spot(u32) {
  GAME_STAND_IN("the sequence extras (sequence_spawn_extra_at_hot_spot)");
}
[[gnu::weak]] void sequence_spawn_extra_at(u32, i32, i32) {
  GAME_STAND_IN("the sequence extras (sequence_spawn_extra_at)");
}
[[gnu::weak]] void sequence_spawn_extra_variant(u32) {
  GAME_STAND_IN("the sequence extras (sequence_spawn_extra_variant)");
}
