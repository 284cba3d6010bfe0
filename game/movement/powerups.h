// Power-ups and held items, the attack's shots and the player's sprite effects: their words
// and the game data tables they read.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Nonzero while the player's scale may change.
inline constexpr guest_word<u32> player_scaling_active{0x456B04};

// --- the power-up queue and sequence (the queue's other words are in movement.h)
inline constexpr guest_word<u32> player_powerup_sequence{0x4A0238};  // nonzero while it runs
inline constexpr guest_word<i32> player_powerup_step{0x4A0258};
inline constexpr guest_word<u32> player_shot_powerup{0x4A0248};
inline constexpr guest_word<i32> player_shot_mode{0x4A0234};  // 0-3
inline constexpr guest_word<u32> item_use_signal{0x458C88};   // a held non-power-up item was used
inline constexpr i32 kPowerupItemFirst = 57, kPowerupItemLast = 66;
inline constexpr i32 kUseOnlyPowerupItem = 234, kHealthItem = 304;
inline constexpr i32 kPowerupKindBase = 57;  // kind = item type - 57

// --- the attack's shots (game data by shot mode unless stated)
inline constexpr guest_word<i32> player_shot_spread_index{0x463AA4};  // 0-2, kept between attacks
inline constexpr u32 shot_kind_table = 0x45AA40;
inline constexpr u32 shot_sound_table = 0x45AA50;
inline constexpr u32 shot_speed_table = 0x45AA30;       // 8.8
inline constexpr u32 shot_spread_table = 0x45AA60;      // three angle offsets
inline constexpr u32 launch_quadrant_table = 0x45AA10;  // {vx, vy} by quarter turn
inline constexpr u32 launch_octant_table = 0x45A890;    // {vx, vy, angle} by 8 x flip + eighth
inline constexpr u32 launch_octant_table2 = 0x45A950;
// The launch switch of the game code: per state 20-59 a byte picking one of six case words,
// guest code addresses of the launch cases.
inline constexpr u32 launch_case_table = 0x422760;
inline constexpr u32 launch_case_words = 0x422748;
inline constexpr i32 kLaunchCaseFirstState = 20, kLaunchCaseStates = 40;
inline constexpr u32 kLaunchCaseWords = 6;
inline constexpr u32 kLaunchForward = 0x4225CF, kLaunchUp = 0x422635, kLaunchQuadrant = 0x42265F,
                     kLaunchOctant = 0x4226A3, kLaunchOctant2 = 0x4226F5;
inline constexpr i32 kShotModes = 4;

// --- the player's sprite effects
inline constexpr u32 kEffectCopyBytes = 516;  // a whole actor record on the guest stack
inline constexpr guest_word<i32> halo_colour_index{0x462E7C};
inline constexpr guest_word<i32> halo_timer{0x462E54};
inline constexpr guest_word<i32> halo_frame{0x462E8C};
inline constexpr guest_word<i32> shot_colour_index{0x4A0268};
inline constexpr guest_word<i32> shot_stripe_index{0x4A0250};
// The shot tint's 512 bytes of colours; its header word lies just before it.
inline constexpr u32 player_recolour_colours = 0x462E94;
inline constexpr guest_word<i32> jump_spark_countdown{0x4A0228};
inline constexpr guest_word<i32> trail_head{0x462E10};
inline constexpr guest_word<i32> trail_count{0x462E4C};
inline constexpr guest_word<i32> trail_frames_left{0x462E48};
inline constexpr guest_word<i32> trail_push_timer{0x462E44};
inline constexpr u32 kTrailSlots = 8;
inline constexpr guest_array<i32, kTrailSlots> trail_x{0x463550};
inline constexpr guest_array<i32, kTrailSlots> trail_y{0x463530};
inline constexpr guest_array<i32, kTrailSlots> trail_angle{0x4634F0};
inline constexpr guest_array<u32, kTrailSlots> trail_sprite_set{0x462E18};
inline constexpr guest_array<u32, kTrailSlots> trail_flags{0x463570};
inline constexpr guest_array<i32, kTrailSlots> trail_frame{0x462E58};
inline constexpr guest_array<i32, kTrailSlots> trail_anim{0x463510};
// Game data.
inline constexpr u32 player_blink_colours = 0x458B60;  // 4 draw colours by timer & 3
inline constexpr u32 halo_colour_list = 0x456888;      // draw colours, a 0 word ends it
inline constexpr u32 halo_mode_table = 0x458980;       // {x factor, y factor, x offset, y offset}
inline constexpr u32 shot_palette_table = 0x456AC8;    // palette records {header, colours to 0xFFFF}
inline constexpr u32 shot_tint_case_table = 0x4174F0;  // case words of the tint switch
inline constexpr u32 kTintBlend = 0x416A6C, kTintStripe = 0x416AFE;
inline constexpr u32 trail_push_interval = 0x457EE0;
inline constexpr u32 trail_colour_table = 0x456998;  // draw colour of image n, oldest first
inline constexpr u32 trail_jitter_table = 0x458AD8;  // 8 {dx, dy}
inline constexpr u32 trail_keep_pose = 0x458B70;
inline constexpr u32 kLowCopyColour = 0x810081;

