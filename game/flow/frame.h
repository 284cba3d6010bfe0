// One frame of play: the world updated, the scene drawn, the frame paced, flushed and
// presented, the pause point passed, and the level or sub-state change tested.
#pragma once

#include "game/actors/actor.h"
#include "game/actors/actor_words.h"
#include "game/actors/pool.h"
#include "game/actors/tracks.h"
#include "game/flow/flow.h"  // level_change_kind, game_frozen, pause_screen_active, ...
#include "graphics/game_words.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> hub_active{0x4A2960};    // no player frame hook, no pause screen
inline constexpr guest_word<u32> draw_actors{0x4A2A24};   // non-zero: the actor lists are drawn
inline constexpr guest_word<u32> tiles_hidden{0x4A2A20};  // the tile layers neither drawn nor spliced
inline constexpr guest_word<u32> tracks_held{0x4A2AD0};   // the activation tracks stand still
inline constexpr guest_word<u32> fade_in_pending{0x4626F4};
// Published each frame for the tile drawing: word 5 of the level record.
inline constexpr guest_word<u32> tile_group_table{0x4A2AE8};

// The renderer's parallax switches (the view, camera and parallax origin words live with the
// graphics side's words).
inline constexpr guest_word<u32> parallax_enabled{0x4A2ACC};
inline constexpr guest_word<u32> parallax_origin_follows{0x4A2ABC};

// UI strings of the demo caption.
inline constexpr u32 kDemoCaptionFirst = 30, kDemoCaptionSecond = 31;

// Host words of the frame, set by the level set-up.
extern u32 g_frame_level_record;
extern u32 g_substate_at_level_start;
extern u32 g_level_change_check_off;  // the ending runs scenes of several level ids
extern u32 g_frame_ticks;

// 1 to go on, 0 when the level or the play sub-state changed during the frame.
u32 game_run_frame(u32 record);
