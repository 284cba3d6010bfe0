// The scripted camera of sequences: keeps up to three actors in view with an averaged zoom and
// centre, inside a fixed arena, and registers the projected actors with the unscaled map.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

inline constexpr guest_word<i32> camera_mode{0x45B114};
inline constexpr guest_word<u32> camera_target_b{0x463D80};
inline constexpr guest_word<u32> camera_target_c{0x463D7C};
inline constexpr guest_word<u32> camera_target_chosen{0x45B09C};
inline constexpr guest_word<i32> camera_zoom_min{0x45B118};
inline constexpr guest_word<i32> camera_zoom_max{0x45B11C};
// 16 words each, oldest first.
inline constexpr guest_array<i32, 16> zoom_history{0x463FA0};
inline constexpr guest_array<i32, 16> centre_history_x{0x463E58};
inline constexpr guest_array<i32, 16> centre_history_y{0x463E18};
// The view of the last follow, which projected draw handlers cull against.
inline constexpr guest_word<i32> script_view_left{0x463F10};
inline constexpr guest_word<i32> script_view_right{0x463F98};
inline constexpr guest_word<i32> script_view_top{0x463F14};
inline constexpr guest_word<i32> script_view_bottom{0x463E0C};

// Modes with their own choice of targets or placement.
inline constexpr i32 kCameraModePlayer = 101, kCameraModeTargetB = 102, kCameraModeChosen = 103;
inline constexpr i32 kCameraModeThree = 104, kCameraModePinLeft = 105, kCameraModePinRight = 106;

void camera_mode_step();
void camera_script_follow(u32 a, u32 b, u32 c);
void camera_centre_x(i32 a, i32 b, i32 c, u32 code);
void camera_centre_y(i32 a, i32 b, i32 c, u32 code);
void camera_script_reset();
// The shift that registers projected actors with the unscaled map, for a view at cam and a
// projection centre c under factor g.
i32 script_shift_x(i32 cam_x, i32 centre_x, i32 g);
i32 script_shift_y(i32 cam_y, i32 centre_y, i32 g);
