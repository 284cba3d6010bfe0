/*
 * Formats the level objects' messages and sends them to the game log, to a refusal exit or to the
 * debugger.
 */
#include "game/objects/diag.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "game/objects/progress.h"
#include "game/platform/refuse.h"
#include "game/platform/ui_strings.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"

void objects_line(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  game_vline("objects", fmt, ap);
  va_end(ap);
}

void objects_refuse(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  game_vline("objects", fmt, ap);
  va_end(ap);
  game_refuse_exit();
}

u32 objects_level_index(u32 id, const char* word, const char* routine) {
  // The id is unsigned, so one test also catches negatives: -1 arrives as 0xFFFFFFFF and is
  // printed as -1.
  if (id >= kLevelIds)
    hle_fatal("%s: %s %d is no level id (0..%u)", routine, word, static_cast<i32>(id), kLevelIds - 1);
  return id;
}

void objects_debug(const char* fmt, ...) {
  if (debug_print_enabled == 0) return;
  // Longer messages are cut to 259 characters plus the terminator.
  char text[260];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  const u32 mark = hle_scratch_mark();
  win32_call<"OutputDebugStringA">(hle_scratch_copy(text, static_cast<u32>(std::strlen(text) + 1)));
  hle_scratch_release(mark);
}
