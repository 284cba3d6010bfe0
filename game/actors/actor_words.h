// Words of the actor engine that other subsystems read: the frame counter and the player.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Advanced once per frame unless the game is frozen; the draw walker stores it at actor +500.
inline constexpr guest_word<i32> frame_counter{0x4A2AC8};
// The player's actor record, 0 when there is none.
inline constexpr guest_word<u32> player_actor{0x4A27FC};
