// Words of the game that the host graphics hooks and the game code both read. graphics/ sits
// below the game, so they are declared here, once, and the game uses these declarations.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The level being played (an index of the level tables).
inline constexpr guest_word<u32> level_id{0x4A2964};
// The loaded level's record (source, map, map blocks, attribute set, tile pages, timers, ...).
inline constexpr guest_word<u32> level_record{0x4A2990};
// The game data's word holding the intro's level record.
inline constexpr guest_word<u32> intro_level_record{0x455B84};

// --- the display layer's state ------------------------------------------------------------
// Non-zero while the game switches display modes: the host draws nothing meanwhile.
inline constexpr guest_word<u32> display_switching{0x451040};
// The platform layer's own copy of the video-memory address, used by its flip.
inline constexpr guest_word<u32> video_memory_base{0x487F70};
inline constexpr guest_word<u32> pause_state{0x4A294C};  // 0 running, 1 requested, 2 parked
inline constexpr u32 kPauseParked = 2;                   // the pause picture is shown
// Set while the paused-in-background banner is up.
inline constexpr guest_word<u32> banner_on_screen{0x4A295C};
// The flip counter: incremented by every flip.
inline constexpr guest_word<u32> fps_frame_count{0x487A90};
// Non-zero while the intro level is loaded; the game may not be left meanwhile.
inline constexpr guest_word<u32> title_return_lock{0x4A2958};
// The replaced display layer's surface word, resolution code and pixel-format words.
inline constexpr guest_word<u32> display_surface{0x451030};
inline constexpr guest_word<u32> display_resolution{0x451038};
inline constexpr guest_word<u32> created_pixel_format{0x49FB8C};
inline constexpr guest_word<u32> display_pixel_format{0x454FC8};
inline constexpr u32 kPixelFormat565 = 0x565;
// Banner pictures of the game's data; the first pixel of each is its transparent key.
inline constexpr u32 pause_banner_picture = 0x4517F0;  // 138 x 27
inline constexpr u32 banner_picture = 0x453510;        // 160 x 21

// Entry addresses of the game routines that offer their work to the host first (the keys of
// its native operations).
inline constexpr u32 kAppResumeGameEntry = 0x405240;
inline constexpr u32 kDisplayClearFrameEntry = 0x409FE0;
inline constexpr u32 kSavePausePictureEntry = 0x4053A0;
inline constexpr u32 kDrawBannerEntry = 0x405450;
inline constexpr u32 kVramResetEntry = 0x444C90;
inline constexpr u32 kVramFillRectEntry = 0x444D10;
inline constexpr u32 kVramUploadRectEntry = 0x4451E0;

// --- the packet arena ---------------------------------------------------------------------
// The game's own 70,000-byte block of packets; the host may move the arena into its storage.
inline constexpr u32 packet_block_start = 0x46DC40;
inline constexpr u32 packet_block_end = 0x47EDB0;
inline constexpr guest_word<u32> packet_arena_end{0x4A2ADC};
inline constexpr guest_word<u32> packet_arena_start{0x4A2AE0};
inline constexpr guest_word<u32> packet_arena_next{0x4A2AE4};

// --- the view and the camera (16.16 unless stated) -----------------------------------------
inline constexpr guest_word<u32> view_origin_x{0x4A2974};
inline constexpr guest_word<u32> view_origin_y{0x4A2988};
inline constexpr guest_word<u32> parallax_origin_x{0x4A293C};
inline constexpr guest_word<u32> parallax_origin_y{0x4A2978};
// Half of this frame's whole-pixel movement of the view, signed 16-bit pixels.
inline constexpr guest_word<i16> view_half_step_x{0x4A2A96};
inline constexpr guest_word<i16> view_half_step_y{0x4A2A94};
inline constexpr guest_word<i32> camera_position_x{0x4A2A38};
inline constexpr guest_word<i32> camera_position_y{0x4A2A1C};

// --- level data the widening reads ------------------------------------------------------
// Address of the level's array of activation-track addresses, and its length.
inline constexpr guest_word<u32> activation_track_table{0x4A2A78};
inline constexpr guest_word<u32> activation_track_count{0x4626FC};
// The first object group of the loaded map: 8-byte {sprite set, placements} entries, whose
// placement parameters the widening reads.
inline constexpr guest_word<u32> object_definitions{0x4A2934};
// 24-byte entries by actor type; word 0 is the type's first handler.
inline constexpr u32 actor_type_table = 0x45CA38;
inline constexpr u32 kActorTypeEntryBytes = 24;
// The placement spawner (a track's handler) and the screen-lock barrier's handler.
inline constexpr u32 actor_spawn_placed_entry = 0x419870;
inline constexpr u32 screen_lock_barrier_entry = 0x40FE00;

// The tile layers' side chains: four head cells (back current, back in-between, front current,
// front in-between) and their four tail words.
inline constexpr u32 tile_layer_heads = 0x46BC58;
inline constexpr u32 tile_layer_tails = 0x46BC68;
