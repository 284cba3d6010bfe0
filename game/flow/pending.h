// Routines of other subsystems that the game flow calls and that are not built yet: each is a
// named stand-in (game/flow/pending.cpp), declared here until its owner's header takes it.
#pragma once

#include "game/render/object_graphics.h"  // the level graphics
#include "game/render/tiles.h"
#include "game/render/vram_cache.h"  // vram_cache_reset and the releases
#include "runtime/types.h"

// The player's idle animation sets.
void idle_set_request(u32 set);
u32 idle_set_poll();
