// Routines and words of other subsystems that the scripts, paths and sequences call and that
// are not built yet: each routine is a named stand-in (game/actors/pending_scripts.cpp),
// declared here until its owner's header takes it; each word under its owner's name.
#pragma once

#include "game/collision/map_move.h"    // map_move_step_x/_y
#include "game/flow/hud.h"              // score_award_points, score_award_type_points
#include "game/flow/menu_text.h"        // menu_spell_text
#include "game/movement/movement.h"     // player_spawn_splash
#include "game/objects/breakables.h"    // tile_block_shatter
#include "game/objects/pending.h"       // camera_apply_motion, player_proximity_voice
#include "game/objects/progress.h"      // kLevelIds, level_progress and the collectible records
#include "game/objects/static_noise.h"  // the static appear and vanish
#include "game/render/colour.h"         // palette_adjust_hsv
#include "game/render/sprites.h"        // the actor renderers and palette cycling
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Level ids of the level progress flags.

// --- collision and camera

// --- the renderer front end

// --- the player's movement runtime

// --- enemies, level objects and collectibles
u32 arc_volley_step(u32 actor);

// --- the sequence extras
void sequence_spawn_extra_at_hot_spot(u32 actor);
void sequence_spawn_extra_at(u32 actor, i32 x, i32 y);
void sequence_spawn_extra_variant(u32 actor);

// --- words of the sequence props and the beam
inline constexpr guest_word<u8> prop_release_a{0x45B0A0};
inline constexpr guest_word<u8> prop_release_b{0x45B0A4};
inline constexpr guest_word<u32> beam_on{0x45B128};
inline constexpr guest_word<u32> prop_burst_flag{0x45B130};
