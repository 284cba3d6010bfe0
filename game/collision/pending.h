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
// The game's debug level; above 2 the solids trace their landings.
inline constexpr guest_word<i32> debug_log_level{0x455C54};
