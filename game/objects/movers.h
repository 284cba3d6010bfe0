// Placed movers: animated props, platforms and hazards gliding along byte paths, the start
// marker that hands the player its checkpoint, and objects swinging on sine or triangle waves.
// Their speeds, paths, amplitudes and phases are the level's object definitions.
#pragma once

#include "runtime/types.h"

// The path objects' draw handler: the simple sprite draw, by address for other objects' parts.
inline constexpr u32 kPathObjectDrawEntry = 0x43CFB0;

// The frame speed a placement without one and without scripts gets: a quarter frame.
inline constexpr i32 kMoverDefaultFrameSpeed = 0x4000;

// Handlers of the animated prop.
void prop_anim_init(u32 actor);
void prop_anim_update(u32 actor);
void prop_anim_draw(u32 actor);
// Handlers of the path platforms and hazards (scripted or following a frame's path).
void path_object_init(u32 actor);
void path_platform_update(u32 actor);
void path_platform_contact(u32 actor, u32 contact);
void path_hazard_update(u32 actor);
void path_hazard_contact(u32 actor, u32 contact);
void path_object_draw(u32 actor);
void frame_path_platform_init(u32 actor);
void frame_path_platform_update(u32 actor);
void frame_path_hazard_init(u32 actor);

// The start marker's notify handler.
void start_marker_init(u32 actor);

// The oscillating object.
void oscillator_init(u32 actor);
void oscillator_update(u32 actor);
// sin(k / 256 turn), 16.16, from the quarter wave as the oscillator folds it.
i32 oscillator_sine(u32 k);
