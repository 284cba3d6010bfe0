#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "runtime/hle.h"

void hle_fatal(const char* fmt, ...) {
  std::fputs("[win32hle] FATAL: ", stderr);
  va_list ap;
  va_start(ap, fmt);
  std::vfprintf(stderr, fmt, ap);
  va_end(ap);
  std::fputc('\n', stderr);
  std::fflush(stderr);
  std::abort();
}
