#include "platform/diag_lines.h"

#include <errno.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace {

constexpr size_t kLineBytes = 320;
constexpr size_t kTagBytes = 32;

// Guarded by g_lines_lock, except that the count is taken (exchanged to 0) by whoever writes it,
// the signal path included: the tag only changes while the count is 0.
std::mutex g_lines_lock;
char g_last_line[kLineBytes];
char g_last_tag[kTagBytes];
std::atomic<unsigned long long> g_repeats{0};
static_assert(std::atomic<unsigned long long>::is_always_lock_free, "the signal path takes the count");
std::atomic<bool> g_installed{false};

// Straight to the descriptor: safe in a signal handler, and never back into the stream.
void write_all(const char* text, size_t n) {
  while (n > 0) {
    const ssize_t w = ::write(2, text, n);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return;
    text += w;
    n -= static_cast<size_t>(w);
  }
}

void append(char* out, size_t& at, size_t cap, const char* text) {
  for (; *text != '\0' && at < cap; ++text) out[at++] = *text;
}

// "[tag] the line above came N more times\n" when a count is pending; the formatting is safe in
// a signal handler.
void write_pending() {
  const unsigned long long n = g_repeats.exchange(0);
  if (n == 0) return;
  char digits[24];
  size_t d = 0;
  for (unsigned long long v = n; v != 0; v /= 10) digits[d++] = static_cast<char>('0' + v % 10);
  char out[kTagBytes + 64];
  size_t at = 0;
  append(out, at, sizeof out, "[");
  append(out, at, sizeof out, g_last_tag);
  append(out, at, sizeof out, "] the line above came ");
  while (d > 0 && at < sizeof out) out[at++] = digits[--d];
  append(out, at, sizeof out, " more times\n");
  write_all(out, at);
}

// The standard error stream's writes: any text ends the pending count, and the next counted
// line is written even when it is the same as the last one.
ssize_t stream_write(void* /*cookie*/, const char* text, size_t n) {
  std::lock_guard<std::mutex> hold(g_lines_lock);
  write_pending();
  g_last_line[0] = '\0';
  write_all(text, n);
  return static_cast<ssize_t>(n);
}

}  // namespace

void tov_diag_install() {
  if (g_installed.exchange(true)) return;
  cookie_io_functions_t io{};
  io.write = stream_write;
  FILE* stream = fopencookie(nullptr, "w", io);
  if (stream == nullptr) return;  // lines are still written, and counted ones still counted
  std::setvbuf(stream, nullptr, _IONBF, 0);
  std::fflush(stderr);
  stderr = stream;
  std::atexit(tov_diag_end_repeats);
}

void tov_diag_counted_line(const char* tag, const char* line) {
  tov_diag_install();
  std::lock_guard<std::mutex> hold(g_lines_lock);
  if (g_last_line[0] != '\0' && std::strcmp(line, g_last_line) == 0) {
    g_repeats.fetch_add(1);
    return;
  }
  write_pending();
  write_all(line, std::strlen(line));
  write_all("\n", 1);
  std::snprintf(g_last_line, sizeof g_last_line, "%s", line);
  std::snprintf(g_last_tag, sizeof g_last_tag, "%s", tag);
}

void tov_diag_end_repeats() {
  std::lock_guard<std::mutex> hold(g_lines_lock);
  write_pending();
  g_last_line[0] = '\0';
}

void tov_diag_end_repeats_in_signal() { write_pending(); }

void tov_diag_forget() {
  std::lock_guard<std::mutex> hold(g_lines_lock);
  g_repeats.store(0);
  g_last_line[0] = '\0';
  g_last_tag[0] = '\0';
}
