// Routines and words of other subsystems that the collision code uses and that are not built
// yet: each routine is a named stand-in (game/collision/pending.cpp), declared here until its
// owner's header takes it.
#pragma once

#include "game/actors/actor_words.h"  // player_actor
#include "runtime/guest_mem.h"
#include "runtime/types.h"

void player_hurt(u32 actor);
void player_die();
// Pushes the player out of the tile map.
void player_push_out(u32 actor);
// ENTER of the player's state 78, clinging to a solid actor.
void player_enter_state78(u32 actor);

// The player's words.
inline constexpr guest_word<u32> player_carrier{0x4A2864};       // the solid it rides, 0 none
inline constexpr guest_word<u32> player_camera_mode3{0x4A2858};  // 1 in camera mode 3
inline constexpr guest_word<u32> player_cling_disabled{0x458C78};
inline constexpr u32 player_state_flags = 0x457210;  // 90 words by state
inline constexpr u32 kStateMayCling = 0x2000000;
inline constexpr u32 kStateTrailDoubles = 0x1;  // the trail power-up doubles the camera's steps
inline constexpr i32 kPlayerStates = 90;
// The per-state tables the camera reads, 90 words each.
inline constexpr u32 player_state_camera_x = 0x456B08;      // horizontal step limit
inline constexpr u32 player_state_camera_y = 0x456C70;      // vertical step limit
inline constexpr u32 player_state_camera_param = 0x456DD8;  // horizontal offset of the tracked point
inline constexpr u32 player_state_body_offset = 0x456F40;
inline constexpr guest_word<u32> player_trail_powerup{0x4A0264};
// The game's debug level; above 2 the solids trace their landings.
inline constexpr guest_word<i32> debug_log_level{0x455C54};
