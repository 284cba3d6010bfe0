// The player camera: the view's top-left corner in the level.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// 16.16 top-left corner of the 320 x 240 view.
inline constexpr guest_word<i32> camera_position_x{0x4A2A38};
inline constexpr guest_word<i32> camera_position_y{0x4A2A1C};
