#include "game/actors/diag.h"

#include <cstdarg>

#include "game/platform/refuse.h"

void actor_line(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  game_vline("actors", fmt, ap);
  va_end(ap);
}

void actor_refuse(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  game_vline("actors", fmt, ap);
  va_end(ap);
  game_refuse_exit();
}
