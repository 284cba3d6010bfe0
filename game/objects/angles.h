// Turns of an actor angle (0x1000000 per turn) by a quarter, a half and three quarters,
// kept within one turn for angles already within it.
#pragma once

#include "runtime/types.h"

i32 angle_minus_quarter(i32 angle);
i32 angle_minus_half(i32 angle);
// Named for the turn it makes: minus three quarters is plus a quarter.
i32 angle_plus_quarter(i32 angle);
