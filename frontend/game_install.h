// The game folder: its default name, the check of an existing folder and, on an interactive
// first run, the import of a store installation chosen by the user. Nothing is overwritten:
// the copy is staged beside the destination, verified file by file, then moved into place by
// one rename that never replaces.
#pragma once

#include "runtime/types.h"

// "Tov", relative to the current directory; 0, or -1 when it does not fit.
int tov_default_game_folder(char* buffer, u64 size);
// 0 ready, 1 the user cancelled the import, -1 failure (after its messages).
int tov_prepare_game(const char* folder, int interactive);
// Imports source into the absent destination; 0, or -1 with the message filled in.
int tov_install_game(const char* source, const char* destination, char* message, u64 size);
// The "Tov setup" error box.
void tov_setup_error(const char* text);

// Runs just before the verified copy is moved into place; does nothing in the program. Tests
// link their own to act in that moment.
void tov_install_before_commit(const char* staging, const char* destination);
