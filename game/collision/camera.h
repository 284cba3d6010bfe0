// The player camera: the view's top-left corner in the level (16.16, the 320 x 240 view),
// declared in graphics/game_words.h because the host's view widening reads it too.
#pragma once

#include "graphics/game_words.h"
