// Words of the game that the host graphics hooks and the game code both read. graphics/ sits
// below the game, so they are declared here, once, and the game uses these declarations.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The level being played (an index of the level tables).
inline constexpr guest_word<u32> level_id{0x4A2964};
// The loaded level's record (source, map, map blocks, attribute set, tile pages, timers, ...).
inline constexpr guest_word<u32> level_record{0x4A2990};
// The intro's level record in the game's data.
inline constexpr u32 intro_level_record = 0x455B84;
