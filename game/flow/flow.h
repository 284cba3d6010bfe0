// The game flow's words and routines that the platform layer meets: the game thread's main
// loop and its half of the pause handshake.
#pragma once

#include "graphics/game_words.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> game_thread_alive{0x4A2A84};  // 1 inside game_main, not parked
inline constexpr guest_word<u32> game_quit_request{0x4A2A80};  // 1 back to the title, 2 end
inline constexpr guest_word<u32> game_mode{0x4A2970};          // a pause is granted in modes 2 and 6
inline constexpr guest_word<u8> game_abort_request{0x4A2A8C};  // 1: leave the game for the title
inline constexpr guest_word<u32> current_level{0x4A2A98};      // 63 is the title level
inline constexpr guest_word<u32> sequence_hold{0x456018};      // the game walks the player (the hub)
inline constexpr guest_word<u32> demo_running{0x4A2A0C};
inline constexpr guest_word<u8> front_menu_active{0x45633C};  // the title menu or password entry runs
inline constexpr u32 kTitleLevel = 63;
// Advanced by the frame step (the drawn actors keep the value of their last draw).
inline constexpr guest_word<i32> frame_counter{0x4A2AC8};
// Run flags set at level start from the sound switches of the settings.
inline constexpr guest_word<u32> effects_enabled{0x455C08};
inline constexpr guest_word<u32> voice_enabled{0x455C0C};
inline constexpr guest_word<u32> music_enabled{0x455C10};
inline constexpr guest_word<u32> level_second_bundle_open{0x4A298C};  // 1 while it is open
inline constexpr guest_word<u32> level_second_bundle{0x455B78};       // its bundle record
// Password codes: eight letters and a zero, decoded by a new game; the first three bytes of
// the table scramble the three bytes a code spells.
inline constexpr guest_array<char, 9> password_buffer{0x4A0200};
inline constexpr guest_array<u8, 4> password_xor_table{0x45ABA8};

// The game thread's main loop.
u32 game_main(u32 start_param);

// UI thread: asks the game thread to park at its next frame end and waits until it has (or a
// quit request came). 1 when the pause was set up, 0 in a game mode that allows none.
u32 game_pause_wait();
// Game thread, at the end of every frame loop's frame: parks while a pause holds.
void game_pause_point();
// UI thread: lets a parked game thread go on.
void game_pause_release();

// Words of play that the actors and the player read and write.
inline constexpr guest_word<u32> game_frozen{0x455C4C};    // nonzero: the player and tracks wait
inline constexpr guest_word<u32> play_substate{0x455C3C};  // nonzero ends the level
inline constexpr guest_word<u32> level_change_kind{0x4A2A7C};
inline constexpr guest_word<u32> pause_screen_active{0x4A288C};
inline constexpr guest_word<u32> pause_request{0x4A27E8};
inline constexpr guest_word<u32> keep_backdrop_chain{0x455C48};  // the player may pause while set
inline constexpr guest_word<u32> side_level_active{0x4A2AC0};
inline constexpr guest_word<i32> side_level_return{0x4A2944};
inline constexpr guest_word<u32> demo_mode{0x455C1C};
inline constexpr guest_word<u32> player_keep_lives_switch{0x455C24};
inline constexpr guest_word<u32> player_no_hurt_switch{0x455C28};
inline constexpr guest_word<i32> checkpoint_number{0x456ADC};
inline constexpr guest_word<u32> fade_in_suppressed{0x4A2948};
inline constexpr guest_word<u32> level_idle_set{0x4A2980};

// The values of play_substate: 0 text screen, 1 level play, 2 intro, 3 ending, 4 demo,
// 5 replay the current level; any other value ends the game. Player, enemy and menu code
// write it too.
enum : i32 {
  kSubstateText = 0,
  kSubstateLevel = 1,
  kSubstateIntro = 2,
  kSubstateEnding = 3,
  kSubstateDemo = 4,
  kSubstateReplay = 5,
  kSubstateLeave = -1,
};
// Movie names of the game data.
inline constexpr u32 opening_movie_name = 0x455EE0;
inline constexpr u32 second_movie_name = 0x455ED0;
inline constexpr u32 closing_movie_name = 0x455EC0;
// The page of the text screen (set by the title menu and the level end); 0 or 1.
extern u32 g_text_screen_number;

// One game, from set-up to teardown, and its sub-state loop.
void game_run();
void game_run_substates();

// The pad's configurable button-map entries are the identity while menus read the pad.
inline constexpr guest_array<u8, 8> button_map_saved{0x4561C0};
void menu_buttons_identity();
void menu_buttons_restore();
