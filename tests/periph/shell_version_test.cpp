// comctl32, version and shell32 answers, and the shim rows of this area.
#include "runtime/shell_version.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "support/guest.h"
#include "support/tables.h"

namespace {

// The fixed answers of the version, user name and shell functions are checked by filling guest
// memory with marker values, calling the function, and looking at both what changed and what
// stayed. Each test gets its own 0x100-byte buffer, which also holds the in/out size where one is
// needed. The last test leaves single answers aside: it walks the export tables for the expected
// names, then makes one call by resolved name to cover the path from guest arguments to the
// function.
class Shell : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    buf = hle_alloc_guest(0x100);
    ASSERT_NE(buf, 0u);
  }
  u32 buf = 0;
};

TEST_F(Shell, GetUserNameNeedsRoomForPlayer) {
  const u32 size = buf + 0x80;
  // "player" takes 7 bytes with its terminator, so 6 is the largest size that must fail. Neither
  // the size nor the buffer may change then.
  wr32(size, 6);
  guest_fill(buf, 'Q', 8);
  EXPECT_EQ(r_GetUserNameA(buf, size), 0u);
  EXPECT_EQ(rd32(size), 6u);
  EXPECT_EQ(rd8(buf), 'Q');
  EXPECT_EQ(r_GetUserNameA(buf, 0), 0u);
  // The size is made sufficient first, so the null buffer alone accounts for the next failure.
  wr32(size, 7);
  EXPECT_EQ(r_GetUserNameA(0, size), 0u);
  EXPECT_EQ(r_GetUserNameA(buf, size), 1u);
  EXPECT_STREQ(guest_str(buf), "player");
  EXPECT_EQ(rd32(size), 7u);
}

TEST_F(Shell, VersionQueriesFindNothing) {
  hle_set_last_error(0);
  // The marker shows that the handle output is set to 0 even though the query fails.
  wr32(buf, 0x55);
  EXPECT_EQ(v_GetFileVersionInfoSizeA(0, buf), 0u);
  EXPECT_EQ(rd32(buf), 0u);
  // 1813 is ERROR_RESOURCE_TYPE_NOT_FOUND, the answer for a file without version data.
  EXPECT_EQ(hle_get_last_error(), 1813u);
  hle_set_last_error(0);
  EXPECT_EQ(v_GetFileVersionInfoA(0, 0, 16, buf), 0u);
  EXPECT_EQ(hle_get_last_error(), 1813u);
  wr32(buf, 9);
  wr32(buf + 4, 0x1234);
  // The third argument receives the value's address and the fourth its length; only the length is
  // cleared.
  EXPECT_EQ(v_VerQueryValueA(0, 0, buf + 4, buf), 0u);
  EXPECT_EQ(rd32(buf), 0u);
  EXPECT_EQ(rd32(buf + 4), 0x1234u);  // the buffer pointer is left alone
}

TEST_F(Shell, DllGetVersionReports581) {
  // DLLVERSIONINFO is five 32-bit fields, 20 bytes. The fill covers a sixth, so a write past the
  // structure shows up at offset 20.
  guest_fill(buf, 0xEE, 24);
  EXPECT_EQ(c_DllGetVersion(buf), 0u);
  EXPECT_EQ(rd32(buf), 0xEEEEEEEEu);  // cbSize not checked nor written
  // Major 5, minor 81, build 4704, then platform 1, which is DLLVER_PLATFORM_WINDOWS.
  EXPECT_EQ(rd32(buf + 4), 5u);
  EXPECT_EQ(rd32(buf + 8), 81u);
  EXPECT_EQ(rd32(buf + 12), 4704u);
  EXPECT_EQ(rd32(buf + 16), 1u);
  EXPECT_EQ(rd32(buf + 20), 0xEEEEEEEEu);
  // A null structure is accepted and still returns 0, which is S_OK.
  EXPECT_EQ(c_DllGetVersion(0), 0u);
}

