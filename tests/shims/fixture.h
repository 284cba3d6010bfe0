// Shared set-up of the shim and transfer tests: the 13 library tables registered first, as
// start-up does, then a few test shims; each test runs inside the machine on a fresh stack.
#pragma once

#include <gtest/gtest.h>

#include "runtime/hle.h"
#include "runtime/recomp.h"
#include "support/guest.h"
#include "support/tables.h"

namespace shims_test {

// The 13 library tables in start-up order with their sizes.
struct library_table {
  const char* name;
  const tov_hle_export* rows;
  u32 count;
};
inline const library_table kLibraryTables[] = {
    {"kernel32", win32hle_kernel32, 119},
    {"kernel32_ext", win32hle_kernel32_ext, 59},
    {"kernel32_crt", win32hle_kernel32_crt, 54},
    {"module", win32hle_module, 13},
    {"gdidc", win32hle_gdidc, 66},
    {"gdi32", win32hle_gdi32, 3},
    {"user32", win32hle_user32, 171},
    {"winmm", win32hle_winmm, 52},
    {"lz32", win32hle_lz32, 4},
    {"ole32", win32hle_ole32, 36},
    {"storage", win32hle_storage, 4},
    {"advapi32", win32hle_advapi32, 28},
    {"dsound", win32hle_dsound, 4},
};

// Registers the library tables and then the test shims, once per process.
void register_tables();

// What the last test shim saw on entry.
extern u32 g_seen_esp;
extern const char* g_seen_import;
extern u32 g_seen_pending;

class MachineTest : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GuestTest::SetUp();
    register_tables();
    mach_enter();
  }
  void TearDown() override {
    mach_leave();
    GuestTest::TearDown();
  }
};

}  // namespace shims_test
