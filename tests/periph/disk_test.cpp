// Drives, volumes, free space and file times.
#include <gtest/gtest.h>

#include <string>

#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_file.h"
#include "runtime/kernel32_time.h"
#include "runtime/memory.h"
#include "support/guest.h"
#include "support/process.h"

namespace {

// These tests call the guest-facing drive, volume and file-time functions directly, with inputs
// and outputs passing through one 0x1000-byte guest buffer. Results go to low offsets and strings
// to 0x800 and up, so a path argument doesn't overlap the outputs it is tested with. Real files in
// a temporary folder back the free-space and file-time checks.
class Disk : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    buf = hle_alloc_guest(0x1000);
    ASSERT_NE(buf, 0u);
  }
  // The copy includes the terminator. Without another offset each call overwrites the string
  // before it, so only one default string can be live at a time, and it has 0x800 bytes up to the
  // buffer's end.
  u32 str(const std::string& s, u32 at = 0x800) {
    guest_copy_in(buf + at, s.c_str(), s.size() + 1);
    return buf + at;
  }
  tov_test::temp_dir dir;
  u32 buf = 0;
};

TEST_F(Disk, VolumeAndGeometryAreFixed) {
  guest_fill(buf, 0x7E, 0x100);
  // Size 3 is an exact fit: "HL" and its terminator.
  EXPECT_EQ(k_GetVolumeInformationA(0, buf, 3, buf + 0x10, buf + 0x14, buf + 0x18, buf + 0x20, 16), 1u);
  EXPECT_STREQ(guest_str(buf), "HL");
  EXPECT_EQ(rd32(buf + 0x10), 0x1234ABCDu);
  EXPECT_EQ(rd32(buf + 0x14), 255u);
  EXPECT_EQ(rd32(buf + 0x18), 3u);
  EXPECT_STREQ(guest_str(buf + 0x20), "NTFS");
  // A size of 0 writes nothing; null pointers are skipped.
  guest_fill(buf, 0x7E, 0x100);
  // A file system name size of 1 has room for the terminator alone, so that byte becomes 0, while
  // the volume name with size 0 keeps its 0x7E fill.
  EXPECT_EQ(k_GetVolumeInformationA(str("C:\\"), buf, 0, 0, 0, 0, buf + 0x20, 1), 1u);
  EXPECT_EQ(rd8(buf), 0x7E);
  EXPECT_EQ(rd8(buf + 0x20), 0);

  EXPECT_EQ(k_GetDiskFreeSpaceA(0, buf, buf + 4, buf + 8, buf + 12), 1u);
  // 8 sectors of 512 bytes make 4096-byte clusters, so 0x7FFFF free clusters are 4096 bytes short
  // of 2 GiB and 0xFFFFF in total are 4096 short of 4 GiB.
  EXPECT_EQ(rd32(buf), 8u);
  EXPECT_EQ(rd32(buf + 4), 512u);
  EXPECT_EQ(rd32(buf + 8), 0x7FFFFu);
  EXPECT_EQ(rd32(buf + 12), 0xFFFFFu);
}

TEST_F(Disk, DriveTypes) {
  // 3 is DRIVE_FIXED; the 1 expected further down is DRIVE_NO_ROOT_DIR.
  EXPECT_EQ(k_GetDriveTypeA(0), 3u);
  EXPECT_EQ(k_GetDriveTypeA(str("")), 3u);
  EXPECT_EQ(k_GetDriveTypeA(str("C:\\")), 3u);  // every letter reaches the host's root here
  EXPECT_EQ(k_GetDriveTypeA(str("q")), 3u);
  // A letter whose root folder has gone is no drive.
  dir.write("r/x", "");
  hle_set_drive('R', dir.file("r").c_str());
  tov_test::run_process({"/bin/rm", "-rf", dir.file("r")});
  hle_path_changed();
  EXPECT_EQ(k_GetDriveTypeA(str("r:\\")), 1u);
  // The drive table is not part of the fixture, so the letter is unmapped here rather than left
  // for later tests.
  hle_set_drive('R', nullptr);
}

