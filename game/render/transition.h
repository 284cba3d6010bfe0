// Leaving a level: two wipes over the static while the next level loads, or the static loading
// screen when no lives are left.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// The wipes' parameters in the game's data.
inline constexpr guest_word<u32> wipe_close_colour{0x460F48};
inline constexpr guest_word<i32> wipe_close_divisor{0x460F4C};
inline constexpr guest_word<u32> wipe_line_colour{0x460F50};
inline constexpr guest_word<i32> wipe_line_divisor{0x460F54};
inline constexpr guest_word<i32> wipe_line_angle_step{0x460F58};
inline constexpr guest_word<i32> wipe_line_size_end{0x460F5C};
inline constexpr guest_word<i32> wipe_line_size_start{0x460F60};
inline constexpr guest_word<i32> wipe_line_scale_numerator{0x460F64};
inline constexpr guest_word<i32> wipe_line_size_step{0x460F68};
inline constexpr u32 kWipeEffect = 0x1F001F00;  // opaque rectangles
inline constexpr i32 kWipeSpriteAnim = 23;

void transition_run();
void transition_wipe_close();
void transition_wipe_line();
