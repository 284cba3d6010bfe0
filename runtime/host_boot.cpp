// Booting an executable: map it at its preferred base, enter it as the main module, bind its
// imports, and run its entry point through the host-to-guest call.
#include <cstdio>

#include "runtime/boot.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/module.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

int g_booted = 0;

namespace {
void boot_reset() {
  g_booted = 0;
  g_img = tov_pe_image{};
}
}  // namespace
TOV_ON_RESET(boot_reset);

namespace {

// The number of imports the resolver left unresolved.
int boot_common(const char* path, tov_pe_resolver resolver) {
  char guest[kHlePathMax];
  hle_guest_path(path, guest, sizeof guest);
  hle_module_add(guest, g_img.base, g_img.rsrc_rva, g_img.rsrc_size, 1);
  const int unresolved = recomp_pe_bind(&g_img, resolver);
  recomp_place_entry_routine(g_img.entry);
  recomp_place_boot_routines();
  g_booted = 1;
  std::fprintf(stderr, "[host] %s booted: entry 0x%08X, %d unresolved imports\n", path, g_img.entry,
               unresolved);
  return unresolved;
}

}  // namespace

int recomp_host_boot(const char* path) {
  if (recomp_pe_map(path, &g_img) != 0) return 2;
  return boot_common(path, hle_resolve) ? 2 : 0;
}

int recomp_host_boot_permissive(const char* path) {
  if (recomp_pe_map(path, &g_img) != 0) return 1;
  boot_common(path, hle_resolve_or_stub);
  return 0;
}

u32 recomp_host_entry() { return g_booted ? g_img.entry : 0; }

u32 recomp_host_run() {
  if (!g_booted) hle_fatal("recomp_host_run before boot");
  return hle_call_guest(g_img.entry, {});
}
