// Sound effects placed by the view, plain sound effects, and the filled box.
#pragma once

#include "runtime/types.h"

// The rectangle record box_draw_filled hands on (not read by the renderer).
inline constexpr u32 box_rect_record = 0x463AE0;

// Plays the effect at the actor's place in the view: silent beyond 96 px to the sides and
// below and 64 px above, quieter by one per pixel beyond 160 px from the centre column,
// panned by one per pixel beyond 128 px.
void sfx_play_at_actor(u32 actor, u32 effect, i32 level, u32 fifth);
void sfx_play_at_actor_half(u32 actor, u32 effect, i32 level);
void sfx_play_at_actor_fixed(u32 actor, u32 effect);
void sfx_play(u32 effect, i32 level);
void box_draw_filled(i32 x, i32 y, i32 width, i32 height, u32 colour, u32 effect);
