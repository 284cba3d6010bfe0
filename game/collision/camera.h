// The camera words, shake, culling of far actors, the keep-in-view rules of forced scrolling
// and the squeeze rule they share with the tile handlers.
#pragma once

#include "graphics/game_words.h"  // camera_position_x/_y, which the host's view widening reads too
#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Per axis: 0 the camera follows; 0x7FFFFFFF it holds; else added every frame.
inline constexpr guest_word<i32> camera_scroll_lock_x{0x455B8C};
inline constexpr guest_word<i32> camera_scroll_lock_y{0x455B90};
inline constexpr guest_word<i32> camera_shake_x{0x4A2A90};
inline constexpr guest_word<i32> camera_shake_y{0x4A2940};
// The camera position saved around a shaken frame.
inline constexpr guest_word<i32> camera_unshaken_x{0x4A2A9C};
inline constexpr guest_word<i32> camera_unshaken_y{0x4A2A2C};

// Keeps the camera inside the current level's map (each axis first raised to 0); maps
// narrower than the view leave it negative.
void camera_clamp_to_map();
void camera_apply_shake();
void camera_remove_shake();
u32 camera_cull_actor(u32 actor);
u32 camera_keep_in_view_x(u32 actor, u32 callback);
u32 camera_keep_in_view_y(u32 actor, u32 callback);
void camera_crush_actor(u32 actor);
// The camera's offsets and mode from the player's state tables.
void camera_set_state_mode(u32 player);
