// Small level objects: the level countdown the HUD shows, a pseudo-3D block drawn as two
// parallax faces joined by warped sides, a script actor pinned to its position, the marker that
// sets the activation tracks' edge, and empty handlers.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The countdown record (the pickups' tally, 0x4593C0, sits between its words).
inline constexpr guest_word<i32> countdown_remaining{0x4593BC};  // the HUD shows 0..99
inline constexpr guest_word<i32> countdown_state{0x4593C4};      // 0 idle, 2 running, 3 expired
inline constexpr guest_word<i32> countdown_spare{0x4593C8};
inline constexpr i32 kCountdownRunning = 2, kCountdownExpired = 3;
inline constexpr i32 kCountdownFrames = 30;  // one count a second
inline constexpr i32 kNeverCulled = 0x30000000;

inline constexpr u32 kDepthBlockFlags = 0x10080;

void countdown_notify(u32 actor, u32 code);
void countdown_update(u32 actor);
void depth_block_create(u32 actor);
void depth_block_update(u32 actor);
void depth_block_draw(u32 actor);
void depth_block_contact(u32 actor, u32 contact);
void script_draw_pinned(u32 actor);
void track_edge_marker_run(u32 actor);
void level_object_empty_handler();
