// Enemies, level objects, effects and collectibles: what the player code calls of them and the
// words of theirs it reads.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 kPendingCollectibleSlots = 6;
// Collectibles taken during this visit; the low byte of a slot is its kind.
inline constexpr guest_array<u32, kPendingCollectibleSlots> pending_collectibles{0x4A2660};
// One byte per level id: the collectibles already taken.
inline constexpr u32 collected_items = 0x4A2420;

void effect_spawn_puff(i32 x, i32 y, u32 flip, i32 angle, u32 list);
void effect_spawn_at_actor_box(u32 actor, u32 record);
void pending_collectible_clear();
void restart_point_clear_all();
