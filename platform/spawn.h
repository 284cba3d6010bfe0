// Running another program of the desktop.
#pragma once

#include "platform/types.h"

// Runs argv[0], found on the search path, with its standard output collected in out (size bytes
// with the terminator; line ends kept). Its exit status; -2 when the program is not installed;
// -1 when it could not be started, did not exit normally or wrote more than fits.
int tov_spawn_capture(const char* const argv[], char* out, u64 size);
