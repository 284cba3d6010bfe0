#include "game/movement/diag.h"

#include <cstdarg>
#include <cstdio>

void movement_line(const char* fmt, ...) {
  char text[256];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(text, sizeof text, fmt, ap);
  va_end(ap);
  std::fprintf(stderr, "[movement] %s\n", text);
}
