// The level play cycle: a level's data loaded (or kept for a checkpoint retry), its start
// sequence, the per-level reset, the frame loop and the level's end; the intro and the ending
// are variants of it with their own level records.
#pragma once

#include "game/flow/flow.h"         // checkpoint_number, side_level_active and _return
#include "game/objects/progress.h"  // level_progress
#include "game/player/player.h"     // player_lives, player_health, player_max_health
#include "game/switch_cases.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr i32 kReloadLevel = 1000;  // after a game over: the next play reloads

// level_attr byte 0 flags and byte 1 bits.
inline constexpr u32 kAttrBonusLevel = 0x80, kAttrHasIntro = 0x40, kAttrNotOrdinary = 0x20;
inline constexpr u32 kAttrKeepMusic = 0x01;

inline constexpr guest_word<u32> arrival_marker_number{0x456AEC};
inline constexpr guest_word<i32> player_start_x{0x4A282C};
inline constexpr guest_word<i32> player_start_y{0x4A2830};
// Zero-terminated lists of scene level ids of the ending: all eight levels complete, or not.
inline constexpr u32 ending_scenes_complete = 0x455C68;
inline constexpr u32 ending_scenes_other = 0x455CAC;
inline constexpr u32 kEndingCheckedLevels[8] = {28, 29, 30, 31, 62, 136, 137, 138};
// Game data of the track set-up: the tracks' window margin and spawn margin.
inline constexpr guest_word<i32> track_window_margin{0x455B70};
inline constexpr guest_word<i32> track_spawn_margin{0x455B74};
// The game's jump table of the seven pause commands 2-8.
inline constexpr u32 pause_command_cases =
    switch_cases::words_of(switch_cases::case_switch::pause_command_cases);
inline constexpr u32 kPauseCommandDone = 11;

// Host words of the cycle (read by the player, the menus and the pause screen).
extern i32 g_resident_level;  // -1 none
extern u32 g_level_prepared;
extern u32 g_game_over_flag;  // set by the player code when the last life is lost
extern u32 g_bonus_return_checkpoint;
extern u32 g_last_ordinary_level;
extern u32 g_intro_enabled;                       // 0 skips the intro levels
extern u32 g_intro_backdrop;                      // 1: the backdrop is made static before it is drawn
extern i32 g_camera_origin_x, g_camera_origin_y;  // 16.16 screen point of the player
extern u32 g_playing_track;                       // 0 none
extern u8 g_pause_command;                        // 2-8 pending, 11 done

// The level record the cycle loads levels into, and the main bundle's record.
u32 level_main_record();
u32 level_main_bundle();

void level_play();
void level_load();
void level_prepare();
void level_unload();
void level_open_bundles();
void level_close_bundles();
void level_run();
void level_finish(u32 record);
void level_init_state(u32 record);
void level_update_music(u32 stop);
void level_restart_tracks();
void level_draw_backdrop();
void level_apply_pause_command();
// 1 once the level was entered as a bonus level.
u8 level_bonus_marker(u32 id);
void game_run_intro();
void game_run_ending();
// The pause command's action, 0-6, from the game's case table; -1 for another value.
i32 pause_command_action(u8 command);
// Applies action 0-6 (99 lives that a death keeps, a power-up, no hurt) in the player's words.
void pause_command_apply(i32 action);
// Between polls of a wait: the machine released for 1 ms. False once a quit is requested.
bool flow_wait();