TEST_F(Disk, FreeSpaceOfFolders) {
  dir.write("file.txt", "x");
  const u32 free_to_caller = buf, total = buf + 8, total_free = buf + 16;
  ASSERT_EQ(k_GetDiskFreeSpaceExA(str(dir.path), free_to_caller, total, total_free), 1u);
  EXPECT_GT(guest_read<u64>(total), 0u);
  EXPECT_LE(guest_read<u64>(total_free), guest_read<u64>(total));
  // The caller's share may be smaller than the total free space, for example where the host
  // reserves blocks, so only the order of the three values is checked.
  EXPECT_LE(guest_read<u64>(free_to_caller), guest_read<u64>(total_free));
  EXPECT_EQ(k_GetDiskFreeSpaceExA(0, 0, total, 0), 1u);  // the current folder's drive

  struct failure {
    std::string folder;
    u32 error;
  };
  // 267 is ERROR_DIRECTORY (a file, not a folder), 3 is ERROR_PATH_NOT_FOUND, and 120 is
  // ERROR_CALL_NOT_IMPLEMENTED, given for network paths with either kind of slash.
  for (const failure& f : {failure{dir.file("file.txt"), 267}, failure{dir.file("missing"), 3},
                           failure{"\\\\server\\share", 120}, failure{"//server/share", 120}}) {
    SCOPED_TRACE(f.folder);
    hle_set_last_error(0);
    EXPECT_EQ(k_GetDiskFreeSpaceExA(str(f.folder), free_to_caller, total, total_free), 0u);
    EXPECT_EQ(hle_get_last_error(), f.error);
  }
  // Every output needs 8 bytes below 4 GB.
  hle_set_last_error(0);
  // Eight bytes from 0xFFFFFFF9 would end one byte past 4 GB; 0xFFFFFFF8 is the last address that
  // fits. 87 is ERROR_INVALID_PARAMETER.
  EXPECT_EQ(k_GetDiskFreeSpaceExA(str(dir.path), 0, 0xFFFFFFF9u, 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 87u);
}

TEST_F(Disk, FileTimesFollowTheHostFile) {
  dir.write("t.bin", "data");
  hle_path_changed();
  const u32 h = k_CreateFileA(str(dir.file("t.bin")), 0xC0000000u, 0, 0, 3, 0, 0);
  ASSERT_NE(h, kInvalidHandleValue);
  // 2001-02-03 04:05:06.5 and 1999-12-31 23:59:59.1234567 (FILETIME units).
  const u64 written = 126253371065000000ull, accessed = 125911583991234567ull;
  guest_write<u64>(buf, accessed);
  guest_write<u64>(buf + 8, written);
  EXPECT_EQ(k_SetFileTime(h, buf + 8, buf, buf + 8), 1u);
  guest_fill(buf + 0x10, 0, 24);
  ASSERT_EQ(k_GetFileTime(h, buf + 0x10, buf + 0x18, buf + 0x20), 1u);
  EXPECT_EQ(guest_read<u64>(buf + 0x10), written);  // creation reads as the modification time
  EXPECT_EQ(guest_read<u64>(buf + 0x18), accessed);
  EXPECT_EQ(guest_read<u64>(buf + 0x20), written);
  // A null time is left as it is.
  guest_write<u64>(buf, written);
  EXPECT_EQ(k_SetFileTime(h, 0, 0, buf), 1u);
  ASSERT_EQ(k_GetFileTime(h, 0, buf + 0x18, buf + 0x20), 1u);
  EXPECT_EQ(guest_read<u64>(buf + 0x18), accessed);
  EXPECT_EQ(guest_read<u64>(buf + 0x20), written);
  k_CloseHandle(h);

  hle_set_last_error(0);
  // The handle is closed by now. Reading reports 6, ERROR_INVALID_HANDLE, while setting fails
  // without touching the last error.
  EXPECT_EQ(k_GetFileTime(h, buf, buf, buf), 0u);
  EXPECT_EQ(hle_get_last_error(), 6u);
  hle_set_last_error(0);
  EXPECT_EQ(k_SetFileTime(h, 0, buf, buf), 0u);
  EXPECT_EQ(hle_get_last_error(), 0u);
}

}  // namespace
