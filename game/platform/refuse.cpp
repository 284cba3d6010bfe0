#include "game/platform/refuse.h"

#include <cstdio>

#include "game/flow/loader.h"
#include "game/platform/crt.h"
#include "platform/diag_lines.h"
#include "runtime/reset.h"

namespace {

constexpr size_t kLineBytes = 320;

void lines_reset() { tov_diag_forget(); }
TOV_ON_RESET(lines_reset);

}  // namespace

void game_vline(const char* tag, const char* fmt, va_list ap) {
  // A script repeating a refused command would otherwise write the same line up to a million
  // times a frame: the line writer counts a line the same as the one before.
  char text[kLineBytes];
  const int head = std::snprintf(text, sizeof text, "[%s] ", tag);
  std::vsnprintf(text + head, sizeof text - static_cast<size_t>(head), fmt, ap);
  tov_diag_counted_line(tag, text);
}

void game_refuse_exit() {
  std::fflush(stderr);
  crt_exit(kLoaderExitCode);
}