// --- the power-up sequence display
inline constexpr guest_word<i32> powerup_step_timer{0x4A024C};
inline constexpr u32 powerup_glow_palette = 0x4632EC;    // 512 bytes, header before it
inline constexpr u32 powerup_freeze_palette = 0x4630E4;  // 512 bytes, header before it
// Game data.
inline constexpr u32 powerup_sequence_table = 0x4589D0;  // {frame, scale} by step
inline constexpr u32 powerup_hsv_table = 0x458A60;       // {hue, saturation, value} by kind
inline constexpr u32 powerup_glow_colour = 0x458B5C;
inline constexpr u32 powerup_freeze_colour = 0x458B74;
inline constexpr u32 powerup_step_interval = 0x45A6DC;
// The sequence's three switches of the game code: a byte table by kind picks a case word.
inline constexpr u32 powerup_collect_bytes = 0x417284, powerup_collect_words = 0x417254;
inline constexpr u32 powerup_grant_bytes = 0x41735C, powerup_grant_words = 0x417338;
inline constexpr u32 powerup_end_bytes = 0x41742C, powerup_end_words = 0x417410;
inline constexpr u32 kCollectWords = 12, kGrantWords = 9, kEndWords = 7;
inline constexpr u32 kLastPowerupKind = 177;
inline constexpr u32 kCollectHealth = 0x41637C, kCollectLife = 0x4163AE, kCollectVoice75 = 0x4163D0,
                     kCollectVoice93 = 0x4163DC, kCollectMaxHealth = 0x4163E8, kCollectFullHealth = 0x41640B,
                     kCollectStepSound = 0x416431, kCollectNothing = 0x416436;
inline constexpr u32 kGrantHalo = 0x4164A1, kGrantTrail = 0x4164C4, kGrantShot2 = 0x4164E7,
                     kGrantShot0 = 0x416513, kGrantShot1 = 0x416539, kGrantState4 = 0x41655D,
                     kGrantJump = 0x416569, kGrantShot3 = 0x41657F, kGrantNothing = 0x4165B2;
inline constexpr u32 kEndVoice92 = 0x4166DA, kEndVoice78 = 0x4166E9, kEndVoice82 = 0x416702,
                     kEndSound117 = 0x416711, kEndNothing = 0x4167A2;

// --- the draw handler's bubbles
inline constexpr guest_word<i32> bubble_last_frame{0x463590};
inline constexpr guest_word<i32> bubble_last_anim{0x462E40};
// Game data: {speed pair, speed pair of states with flag 0x100, first frame, draw colour}.
inline constexpr u32 bubble_spawn_tuning = 0x458B78;
inline constexpr u32 kBubbleLimit = 10;
