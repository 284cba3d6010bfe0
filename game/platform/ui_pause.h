// The UI thread's half of the pause handshake: stops the game at its next frame end (or pauses
// the movie), and lets it go on.
#pragma once

#include "runtime/types.h"

void app_pause_game();
void app_resume_game();
// Its guest entry address, by which the host knows it, is graphics/game_words.h's
// kAppResumeGameEntry.
