// Health pickups (up to ten looks, glowing, falling, screen-fixed, with a voice cue) and the
// small collectibles whose count the HUD shows, chained when taken in quick succession.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Game data of the health pickups.
inline constexpr u32 kPickupKinds = 11;
inline constexpr guest_array<i32, kPickupKinds> pickup_animation_base{0x45B7D8};
inline constexpr guest_word<i32> pickup_ground_offset{0x45B798};
inline constexpr guest_word<i32> pickup_bounce_base{0x45B7A0};
inline constexpr guest_word<i32> pickup_bounce_limit{0x45B7A4};
inline constexpr guest_word<i32> pickup_gravity{0x45B7A8};
inline constexpr guest_word<i32> pickup_fall_limit{0x45B7AC};
inline constexpr guest_word<i32> pickup_idle_rate{0x45B7B0};
inline constexpr guest_word<i32> pickup_spin_rate{0x45B7B4};
inline constexpr guest_word<i32> pickup_taken_rate{0x45B7B8};
inline constexpr guest_word<u32> pickup_glow_base{0x45B7C0};
inline constexpr guest_word<u32> pickup_glow_dim{0x45B7C4};
inline constexpr guest_word<u32> pickup_glow_bright{0x45B7C8};
inline constexpr guest_word<u32> pickup_instant_take{0x45B7CC};
inline constexpr guest_word<u32> pickup_screen_fixed{0x45B7D0};
// The voice cue per kind: labels of the game's code image.
inline constexpr u32 pickup_cue_labels = 0x435B64;
inline constexpr u32 kPickupCueAlternateA = 0x435B1B;  // 75 or 92
inline constexpr u32 kPickupCueAlternateB = 0x435B2C;  // 93 or 76
inline constexpr u32 kPickupCue78 = 0x435B3D;
inline constexpr u32 kPickupCue82 = 0x435B41;
inline constexpr u32 kPickupCueNone = 0x435B4B;
inline constexpr u32 kPickupHealthType = 304;
inline constexpr u32 kPickupTakenAnimation = 11;  // after the kind's base

// The chain of small collectibles.
inline constexpr guest_word<i32> chain_last_frame{0x4642A8};
inline constexpr guest_word<i32> chain_timer{0x4642AC};
inline constexpr guest_word<i32> chain_count{0x4642B0};
inline constexpr guest_word<i32> level_pickup_tally{0x4593C0};
inline constexpr i32 kChainFrames = 20;

void pickup_init(u32 actor);
void pickup_update(u32 actor);
void pickup_draw(u32 actor);
void pickup_draw_glow(u32 actor);
void pickup_contact(u32 actor, u32 contact);
void pickup_set_animation_1(u32 actor);
void small_collectible_update(u32 actor);
void small_collectible_draw(u32 actor);
void small_collectible_contact(u32 actor, u32 contact);
