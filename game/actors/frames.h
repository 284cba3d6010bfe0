// Animation frames and hot spots: an actor's frame record from its sprite set, attachment
// points of the frame turned by the actor's flips, scale and angle, and drawing with a
// borrowed animation, frame and position.
#pragma once

#include <cstddef>

#include "game/flow/sprite_set.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The engine reads a sprite_set's animations (per animation its frame slots, a 0 slot ending
// each), has_table as its range-check word (non-zero: anim and frame numbers are checked),
// reserved as its number of animations and table as its per-animation frame counts; and a
// frame's boxes word as its hot-spot table {highest set, address of the sets}.
inline constexpr u32 kFrameHotSpots = offsetof(sprite_frame, boxes);

// The quarter wave of the game's sine table: 65 16.16 values, sin(k / 256 turn), k = 0..64.
inline constexpr u32 sine_quarter_wave = 0x45A5C8;
inline constexpr u32 kQuarterWaveEntries = 65;

// Debug formats of the game data (argument: the actor's type).
inline constexpr u32 frame_bad_anim_format = 0x458FB0;
inline constexpr u32 frame_bad_frame_format = 0x458F78;
inline constexpr u32 saved_frame_bad_anim_format = 0x459018;
inline constexpr u32 saved_frame_bad_frame_format = 0x458FE8;

// True when `frame` names a frame record in guest memory. A frame word of data (a slot of an
// animation) is followed only where this holds: the lookups below answer 0, no frame, for one
// that names nothing.
inline bool frame_record_ok(u32 frame) { return frame != 0 && guest_span_ok(frame, sizeof(sprite_frame)); }

// Frame record of the actor's anim and frame, or 0; the end slot gives the first frame.
u32 actor_current_frame(u32 actor);
// As actor_current_frame, but 0 for the end slot.
u32 actor_current_frame_or_null(u32 actor);
// As actor_current_frame; the end slot also resets frame to 0.
u32 actor_current_frame_wrapped(u32 actor);
// As actor_current_frame for the snapshot's anim and frame.
u32 actor_saved_frame(u32 actor);
// Hot spot `index` of set `set` of the current frame, flipped, scaled and turned, into the
// 16.16 guest words out_x and out_y; 1 when it exists, else 0 and nothing written.
u32 actor_frame_hot_spot(u32 actor, u32 set, u32 index, u32 out_x, u32 out_y);
// Draws the actor with the given animation, frame and position, then restores its own.
void actor_draw_frame_at(u32 actor, i32 anim, i32 frame, i32 x, i32 y);

// sin and cos of k 256ths of a turn (any k), 16.16, from the quarter wave.
i32 sine_steps(i32 k);
inline i32 cosine_steps(i32 k) { return sine_steps(static_cast<i32>(static_cast<u32>(k) + 64)); }
