// Host-to-guest calls: the one way host code runs a recompiled function or a shim.
#include "runtime/recomp.h"

u32 hle_call_guest(u32 target, u32 count, const u32* args) {
  tov_call_frame frame;
  mach_call_begin(&frame);

  // No routine lies in the shim window, so a shim address skips the dispatch lookup.
  tov_host_fn fn = hle_in_shim_window(target) ? recomp_lookup_import(target) : recomp_lookup(target);
  if (fn == nullptr) hle_fatal("no lifted function at 0x%08X", target);
  if (count != 0 && args == nullptr)
    hle_fatal("guest call of 0x%08X with %u arguments and no array", target, count);

  // The marker, then the first argument above it: the stack pointer moves once.
  const u32 sp = g_esp - 4 - 4 * count;
  wr32(sp, kReturnMarker);
  for (u32 i = 0; i < count; ++i) wr32(sp + 4 + 4 * i, args[i]);
  g_esp = sp;
  fn();
  const u32 result = g_eax;

  // The callee's convention does not matter: every register returns to the caller's view.
  mach_call_end(&frame);
  return result;
}
