// The guest C runtime in its least form: the part of the user's executable that runs after the
// game's WinMain, and the few library functions the game code calls. Its start-up routine is
// in game/app/crt_startup.h.
#pragma once

#include <initializer_list>

#include "runtime/types.h"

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

// printf: formats a guest text with 32-bit arguments (through the Windows formatter, so within
// its 1,024-byte bound) onto the standard output.
void crt_printf(u32 format, std::initializer_list<u32> args = {});
