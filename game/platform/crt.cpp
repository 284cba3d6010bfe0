#include "game/platform/crt.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/platform/ui_strings.h"
#include "runtime/guest_mem.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/startup.h"
#include "runtime/win32_records.h"

namespace {

constexpr u32 kExitHandlersMax = 32;     // what the C standard guarantees
constexpr u32 kStdOutput = 0xFFFFFFF5u;  // STD_OUTPUT_HANDLE
constexpr u32 kPrintBytes = 1025;        // the formatter's 1,024 characters and the terminator

u32 g_crt_exit_handlers[kExitHandlersMax];
u32 g_crt_exit_count = 0;
u32 g_crt_rand_seed = 1;

void crt_reset() {
  g_crt_exit_count = 0;
  g_crt_rand_seed = 1;
}
TOV_ON_RESET(crt_reset);

}  // namespace

void crt_exit(u32 code) {
  // A handler may register another; it runs too, before the ones registered earlier.
  while (g_crt_exit_count > 0) recomp_icall(g_crt_exit_handlers[--g_crt_exit_count]);
  win32_call<"ExitProcess">(code);
  std::abort();  // ExitProcess does not return
}

i32 crt_atexit(u32 handler) {
  if (g_crt_exit_count >= kExitHandlersMax) return -1;
  g_crt_exit_handlers[g_crt_exit_count++] = handler;
  return 0;
}

void crt_srand(u32 seed) { g_crt_rand_seed = seed; }

i32 crt_rand() {
  g_crt_rand_seed = g_crt_rand_seed * 214013u + 2531011u;
  return static_cast<i32>((g_crt_rand_seed >> 16) & 0x7FFF);
}

i32 crt_tolower(i32 c) { return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c; }

double crt_atof(u32 text) {
  if (text == 0) return 0.0;
  // Only the decimal form counts (no hexadecimal, infinity or NaN texts): copy the longest
  // prefix that has it and let the host convert exactly that.
  std::string n;
  u32 p = text;
  auto digits = [&] {
    size_t k = 0;
    for (; rd8(p) >= '0' && rd8(p) <= '9'; ++p, ++k) n.push_back(static_cast<char>(rd8(p)));
    return k;
  };
  while (rd8(p) == ' ' || (rd8(p) >= '\t' && rd8(p) <= '\r')) ++p;
  if (rd8(p) == '+' || rd8(p) == '-') n.push_back(static_cast<char>(rd8(p++)));
  size_t mantissa = digits();
  if (rd8(p) == '.') {
    n.push_back('.');
    ++p;
    mantissa += digits();
  }
  if (mantissa == 0) return 0.0;
  if (rd8(p) == 'e' || rd8(p) == 'E') {
    const size_t keep = n.size();
    const u32 at = p;
    n.push_back('e');
    ++p;
    if (rd8(p) == '+' || rd8(p) == '-') n.push_back(static_cast<char>(rd8(p++)));
    if (digits() == 0) {
      n.resize(keep);
      p = at;
    }
  }
  return std::strtod(n.c_str(), nullptr);
}

void crt_printf(u32 format, std::initializer_list<u32> args) {
  const u32 mark = hle_scratch_mark();
  const u32 words = app_scratch_words(args);
  const u32 out = hle_scratch(kPrintBytes);
  const u32 length = app_format_bounded(out, kPrintBytes, format, words);
  if (length != 0) {
    const u32 written = hle_scratch(4);
    win32_call<"WriteFile">(win32_call<"GetStdHandle">(kStdOutput), out, length, written, 0);
  }
  hle_scratch_release(mark);
}
