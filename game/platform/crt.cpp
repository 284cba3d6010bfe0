#include "game/platform/crt.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "game/platform/app.h"
#include "runtime/guest_mem.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/startup.h"
#include "runtime/win32_records.h"

namespace {

constexpr u32 kSwShowDefault = 10;
constexpr u32 kStartfUseShowWindow = 1;
constexpr u32 kExitHandlersMax = 32;  // what the C standard guarantees

u32 g_crt_exit_handlers[kExitHandlersMax];
u32 g_crt_exit_count = 0;
u32 g_crt_rand_seed = 1;

void crt_reset() {
  g_crt_exit_count = 0;
  g_crt_rand_seed = 1;
}
TOV_ON_RESET(crt_reset);

// Entered through the dispatch table at the image's entry address, which only the booted
// image knows.
void crt_startup_entry() {
  g_cur_func = recomp_host_entry();
  crt_startup();
}
const recomp_entry_routine g_crt_registered = recomp_set_entry_routine({&crt_startup_entry, "crt_startup"});

}  // namespace

u32 crt_command_tail(u32 p) {
  if (p == 0) return 0;
  if (rd8(p) == '"') {
    // A quoted program name may hold blanks; the quote that closes it is skipped too.
    ++p;
    while (rd8(p) != 0 && rd8(p) != '"') ++p;
    if (rd8(p) == '"') ++p;
  } else {
    while (rd8(p) > ' ') ++p;
  }
  while (rd8(p) != 0 && rd8(p) <= ' ') ++p;
  return p;
}

void crt_startup() {
  const u32 instance = win32_call<"GetModuleHandleA">(0);
  const u32 line = win32_call<"GetCommandLineA">();
  const u32 mark = hle_scratch_mark();
  const u32 info = hle_scratch(sizeof(STARTUPINFOA));
  guest_fill(info, 0, sizeof(STARTUPINFOA));
  win32_call<"GetStartupInfoA">(info);
  const STARTUPINFOA* si = guest_rec<STARTUPINFOA>(info);
  const u32 show = (si->dwFlags & kStartfUseShowWindow) ? si->wShowWindow : kSwShowDefault;
  hle_scratch_release(mark);
  // An empty command line gives an empty tail rather than a null one.
  u32 tail = crt_command_tail(line);
  if (tail == 0) tail = hle_scratch_copy("", 1);
  crt_exit(app_main(instance, 0, tail, show));
}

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
