// Routines and words of other subsystems that the level objects use and whose owners have not
// declared them yet: the routines are named stand-ins (pending.cpp), declared here until their
// owners' headers take them.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The game flow's level words.
inline constexpr guest_word<i32> checkpoint_number{0x456ADC};  // entry point asked for, 0 or less none
inline constexpr guest_word<i32> level_start_kind{0x456AE0};   // 1: the start position is set
inline constexpr guest_word<i32> play_substate{0x455C3C};      // the level exit kind
inline constexpr guest_word<i32> level_change_kind{0x4A2A7C};  // the level-end request
inline constexpr guest_word<i32> level_restart_word{0x4A2A40};
inline constexpr guest_word<u8> game_progress_flags{0x4579D1};
// The player's words.
inline constexpr guest_word<i32> player_start_x{0x4A282C};  // -1 unset
inline constexpr guest_word<i32> player_start_y{0x4A2830};
inline constexpr guest_word<i32> player_entry_x{0x4A280C};  // the start anchor
inline constexpr guest_word<i32> player_entry_y{0x4A2810};
inline constexpr guest_word<i32> player_health{0x4A281C};
inline constexpr guest_word<i32> player_max_health{0x456AFC};
inline constexpr guest_word<i32> player_collectibles{0x4A2808};  // the HUD's count
inline constexpr guest_word<i32> sequence_timer_a{0x458C7C};     // 1 when a collectible was taken

// The renderer front end.
void sprite_draw_actor_simple(u32 actor);
void fade_start(u32 frames, u32 c0, u32 c1, u32 c2, u32 c3, u32 c4, u32 c5);
// Address of the map cell word under the point, 0 over an unallocated block.
u32 tile_cell_at(u32 map, i32 x, i32 y);
// The collision code.
void camera_apply_motion(u32 actor);
// The player's code.
void player_take_item(u32 actor);
void player_proximity_voice(u32 actor, u32 group);
