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

// Sprite sets the registry fills (0 while not registered).
inline constexpr guest_word<u32> effect_sprite_set{0x4A23F0};
inline constexpr guest_word<u32> splash_sprite_set{0x4A2410};

// Runs a crumbling-tile actor's step until it has removed itself.
void tile_crumble_run(u32 actor);
// Breaks the 3x3 breakable block at (x, y) 16.16; nonzero when there was one.
u32 tile_block_shatter(i32 x, i32 y);

void effect_spawn_puff(i32 x, i32 y, u32 flip, i32 angle, u32 list);
void effect_spawn_at_actor_box(u32 actor, u32 record);
void pending_collectible_clear();
void restart_point_clear_all();
