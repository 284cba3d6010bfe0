// The nine logical keys the game hears (arrows, X, Z, C, V, Escape), each driven by the host
// keyboard through the bindings and by the first game controller (d-pad, left stick, bound
// buttons). The game gets a key event only when the merged state of a key changes; buttons
// held across a menu change or into a button capture are blocked until released.
#pragma once

#include "runtime/types.h"

// Starts host controller input (0, or -1 after its message) and notes the menu state.
int tov_gamepad_init(int headless);
// The keyboard side of logical key index (0..8): held or not; then the changes are sent.
void tov_gamepad_key(int index, int down);
// One controller poll (nothing off the thread that owns host input).
void tov_gamepad_pump();
// Releases every key the game saw pressed and closes controller input.
void tov_gamepad_shutdown();
