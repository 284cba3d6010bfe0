/*
 * Formats printf-style arguments into one line tagged "collision"; the refusing variant then calls
 * game_refuse_exit and does not return.
 */
#include "game/collision/diag.h"

#include <cstdarg>

#include "game/platform/refuse.h"

void collision_line(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  game_vline("collision", fmt, ap);
  va_end(ap);
}

void collision_refuse(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  game_vline("collision", fmt, ap);
  va_end(ap);
  game_refuse_exit();
}
