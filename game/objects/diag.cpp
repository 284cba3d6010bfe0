#include "game/objects/diag.h"

#include <cstdarg>
#include <cstdio>

#include "game/flow/loader.h"
#include "game/objects/progress.h"
#include "game/platform/crt.h"
#include "runtime/hle.h"

namespace {
void vline(const char* fmt, va_list ap) {
  char text[256];
  std::vsnprintf(text, sizeof text, fmt, ap);
  std::fprintf(stderr, "[objects] %s\n", text);
}
}  // namespace

void objects_line(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vline(fmt, ap);
  va_end(ap);
}

void objects_refuse(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vline(fmt, ap);
  va_end(ap);
  std::fflush(stderr);
  crt_exit(kLoaderExitCode);
}

u32 objects_level_index(u32 id, const char* word, const char* routine) {
  if (id >= kLevelIds) hle_fatal("%s: %s %d is no level id (0..%u)", routine, word, static_cast<i32>(id), kLevelIds - 1);
  return id;
}
