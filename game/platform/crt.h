// The guest C runtime in its least form: the part of the user's executable that runs before
// and after the game's WinMain, and the few library functions the game code calls.
#pragma once

#include "runtime/types.h"

// The start-up routine, entered at the booted image's entry address: the module handle, the
// command tail behind the program name and the show command go to app_main, whose result
// goes to crt_exit.
[[noreturn]] void crt_startup();

// The command tail of a command line: the program name (quoted or up to the first blank)
// and the blanks after it skipped. Guest address inside the same text.
u32 crt_command_tail(u32 command_line);

// exit: runs the registered exit handlers, last registered first, then ExitProcess(code).
[[noreturn]] void crt_exit(u32 code);
// atexit: registers a guest function for crt_exit; 0 on success, -1 when the table is full.
i32 crt_atexit(u32 handler);

// The C runtime's own linear-congruential generator (seed 1 until srand), apart from the
// game's random state: results 0..0x7FFF.
void crt_srand(u32 seed);
i32 crt_rand();

// C-locale case folding of one character.
i32 crt_tolower(i32 c);

// Text to double: blanks, sign, digits, a fraction and an exponent, as far as they form a
// number; 0.0 when none does. Reads the guest text up to its terminator.
double crt_atof(u32 text);
