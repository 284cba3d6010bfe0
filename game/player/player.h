// The player: one actor driven by a table-driven machine of 90 states, its creation, contact,
// hurt, death and lives, the level-start and level-end states and its idle animation sets.
#pragma once

#include "game/actors/actor_words.h"
#include "game/collision/solid.h"  // the sensor and side-contact words the state machine clears
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr i32 kPlayerStates = 90;
inline constexpr u32 kSpecialLevel = 68;  // the level in which standing ignores the pad

// The nine per-state tables of the game data: 90 words each, back to back.
inline constexpr u32 player_state_camera_x = 0x456B08;
inline constexpr u32 player_state_camera_y = 0x456C70;
inline constexpr u32 player_state_camera_param = 0x456DD8;
inline constexpr u32 player_state_body_offset = 0x456F40;
inline constexpr u32 player_state_draw_param = 0x4570A8;
inline constexpr u32 player_state_flags = 0x457210;
inline constexpr u32 player_state_enter_table = 0x457378;
inline constexpr u32 player_state_update_table = 0x4574E0;
inline constexpr u32 player_state_names = 0x457648;

// player_state_flags bits.
inline constexpr u32 kStateDoubleStep = 0x1;
inline constexpr u32 kStateNotDrawn = 0x4;
inline constexpr u32 kStateDrawnLast = 0x8;
inline constexpr u32 kStateNoForcedAttach = 0x10;
inline constexpr u32 kStatePairA = 0x80;
inline constexpr u32 state_camera_mode(u32 flags) { return flags >> 28; }

// Word `state` of one of the tables; a state outside 0..89 is fatal.
u32 player_state_word(u32 table, i32 state);

// --- the state machine (player_actor is the actor engine's word)
inline constexpr guest_word<i32> player_hurt_pause{0x4A2878};
inline constexpr guest_word<i32> player_hurt_pause_freezes{0x4A2840};
inline constexpr guest_word<i32> player_health{0x4A281C};
inline constexpr guest_word<i32> player_max_health{0x456AFC};
inline constexpr guest_word<i32> player_lives{0x456B00};
inline constexpr guest_word<u32> player_leave_request{0x462E38};
inline constexpr guest_word<u32> player_hit_flag{0x4A2850};
inline constexpr guest_word<i32> player_item_resume{0x459498};
inline constexpr guest_word<u32> player_attach_request{0x4A2870};
inline constexpr guest_word<u32> player_attached{0x4A2828};
inline constexpr guest_word<i32> player_quip_timer{0x462E78};
inline constexpr guest_array<u32, 7> player_quip_groups{0x458960};  // game data
inline constexpr guest_word<u32> player_pair_b_request{0x4A284C};
inline constexpr guest_word<u32> player_landed_flag{0x4A27F8};
inline constexpr guest_word<u32> player_hotspot_a1{0x462E84};
inline constexpr guest_word<u32> player_hotspot_a2{0x462E88};
inline constexpr guest_word<u32> player_hotspot_b1{0x4630D8};
inline constexpr guest_word<u32> player_hotspot_b2{0x4630DC};
// Per-frame contact words of the collision code, cleared after the state step.
inline constexpr guest_word<u32> player_contact_word{0x4A2824};
inline constexpr guest_word<u32> player_forced_attach{0x4A2880};  // request
inline constexpr guest_word<u32> player_bump_value{0x4A2890};
inline constexpr guest_word<u32> player_forced_attach_enabled{0x4A285C};
inline constexpr guest_word<u32> player_camera_mode3{0x4A2858};  // 1 in camera mode 3
inline constexpr guest_word<i32> exit_request_case{0x456AF8};
inline constexpr guest_word<i32> exit_request_checkpoint{0x456AF4};
inline constexpr guest_word<i32> exit_request_level{0x456AF0};
inline constexpr guest_word<i32> exit_case{0x456AE4};
inline constexpr guest_word<i32> exit_case_taken{0x456AE8};
inline constexpr guest_word<i32> exit_level{0x456AD8};
inline constexpr guest_word<u32> player_puff_count{0x4632E4};
inline constexpr guest_word<u32> player_puff_countdown{0x462E3C};
// Words the states set during one step for routines later in the frame.
inline constexpr guest_word<u32> player_idle_input_done{0x4A0240};
inline constexpr guest_word<u32> player_ground_step_done{0x4A021C};
inline constexpr guest_word<u32> player_look_latch{0x4A0220};  // state 6 read the pad this frame
inline constexpr guest_word<u32> player_push_input_done{0x4A0230};
// Frames of the walk turn by its countdown (game data, seven words).
inline constexpr guest_array<i32, 7> player_turn_frames{0x45AA80};
// The level-exit switch of the game data: per case 0-4 a guest code address of its action.
inline constexpr u32 level_exit_switch = 0x415E68;
inline constexpr u32 kExitLeave = 0x415CA1, kExitToHub = 0x415CA8, kExitWarpOut = 0x415C94;

