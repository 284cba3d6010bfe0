// Bad data seen by the renderer goes to the game's debug print only; callers are never told.
#pragma once

#include <initializer_list>

#include "runtime/types.h"

// Formats `format` (a host text, the game's own format rules) with 32-bit arguments through
// the game's debug print.
void render_report(const char* format, std::initializer_list<u32> args = {});
