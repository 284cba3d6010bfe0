// Screen set-up, the backdrop and its static noise: the two display buffers' settings records,
// the clear colour or the static grid every frame starts with.
#pragma once

#include "runtime/guest_mem.h"
#include "runtime/types.h"

// Display settings records (20 bytes) and draw settings records (92 bytes) of buffers 0 and 1.
inline constexpr u32 display_settings_records[2] = {0x46A560, 0x46A574};
inline constexpr u32 draw_settings_records[2] = {0x46A588, 0x46A5E4};
