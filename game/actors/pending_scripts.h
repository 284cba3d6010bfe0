// The other subsystems' routines and words that the scripts, paths and sequences call: their
// owners' headers.
#pragma once

#include "game/collision/map_move.h"    // map_move_step_x/_y
#include "game/flow/hud.h"              // score_award_points, score_award_type_points
#include "game/flow/menu_text.h"        // menu_spell_text
#include "game/movement/movement.h"     // player_spawn_splash
#include "game/objects/breakables.h"    // tile_block_shatter
#include "game/objects/pending.h"       // camera_apply_projection, player_proximity_voice
#include "game/objects/progress.h"      // kLevelIds, level_progress and the collectible records
#include "game/objects/static_noise.h"  // the static appear and vanish
#include "game/render/colour.h"         // palette_adjust_hsv
#include "game/render/sprites.h"        // the actor renderers and palette cycling
#include "runtime/guest_mem.h"
#include "runtime/types.h"
