// Words of the actor engine that other subsystems read.
#pragma once

#include "game/flow/flow.h"  // frame_counter, which the draw walker stores at actor +500
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The player's actor record, 0 when there is none.
inline constexpr guest_word<u32> player_actor{0x4A27FC};
