// The multimedia-timer tick and control reading.
#pragma once

#include "runtime/types.h"

// Not built yet (named stand-ins).
void timer_tick(u32 timer_id, u32 message, u32 user, u32 reserved1, u32 reserved2);
u32 input_read_controls(u32 mode);
