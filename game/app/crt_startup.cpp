#include "game/app/crt_startup.h"

#include "game/app/app.h"
#include "game/platform/crt.h"
#include "runtime/guest_mem.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/startup.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_records.h"

namespace {

constexpr u32 kStartfUseShowWindow = 1;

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
  const u32 show = (si->dwFlags & kStartfUseShowWindow) ? si->wShowWindow : SW_SHOWDEFAULT;
  hle_scratch_release(mark);
  // An empty command line gives an empty tail rather than a null one.
  u32 tail = crt_command_tail(line);
  if (tail == 0) tail = hle_scratch_copy("", 1);
  crt_exit(app_main(instance, 0, tail, show));
}
