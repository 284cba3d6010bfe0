// The player camera: look-ahead bands chosen by the player's state, smoothed step limits,
// forced scrolling and the map clamp.
#pragma once

#include "graphics/game_words.h"  // camera_position_x/_y
#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<u32> camera_follow_enabled{0x4A2A04};
// The camera at the start of the last follow, and the follow's own move.
inline constexpr guest_word<i32> camera_previous_x{0x4A29FC};
inline constexpr guest_word<i32> camera_previous_y{0x4A297C};
inline constexpr guest_word<i32> camera_motion_x{0x4A2A30};
inline constexpr guest_word<i32> camera_motion_y{0x4A2A34};
inline constexpr guest_word<i32> camera_player_previous_x{0x4A292C};
inline constexpr guest_word<i32> camera_player_previous_y{0x4A2928};
// Copied from the player's state every frame.
inline constexpr guest_word<i32> camera_offset_x{0x4A2984};
inline constexpr guest_word<i32> camera_offset_y{0x4A2938};
inline constexpr guest_word<i32> camera_step_x{0x455B94};
inline constexpr guest_word<i32> camera_step_y{0x455B98};
inline constexpr guest_word<u32> player_camera_mode{0x462D30};
inline constexpr guest_word<i32> camera_player_state{0x462D34};
inline constexpr guest_word<u32> camera_player_support{0x462E08};
inline constexpr guest_word<i32> camera_target_x{0x462D44};
inline constexpr guest_word<i32> camera_target_y{0x462D4C};
// 0 reset; 1 mode 0 holds its vertical band at line 180; 2 settled.
inline constexpr guest_word<u32> camera_settle{0x457E80};

#pragma pack(push, 1)
// Screen lines {low, high} of a band, from the view's top-left corner.
struct camera_band {
  i32 low, high;
  bool operator==(const camera_band&) const = default;
};
#pragma pack(pop)
static_assert(sizeof(camera_band) == 8);
inline constexpr u32 camera_band_left = 0x455B9C;  // the mode's bands
inline constexpr u32 camera_band_right = 0x455BA4;
inline constexpr u32 camera_band_vertical = 0x455BAC;
inline constexpr u32 camera_band_x = 0x455BB4;  // the active bands
inline constexpr u32 camera_band_y = 0x455BBC;
inline constexpr u32 camera_next_left = 0x455BC4;  // what the active bands take at a switch
inline constexpr u32 camera_next_right = 0x455BCC;
inline constexpr u32 camera_next_up = 0x455BD4;
inline constexpr u32 camera_next_down = 0x455BDC;
inline camera_band band_at(u32 a) { return guest_read<camera_band>(a); }
inline void set_band(u32 a, camera_band b) { guest_write(a, b); }

// A ring of words with its running sum and wrapping index.
struct camera_history {
  u32 ring, sum, index, words;
};
inline constexpr camera_history camera_dx_history{0x462D50, 0x462D48, 0x457E8C, 8};
inline constexpr camera_history camera_dy_history{0x462D70, 0x462D3C, 0x457E88, 2};
inline constexpr camera_history camera_xlimit_history{0x462CB0, 0x462D38, 0x457E84, 32};
inline constexpr camera_history camera_ylimit_history{0x462D88, 0x462D40, 0x462D80, 32};
void history_push(const camera_history& h, i32 v);
inline i32 history_sum(const camera_history& h) { return guest_read<i32>(h.sum); }

// Game data: flag words for camera_set_target_lines by orientation index, and a switch that
// fills the next bands at once.
inline constexpr u32 camera_orientation_lines_table = 0x457E98;
inline constexpr guest_word<u32> camera_bands_immediate{0x457ED8};

void camera_set_state_mode(u32 player);
void camera_set_target_lines(u32 flags);
void camera_follow();
