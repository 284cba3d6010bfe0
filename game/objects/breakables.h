// Tiles that change the map: 3 x 3 blocks that shatter into debris, tiles that crumble away in
// timed stages, both following each cell's replacement chain; and the registry of the extra
// sprite sets a level publishes through registration actors.
#pragma once

#include "game/collision/bounce.h"  // crumble_slots, kCrumbleType
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The sprite-set registry, emptied at every level start.
inline constexpr guest_word<u32> effect_sprite_set{0x4A23F0};       // class 3: the player's effects
inline constexpr guest_array<u32, 4> debris_sprite_sets{0x4A23F4};  // class 1: breakable kinds 72-75
inline constexpr guest_array<u32, 3> shared_sprite_sets{0x4A2404};  // class 4
inline constexpr guest_word<u32> splash_sprite_set{0x4A2410};       // class 2
inline constexpr u32 kSpriteSetRegistryWords = 9;
// The registry runs from the effect set to the splash set, its last word.
static_assert(effect_sprite_set.addr + 4 * kSpriteSetRegistryWords == splash_sprite_set.addr + 4);

inline constexpr i32 kCrumbleLastPhase = 6;

// Game data.
inline constexpr u32 kBlockOriginRows = 12;
inline constexpr u32 block_origin_offsets = 0x459118;  // {x, y} per row
inline constexpr guest_array<i32, 9> debris_x_speeds{0x459178};
inline constexpr guest_array<i32, 9> debris_y_speeds{0x4591A0};
inline constexpr guest_word<i32> debris_gravity{0x4591C4};
inline constexpr guest_word<i32> debris_frames_per_step{0x4591C8};
inline constexpr guest_word<i32> crumble_phase_period{0x4592B0};
inline constexpr u32 crumble_cell_offsets = 0x4592B8;    // per direction four {x, y}
inline constexpr u32 crumble_step_counts = 0x459338;     // per row (flag * 3 + mode) four words
inline constexpr u32 crumble_second_offsets = 0x459398;  // per direction 0-2 one {x, y}
inline constexpr u32 kCrumbleCountRows = 6;

inline constexpr u32 kTileBreakable = 0x10000000;  // attribute entry flags
inline constexpr u32 kBreakSound = 131;

void map_cell_replace(i32 x, i32 y);
u32 tile_block_shatter(i32 x, i32 y);
void sprite_set_registry_reset();
void sprite_set_registry_add(u32 actor);
void tile_crumble_snap(u32 actor, u32 code);
void tile_cell_advance(i32 x, i32 y, i32 count);
void tile_crumble_stage(i32 x, i32 y, u32 direction, u32 flag, u32 mode);
void tile_crumble_step(u32 actor);
void tile_crumble_run(u32 actor);
