#include "game/actors/diag.h"

#include <cstdarg>
#include <cstdio>

#include "game/flow/loader.h"
#include "game/platform/crt.h"

namespace {
void vline(const char* fmt, va_list ap) {
  char text[256];
  std::vsnprintf(text, sizeof text, fmt, ap);
  std::fprintf(stderr, "[actors] %s\n", text);
}
}  // namespace

void actor_line(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vline(fmt, ap);
  va_end(ap);
}

void actor_refuse(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  vline(fmt, ap);
  va_end(ap);
  std::fflush(stderr);
  crt_exit(kLoaderExitCode);
}
