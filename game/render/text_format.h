// The game's own printf-style formatter for on-screen text: '-' and '0' flags, a decimal width,
// size prefixes that change nothing, and three conversions; any other conversion byte prints a
// signed decimal number.
#pragma once

#include "runtime/types.h"

// The two-byte text of the value 0 ("0" and its terminator) in the game's data.
inline constexpr u32 number_zero_text = 0x4610C4;
// The line buffer of text_print: at most 99 characters and the terminator are formatted.
inline constexpr u32 kTextLineBytes = 100;

// Formats into buffer from 4-byte argument slots at `arguments`, one slot per conversion; the
// output is cut at 99 characters and always terminated. Returns buffer.
u32 text_format(u32 buffer, u32 format, u32 arguments);
// The digits of value and a terminator: signed in radix 10, unsigned (lower-case digits) in
// the others; a radix outside 2..36 counts as 10. Returns buffer.
u32 text_format_number(u32 buffer, u32 value, u32 radix);
