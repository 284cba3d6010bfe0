// Power-ups and held items: the words of theirs that the rest of the movement code reads.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Nonzero while the player's scale may change.
inline constexpr guest_word<u32> player_scaling_active{0x456B04};
