#include "game/platform/refuse.h"

#include <cstdio>

#include "game/flow/loader.h"
#include "game/platform/crt.h"

void game_vline(const char* tag, const char* fmt, va_list ap) {
  char text[256];
  std::vsnprintf(text, sizeof text, fmt, ap);
  std::fprintf(stderr, "[%s] %s\n", tag, text);
}

void game_refuse_exit() {
  std::fflush(stderr);
  crt_exit(kLoaderExitCode);
}
