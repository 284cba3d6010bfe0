// Host services of the program: current directory, settings path, crash handler, clocks.
#pragma once

#include "runtime/types.h"

// The current directory with '/' separators; 0, or -1 after
// "[tov] cannot resolve working directory: %s".
int tov_host_working_directory(char* buffer, u64 size);
