// Words and routines of other subsystems that the level objects use: their owners' headers.
#pragma once

#include "game/actors/sequence.h"       // sequence_timer_a: 1 when a collectible was taken
#include "game/collision/projection.h"  // camera_apply_projection
#include "game/flow/cycle.h"
#include "game/flow/flow.h"          // checkpoint_number, play_substate, level_change_kind
#include "game/movement/movement.h"  // player_proximity_voice, player_take_item
#include "game/player/player.h"      // level_start_kind, player_health/_max_health, player_collectibles
#include "game/render/fade.h"        // fade_start
#include "game/render/sprites.h"     // sprite_draw_actor_simple
#include "game/render/tiles.h"       // tile_cell_at
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<i32> level_restart_word{0x4A2A40};
inline constexpr guest_word<u8> game_progress_flags{0x4579D1};
inline constexpr guest_word<i32> player_entry_x{0x4A280C};  // the start anchor
inline constexpr guest_word<i32> player_entry_y{0x4A2810};
