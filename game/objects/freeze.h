// The freeze shot's victims: a whole attachment tree is frozen with its handlers kept aside,
// and the shot becomes a frost block the player can stand on, which breaks after 120 frames
// and gives the tree its handlers back, or is shattered and defeats it.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Game data.
inline constexpr u32 frost_colours = 0x45B2E4;  // the frozen overlay's colour table
struct __attribute__((packed)) frost_particle {
  i32 dx, dy, vx, vy;
};
struct __attribute__((packed)) frost_fragment {
  i32 vx, vy;
};
static_assert(sizeof(frost_particle) == 16 && sizeof(frost_fragment) == 8);
inline constexpr u32 kFrostParticles = 8;
inline constexpr u32 kFrostFragments = 15;
inline constexpr guest_array<frost_particle, kFrostParticles> frost_particle_table{0x45B328};
inline constexpr guest_array<frost_fragment, kFrostFragments> frost_fragment_table{0x45B268};

inline constexpr u32 kFrozenDrawEntry = 0x433070;
inline constexpr u32 kFrostBlockUpdateEntry = 0x432D40;
inline constexpr u32 kFrostBlockDrawEntry = 0x432F30;
inline constexpr u32 kFrostBlockContactEntry = 0x432FA0;

inline constexpr i32 kFrostCountdown = 120;
inline constexpr i32 kFrostShakeBelow = 20;
inline constexpr u32 kFrostEffect = 0x90C090C1;
inline constexpr u32 kFrozenOverlayEffect = 0x1F801F80;
inline constexpr u32 kFrostBlockClass = 3;
// The block goes right after a victim of this type, else after its deepest first child.
inline constexpr i32 kFrostBesideType = 37;
inline constexpr u32 kSoundFrostShake = 126;
inline constexpr u32 kSoundFrostBreak = 125;

// Fields of a frost block; the victim's type is kept beside it so that a record given to
// another actor is never taken for the victim.
struct frost_fields {
  static constexpr u32 countdown = 152, shake_pending = 156, victim = 160, victim_type = 164;
};
// A frozen actor's kept update, draw, contact and flags (+256 .. +268).
inline constexpr u32 kFrozenKeptUpdate = 0, kFrozenKeptDraw = 1, kFrozenKeptContact = 2, kFrozenKeptFlags = 3;

void shot_freeze_contact(u32 shot, u32 contact);
void freeze_from_root(u32 actor);
void freeze_tree_start(u32 actor);
void frozen_draw(u32 actor);
void freeze_release_from_root(u32 actor);
void freeze_tree_release(u32 actor);
void frost_block_update(u32 block);
void frost_block_draw(u32 block);
void frost_block_contact(u32 block, u32 contact);
void frost_block_shatter(u32 block);
void frost_block_burst(u32 block);
