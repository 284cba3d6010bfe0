// Host-to-guest calls: the one way host code runs a recompiled function or a shim.
#include "runtime/recomp.h"

u32 hle_call_guest(u32 target, u32 count, const u32* args) {
  mach_enter();
  tov_register_file saved;
  regs_save(&saved);

  tov_host_fn fn = recomp_lookup(target);
  if (fn == nullptr) fn = recomp_lookup_import(target);
  if (fn == nullptr) hle_fatal("no lifted function at 0x%08X", target);
  if (count != 0 && args == nullptr)
    hle_fatal("guest call of 0x%08X with %u arguments and no array", target, count);

  for (u32 i = count; i > 0; --i) guest_push(args[i - 1]);
  guest_push(kReturnMarker);
  fn();
  const u32 result = g_eax;

  // The callee's convention does not matter: every register returns to the caller's view.
  regs_load(&saved);
  mach_leave();
  return result;
}
