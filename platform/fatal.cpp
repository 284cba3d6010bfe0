/*
 * Formats a fatal message into a fixed buffer, passes it to the handler held in one atomic
 * pointer, and without a handler prints it and aborts.
 */
#include "platform/fatal.h"

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

namespace {
std::atomic<tov_fatal_handler> g_fatal_handler{nullptr};
}  // namespace

void tov_platform_set_fatal(tov_fatal_handler handler) { g_fatal_handler.store(handler); }

void tov_platform_fatal(const char* fmt, ...) {
  char message[512];
  va_list ap;
  va_start(ap, fmt);
  std::vsnprintf(message, sizeof message, fmt, ap);
  va_end(ap);
  // Should the handler return, the abort below still ends the process.
  if (const tov_fatal_handler h = g_fatal_handler.load()) h(message);
  std::fprintf(stderr, "[host] FATAL: %s\n", message);
  std::fflush(stderr);
  std::abort();
}
