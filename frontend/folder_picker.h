// The first-run folder picker: the desktop's own folder chooser, run as a separate program.
#pragma once

#include "runtime/types.h"

// 0 with the chosen folder in path, 1 when the user cancelled, -1 with a message on failure.
int tov_pick_game_folder(char* path, u64 path_size, char* message, u64 size);
