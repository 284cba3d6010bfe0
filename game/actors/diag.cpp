#include "game/actors/diag.h"

#include <cstdarg>

#include "game/actors/anim_script.h"
#include "game/platform/refuse.h"

// A line (written, or counted as a repeat of the one before) takes about 45 jumps' time: a
// script's refused command or spawn is charged it, so that a loop of refusals keeps the frame's
// bound of time too.
constexpr u32 kLineUnits = 48;

void actor_line(const char* fmt, ...) {
  script_work_done(kLineUnits);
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
