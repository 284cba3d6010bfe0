// The movement code's diagnostic lines, and the checked reads of game data that only the
// executable's image may hold.
#pragma once

#include "runtime/types.h"

void movement_line(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// As movement_line, once per (site, value) until the next reset.
void movement_line_once(u32 site, u32 value, const char* fmt, ...) __attribute__((format(printf, 3, 4)));

// [at, at + bytes) inside the booted image.
bool movement_in_image(u32 at, u32 bytes);
// The word at `at`; one outside the image is fatal, naming `what`.
u32 movement_image_word(u32 at, const char* what);
u16 movement_image_u16(u32 at, const char* what);
