// The UI thread's half of the pause handshake: stops the game at its next frame end (or pauses
// the movie), and lets it go on.
#pragma once

#include "runtime/types.h"

void app_pause_game();
void app_resume_game();
// The guest entry address of app_resume_game, by which the host knows it.
inline constexpr u32 kAppResumeGameEntry = 0x405240;
