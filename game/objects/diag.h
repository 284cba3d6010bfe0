// The level objects' diagnostic lines, their refusal of broken level data and their fatal
// errors for broken invariants of the game's own state.
#pragma once

#include "runtime/types.h"

void objects_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// One line, then the game's exit code for level data it cannot use.
[[noreturn]] void objects_refuse(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The game's diagnostics of its objects, in our own words: sent to the debugger output only
// while the game's debug-print switch is on.
void objects_debug(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// A level id used as an index: 0..143, else fatal naming the routine.
u32 objects_level_index(u32 id, const char* word, const char* routine);
