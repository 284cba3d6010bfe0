// The player camera: the view's top-left corner in the level (16.16, the 320 x 240 view),
// declared in graphics/game_words.h because the host's view widening reads it too.
#pragma once

#include "graphics/game_words.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Forced scrolling per axis, 0 off.
inline constexpr guest_word<u32> camera_scroll_lock_x{0x455B8C};
inline constexpr guest_word<u32> camera_scroll_lock_y{0x455B90};

// The camera's offsets and mode from the player's state tables.
void camera_set_state_mode(u32 player);
// During forced scrolling keep the actor inside the view (a crushed player dies).
void camera_keep_in_view_x(u32 actor, u32 unused);
void camera_keep_in_view_y(u32 actor, u32 unused);