TEST_F(Shell, ShellStartsNothing) {
  guest_copy_in(buf, "readme.txt", 11);
  ::testing::internal::CaptureStderr();
  // ShellExecute signals failure by a value of 32 or less; 31 is SE_ERR_NOASSOC. A null file name
  // is logged as an empty one.
  EXPECT_EQ(s_ShellExecuteA(0, 0, buf, 0, 0, 1), 31u);
  EXPECT_EQ(s_ShellExecuteA(0, 0, 0, 0, 0, 1), 31u);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "[shell32] ShellExecuteA(readme.txt): not on this host\n"
            "[shell32] ShellExecuteA(): not on this host\n");
  // The marker proves that the result buffer is emptied on failure, so a caller that ignores the
  // 31 finds an empty string.
  wr8(buf + 0x40, 'x');
  EXPECT_EQ(s_FindExecutableA(buf, 0, buf + 0x40), 31u);
  EXPECT_EQ(rd8(buf + 0x40), 0);
}

// Every function of this area has its row, and a call through the shim table reaches it with
// its arguments in order.
TEST_F(Shell, ShimRowsAreWired) {
  static const char* const names[] = {"GetProcessAffinityMask",
                                      "SetProcessAffinityMask",
                                      "CreateToolhelp32Snapshot",
                                      "Process32First",
                                      "Process32Next",
                                      "OpenProcess",
                                      "GetFileTime",
                                      "SetFileTime",
                                      "GetDiskFreeSpaceA",
                                      "GetDiskFreeSpaceExA",
                                      "GetVolumeInformationA",
                                      "GetDriveTypeA",
                                      "GetSystemTime",
                                      "GetLocalTime",
                                      "GetSystemTimeAsFileTime",
                                      "FileTimeToSystemTime",
                                      "SystemTimeToFileTime",
                                      "FileTimeToLocalFileTime",
                                      "LocalFileTimeToFileTime",
                                      "CompareFileTime",
                                      "DosDateTimeToFileTime",
                                      "FileTimeToDosDateTime",
                                      "GetTimeZoneInformation",
                                      "GetPrivateProfileStringA",
                                      "GetPrivateProfileIntA",
                                      "WritePrivateProfileStringA",
                                      "LZOpenFileA",
                                      "LZRead",
                                      "LZSeek",
                                      "LZClose",
                                      "GetUserNameA",
                                      "comctl32.dll#17",
                                      "InitCommonControls",
                                      "InitCommonControlsEx",
                                      "DllGetVersion",
                                      "ImageList_BeginDrag",
                                      "ImageList_Destroy",
                                      "ImageList_DragEnter",
                                      "ImageList_DragMove",
                                      "ImageList_DragShowNolock",
                                      "ImageList_EndDrag",
                                      "GetFileVersionInfoSizeA",
                                      "GetFileVersionInfoA",
                                      "VerQueryValueA",
                                      "FindExecutableA",
                                      "ShellExecuteA"};
  // Names are crossed off as rows turn up, so whatever is left at the end has no row in the three
  // tables.
  std::set<std::string> wanted(std::begin(names), std::end(names));
  for (const tov_hle_export* table : {win32hle_kernel32_ext, win32hle_lz32, win32hle_advapi32}) {
    // Each table ends at a row with a null name.
    for (const tov_hle_export* e = table; e->name; ++e) {
      // erase returns 1 only the first time a name is met, so rows outside the list, and later
      // rows repeating a name, are skipped.
      if (wanted.erase(e->name)) {
        EXPECT_NE(e->fn, &hle_unimplemented) << e->name;
      }
    }
  }
  EXPECT_TRUE(wanted.empty());

  // The table is registered only if the name doesn't resolve yet, as the registry may already hold
  // it.
  if (!hle_resolve("GetUserNameA")) win32hle_register(win32hle_advapi32);
  const u32 size = buf + 0x80;
  wr32(size, 7);
  // The success value together with the name landing in buf shows that both arguments arrived in
  // order.
  EXPECT_EQ(hle_call_guest(hle_resolve("GetUserNameA"), {buf, size}), 1u);
  EXPECT_STREQ(guest_str(buf), "player");
}

}  // namespace
