// Table-driven actors: a small ENTER/UPDATE state machine from two tables of the game data,
// with a fractional frame rate, the falling or resting object's states, and a draw rotated
// and stretched by a phase all such actors share.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr u32 actor_state_enter_table = 0x45B608;   // by pending_state
inline constexpr u32 actor_state_update_table = 0x45B618;  // by state
inline constexpr guest_word<i32> draw_spin_phase{0x4642A4};
inline constexpr guest_word<u8> draw_spin_switch{0x4A02A8};

void actor_state_step(u32 actor);
void actor_state_fall_enter(u32 actor);
void actor_state_fall_update(u32 actor);
void actor_state_rest_enter(u32 actor);
void actor_state_empty_a(u32 actor);
void actor_state_empty_b(u32 actor);
void actor_draw_phase_spin(u32 actor);
