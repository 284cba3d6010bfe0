// One frame of play: the world updated, the scene drawn, the frame paced, flushed and
// presented, the pause point passed, and the level or sub-state change tested.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// How the level ends: 1 a fade to black over 10 frames, 3 a cut, else the transition.
inline constexpr guest_word<u32> level_change_kind{0x4A2A7C};
inline constexpr guest_word<u32> frame_counter{0x4A2AC8};  // 4 at level start
// A freeze count: while non-zero nothing moves and the pause screen may run.
inline constexpr guest_word<u32> game_frozen{0x455C4C};
// The in-game pause screen's kind while it shows (tile animation and scene drawing stop).
inline constexpr guest_word<u32> pause_kind{0x4A288C};
inline constexpr guest_word<u32> hub_active{0x4A2960};    // no player frame hook, no pause screen
inline constexpr guest_word<u32> draw_actors{0x4A2A24};   // non-zero: the actor lists are drawn
inline constexpr guest_word<u32> tiles_hidden{0x4A2A20};  // the tile layers neither drawn nor spliced
inline constexpr guest_word<u32> tracks_held{0x4A2AD0};   // the activation tracks stand still
inline constexpr guest_word<u32> fade_in_pending{0x4626F4};
inline constexpr guest_word<u32> frame_flash_off{0x4A2948};  // 1: the pending fade-in is not started
// Non-zero: the chains are not cut back to the backdrop after presenting. The player's pause
// button reads the same word as its "pause allowed" switch.
inline constexpr guest_word<u32> keep_backdrop_chain{0x455C48};
inline constexpr guest_word<u32> player_actor{0x4A27FC};
// Published each frame for the tile drawing: word 5 of the level record.
inline constexpr guest_word<u32> tile_group_table{0x4A2AE8};

// The view, the camera and the parallax words the renderer reads (16.16 unless stated).
inline constexpr guest_word<u32> view_origin_x{0x4A2974};
inline constexpr guest_word<u32> view_origin_y{0x4A2988};
inline constexpr guest_word<i16> view_half_step_x{0x4A2A96};  // whole pixels
inline constexpr guest_word<i16> view_half_step_y{0x4A2A94};
inline constexpr guest_word<u32> parallax_enabled{0x4A2ACC};
inline constexpr guest_word<u32> parallax_origin_follows{0x4A2ABC};
inline constexpr guest_word<u32> parallax_origin_x{0x4A293C};
inline constexpr guest_word<u32> parallax_origin_y{0x4A2978};
inline constexpr guest_word<i32> camera_position_x{0x4A2A38};
inline constexpr guest_word<i32> camera_position_y{0x4A2A1C};

// The actor engine's lists and the per-frame walker words it publishes.
inline constexpr u32 kActorLists = 10;
inline constexpr u32 actor_list_headers = 0x4A28A0;  // 12 bytes each
inline constexpr guest_word<u32> actor_update_walker{0x458ED4};
inline constexpr guest_word<u32> actor_draw_walker{0x458ED8};
inline constexpr u32 kActorListUpdateEntry = 0x40EF40;
inline constexpr u32 kActorListDrawEntry = 0x40EFA0;
// Fields of the actor engine's 516-byte actor record that the flow reads and writes.
inline constexpr u32 kActorBytes = 516;
enum : u32 {
  kActorSpriteSet = 12,
  kActorAnim = 80,
  kActorFrame = 84,
  kActorUpdate = 92,  // the update handler
  kActorFlags = 108,
  kActorPendingState = 116,
  kActorX = 120,  // 16.16
  kActorY = 124,
  kActorColour = 188,
  kActorAngle = 196,  // 0x1000000 per turn
  kActorScaleX = 200,
  kActorScaleY = 204,
};
// The level's activation tracks: an array of track addresses and its length.
inline constexpr guest_word<u32> activation_track_table{0x4A2A78};
inline constexpr guest_word<i32> activation_track_count{0x4626FC};

// UI strings of the demo caption.
inline constexpr u32 kDemoCaptionFirst = 30, kDemoCaptionSecond = 31;

// Host words of the frame, set by the level set-up.
extern u32 g_frame_level_record;
extern u32 g_substate_at_level_start;
extern u32 g_level_change_check_off;  // the ending runs scenes of several level ids
extern u32 g_frame_ticks;

// 1 to go on, 0 when the level or the play sub-state changed during the frame.
u32 game_run_frame(u32 record);
