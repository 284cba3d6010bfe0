// Routines of other subsystems that the game flow calls and that are not built yet: each is a
// named stand-in (game/flow/pending.cpp), declared here until its owner's header takes it.
#pragma once

#include "game/collision/collision.h"      // collision_init, collision_pass
#include "game/collision/player_camera.h"  // camera_follow
#include "game/objects/breakables.h"       // sprite_set_registry_reset
#include "game/render/object_graphics.h"   // the level graphics
#include "game/render/parallax.h"          // sprite_set_cache_clear
#include "game/render/sprites.h"           // sprite_draw_actor_simple
#include "game/render/tiles.h"             // the tile layer and its graphics
#include "game/render/transition.h"        // transition_run
#include "game/render/vram_cache.h"        // vram_cache_reset and the releases
#include "runtime/types.h"
