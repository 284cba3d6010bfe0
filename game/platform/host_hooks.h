// The host's hooks that the platform layer calls: the graphics hooks behind the display layer.
// Named stand-ins (in pending.cpp) until the host builds them.
#pragma once

#include "runtime/types.h"

// Host graphics hooks (named stand-ins until the host's graphics hooks are built: no picture is
// GPU-owned, so the host never performs a routine itself).
u32 tov_graphics_native_operation(u32 routine_entry);
void tov_graphics_cpu_access();
u32 tov_graphics_format();
u32 tov_graphics_create();
void tov_graphics_destroy();
u32 tov_graphics_resolution(u32 code, u32 depth_request);
void tov_graphics_flush();
[[noreturn]] void tov_graphics_forbidden();
void tov_graphics_pause_begin();
void tov_graphics_pause_end();
// Makes the stand-in refuse one known resolution code as well (tests; 0xFFFFFFFF: none).
void tov_graphics_standin_refuse(u32 code);
