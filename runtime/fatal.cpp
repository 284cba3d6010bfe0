#include "platform/fatal.h"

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

namespace {
// The platform layer's fatal errors end the same way as the emulation's.
[[noreturn]] void platform_fatal(const char* message) { hle_fatal("%s", message); }
[[maybe_unused]] const bool g_platform_fatal_installed = (tov_platform_set_fatal(platform_fatal), true);
}  // namespace
