// The lines the game's subsystems write for level data they refuse or skip, "[tag] text" on
// standard error, and the end of the game for data it refuses (the status of refused data). A line
// the same as the one before is counted, not written again; the count comes before the next other
// line of any component, or at the end (platform/diag_lines.h).
#pragma once

#include <cstdarg>

void game_vline(const char* tag, const char* fmt, va_list ap);
[[noreturn]] void game_refuse_exit();
