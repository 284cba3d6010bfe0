/*
 * Copies the host's format text into guest scratch for the debug print, then releases it; does
 * nothing while printing is off.
 */
#include "game/render/report.h"

#include <cstring>

#include "game/platform/ui_strings.h"
#include "runtime/memory.h"

void render_report(const char* format, std::initializer_list<u32> args) {
  if (debug_print_enabled == 0) return;
  const u32 mark = hle_scratch_mark();
  app_debug_printf(hle_scratch_copy(format, static_cast<u32>(std::strlen(format) + 1)), args);
  hle_scratch_release(mark);
}
