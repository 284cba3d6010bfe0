// The guest C runtime's start-up: the part of the user's executable that runs before the
// game's WinMain. The rest of the C runtime is in game/platform/crt.h.
#pragma once

#include "runtime/types.h"

// The start-up routine, entered at the booted image's entry address: the module handle, the
// command tail behind the program name and the show command go to app_main, whose result
// goes to crt_exit.
[[noreturn]] void crt_startup();

// The command tail of a command line: the program name (quoted or up to the first blank)
// and the blanks after it skipped. Guest address inside the same text.
u32 crt_command_tail(u32 command_line);