// --- creation and contact
inline constexpr guest_word<u32> player_held_item{0x4A2888};
inline constexpr guest_word<u32> player_carried_object{0x4A2838};
inline constexpr guest_word<u32> player_bounce_flag{0x462E50};
inline constexpr guest_word<u32> player_cling_disabled{0x458C78};
inline constexpr guest_word<u32> player_create_word2{0x4A2854};
inline constexpr guest_word<u32> idle_at_start_flag{0x4A0260};
inline constexpr u32 player_second_format = 0x458C58;  // debug formats
inline constexpr u32 player_second_at_format = 0x458C3C;
inline constexpr u32 kHotSpotTypeA = 302, kHotSpotTypeB = 303;
inline constexpr i32 kHotSpotAnimA = 92, kHotSpotAnimB = 93;
inline constexpr u32 kPlayerList = 4;

// --- hurt and leaving
inline constexpr guest_word<u32> player_score{0x4A23C4};
inline constexpr guest_word<u32> player_collectibles{0x4A2808};
inline constexpr u32 player_no_hub_format = 0x458C20;

// --- warp-in and warp-out: the warp_effect record (active, then the two spin scales)
inline constexpr guest_word<u32> warp_active{0x455BE4};
inline constexpr guest_word<i32> spin_scale_x{0x455BE8};
inline constexpr guest_word<i32> spin_scale_y{0x455BEC};
inline constexpr guest_word<i32> level_start_kind{0x456AE0};
inline constexpr u32 warp_arrival_table = 0x4588D8;    // 13 words
inline constexpr u32 warp_departure_table = 0x458898;  // up to 14 words, a 0 ends it
inline constexpr u32 kWarpDepartureWords = 14;
inline constexpr u32 collectible_bit_table = 0x4588D0;  // 3 bytes

// --- grabs and push-offs: the game's computed jumps by wall pose (a byte table of cases into
// a jump table of code addresses) and the push-off rows
inline constexpr u32 wall_grab_case_bytes = 0x41422C;  // 15 bytes
inline constexpr u32 wall_grab_case_jumps = 0x414210;  // 4 words
inline constexpr u32 kWallGrabNone = 0x414181, kWallGrabLeftWall = 0x414199, kWallGrabCeiling = 0x4141C3,
                     kWallGrabRightWall = 0x4141E5;
inline constexpr u32 solid_grab_case_bytes = 0x414320;  // 13 bytes
inline constexpr u32 solid_grab_case_jumps = 0x41430C;  // 3 words
inline constexpr u32 kSolidGrabLowerA = 0x4142E1, kSolidGrabLowerB = 0x4142F7, kSolidGrabNone = 0x4142FE;
#pragma pack(push, 1)
struct push_off_row {
  u32 directions;  // kPushOff* bits
  i32 turn;        // 1/256 of a turn, an eighth of it per update
  u32 vertical_first;
};
#pragma pack(pop)
static_assert(sizeof(push_off_row) == 12);
inline constexpr u32 push_off_table = 0x4587D8;  // 16 rows by wall pose
inline constexpr u32 kPushOffLeft = 0x1000, kPushOffRight = 0x100, kPushOffUp = 0x10, kPushOffDown = 0x1,
                     kPushOffUpByPad = 0x10000;

// --- idle sets
inline constexpr guest_word<u32> idle_set_loaded{0x4A2A10};
inline constexpr guest_word<u32> idle_set_loading{0x463A2C};
inline constexpr guest_word<u32> idle_set_number{0x463A34};
inline constexpr guest_word<u32> idle_set_result{0x463A30};
inline constexpr guest_word<u32> idle_set_blocks{0x463A38};
inline constexpr u32 idle_set_built_format = 0x45A198;
inline constexpr guest_array<u8, 15> idle_set_table{0x45AA70};  // game data

// The level id checked against the level tables (fatal outside 0..143).
u32 player_checked_level(i32 id);
inline u32 player_checked_level(u32 id) { return player_checked_level(static_cast<i32>(id)); }

void player_update(u32 a);
void player_state_step(u32 a);

void player_create(u32 a);
void player_contact(u32 a, u32 record);
void player_contact_grab(u32 a, u32 record);
void player_empty_handler();

void player_hurt();
void player_die();
void player_leave_level();
void player_reset_stats();
void player_reset_new_game();
void player_frame_hook();

void idle_set_request(u32 n);
void idle_set_queue(u32 n);
u32 idle_set_poll();
void idle_set_free();
