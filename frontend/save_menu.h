// The Video Deck save menu: the host's modal menu over the game that uses, erases and copies
// the three password decks, its one-message notice, and the modal loop the Options menu runs
// in. The game's title and password screens reach it through the hooks below.
#pragma once

#include "frontend/save_store.h"
#include "runtime/types.h"

// The deck file beside the settings file; the pump function runs every round of a menu. 0, or
// -1 after a "[saves]" line.
int tov_save_init(const char* settings_path, void (*pump)());
void tov_save_shutdown();
// The store the menu keeps (tests and the harness read it).
tov_deck_store* tov_save_store();
int tov_save_take_close_request();
