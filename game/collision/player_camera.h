// The player camera: look-ahead bands chosen by the player's state, smoothed step limits,
// forced scrolling and the map clamp.
#pragma once

#include "graphics/game_words.h"  // camera_position_x/_y
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> camera_follow_enabled{0x4A2A04};
// The camera at the start of the last follow, and the follow's own move.
inline constexpr guest_word<i32> camera_previous_x{0x4A29FC};
inline constexpr guest_word<i32> camera_previous_y{0x4A297C};
inline constexpr guest_word<i32> camera_motion_x{0x4A2A30};
inline constexpr guest_word<i32> camera_motion_y{0x4A2A34};
