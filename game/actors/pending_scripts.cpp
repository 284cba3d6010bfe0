// Routines the scripts, paths and sequences call whose subsystems are not built yet: named
// stand-ins. They are weak so that a test program can put recording fakes in their place.
#include "game/actors/pending_scripts.h"

#include "game/stand_in.h"

[[gnu::weak]] void menu_spell_text(i32, i32, u32, u32, u32, i32, u32, u32) {
  GAME_STAND_IN("the menu text (menu_spell_text)");
}
[[gnu::weak]] void score_award_points(u32, i32, u32, u32) { GAME_STAND_IN("the score (score_award_points)"); }
[[gnu::weak]] void score_award_type_points(u32, u32) { GAME_STAND_IN("the score (score_award_type_points)"); }
