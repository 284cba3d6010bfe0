// recomp_host_init fills the import-shim table with the library tables in their order.
#include <gtest/gtest.h>

#include <cstring>

#include "app/startup.h"
#include "runtime/hle.h"
#include "support/tables.h"

namespace {

TEST(HostInit, RegistersTheThirteenTablesInOrder) {
  const tov_hle_export* const tables[] = {
      win32hle_kernel32, win32hle_kernel32_ext, win32hle_kernel32_crt, win32hle_module, win32hle_gdidc,
      win32hle_gdi32,    win32hle_user32,       win32hle_winmm,        win32hle_lz32,   win32hle_ole32,
      win32hle_storage,  win32hle_advapi32,     win32hle_dsound,
  };
  // Counting starts from the current fill, so entries registered earlier in the process don't
  // disturb the check.
  const u32 before = g_shim_n;
  recomp_host_init();
  u32 i = before;
  for (const tov_hle_export* t : tables) {
    // A null name ends each table. The slot number i isn't reset between tables, which is what
    // proves their order.
    for (const tov_hle_export* e = t; e->name; ++e, ++i) {
      ASSERT_LT(i, g_shim_n);
      EXPECT_STREQ(g_shim[i].name, e->name) << i;
      // Slots lie 16 bytes apart: slot 3 has the address kShimBase + 48.
      EXPECT_EQ(g_shim[i].va, kShimBase + 16 * i);
    }
  }
  EXPECT_EQ(i, g_shim_n);
  EXPECT_EQ(g_shim_n - before, 613u);
  EXPECT_STREQ(g_shim[before].name, win32hle_kernel32[0].name);
}

}  // namespace
