#include "game/platform/refuse.h"

#include <cstdio>
#include <cstring>

#include "game/flow/loader.h"
#include "game/platform/crt.h"
#include "runtime/reset.h"

namespace {

// The last line written and how often it came again since: a script repeating a refused command
// would otherwise write the same line up to a million times a frame.
char g_last_line[320];
char g_last_tag[32];
unsigned long long g_repeats = 0;

void write_repeats() {
  if (g_repeats == 0) return;
  std::fprintf(stderr, "[%s] the line above came %llu more times\n", g_last_tag, g_repeats);
  g_repeats = 0;
}

void lines_reset() {
  g_last_line[0] = '\0';
  g_last_tag[0] = '\0';
  g_repeats = 0;
}
TOV_ON_RESET(lines_reset);

}  // namespace

void game_vline(const char* tag, const char* fmt, va_list ap) {
  char text[sizeof g_last_line];
  const int head = std::snprintf(text, sizeof text, "[%s] ", tag);
  std::vsnprintf(text + head, sizeof text - static_cast<size_t>(head), fmt, ap);
  if (std::strcmp(text, g_last_line) == 0) {
    ++g_repeats;
    return;
  }
  write_repeats();
  std::fprintf(stderr, "%s\n", text);
  std::memcpy(g_last_line, text, sizeof text);
  std::snprintf(g_last_tag, sizeof g_last_tag, "%s", tag);
}

void game_refuse_exit() {
  write_repeats();
  std::fflush(stderr);
  crt_exit(kLoaderExitCode);
}
