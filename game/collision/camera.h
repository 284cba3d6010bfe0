// The player camera: the view's top-left corner in the level.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// 16.16 top-left corner of the 320 x 240 view.
inline constexpr guest_word<i32> camera_position_x{0x4A2A38};
inline constexpr guest_word<i32> camera_position_y{0x4A2A1C};

// Forced scrolling per axis, 0 off.
inline constexpr guest_word<u32> camera_scroll_lock_x{0x455B8C};
inline constexpr guest_word<u32> camera_scroll_lock_y{0x455B90};

// The camera's offsets and mode from the player's state tables.
void camera_set_state_mode(u32 player);
// During forced scrolling keep the actor inside the view (a crushed player dies).
void camera_keep_in_view_x(u32 actor, u32 unused);
void camera_keep_in_view_y(u32 actor, u32 unused);
