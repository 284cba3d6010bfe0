// File handles: opening, reading, writing, seeking, the standard handles and the _lopen family.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "fixture.h"
#include "runtime/handles.h"

namespace {

using tov_test::FilesTest;
using tov_test::kCreateAlways;
using tov_test::kCreateNew;
using tov_test::kGenericRead;
using tov_test::kGenericWrite;
using tov_test::kOpenAlways;
using tov_test::kOpenExisting;
using tov_test::kTruncateExisting;

// Drives the Win32 file calls on real host files and checks the returned value, the last error and
// often the content as the host sees it. Names, buffers and counts lie in guest memory, so they
// are placed there first and read back by address. The steps within a test build on each other,
// because the file pointer and the content carry over from one call to the next. This value marks
// failure for calls that return a handle, a size, a position or a byte count; others report
// failure with 0.
constexpr u32 kBad = 0xFFFFFFFFu;

TEST_F(FilesTest, DispositionsAndShareModes) {
  struct row {
    u32 disposition;
    bool exists;
    u32 access;
    bool opens;
    // Checked for successful opens too: 183 together with a valid handle tells the caller that the
    // file was already there.
    u32 error;
    const char* after;  // file content afterwards; null: no file
  };
  const u32 rw = kGenericRead | kGenericWrite;
  const std::vector<row> rows = {
      {kCreateNew, true, rw, false, 80, "old"},
      {kCreateNew, false, rw, true, 0, ""},
      {kCreateAlways, true, rw, true, 183, ""},
      {kCreateAlways, false, kGenericWrite, true, 0, ""},
      {kOpenExisting, true, kGenericRead, true, 0, "old"},
      {kOpenExisting, false, kGenericRead, false, 2, nullptr},
      {kOpenAlways, true, rw, true, 183, "old"},
      {kOpenAlways, false, kGenericRead, true, 0, ""},
      {kTruncateExisting, true, kGenericWrite, true, 0, ""},
      {kTruncateExisting, false, kGenericWrite, false, 2, nullptr},
  };
  int n = 0;
  for (const row& r : rows) {
    // Each row has its own file name, so nothing an earlier row created can decide whether the
    // file exists.
    const std::string name = "f" + std::to_string(n++);
    SCOPED_TRACE(name + " disposition " + std::to_string(r.disposition));
    if (r.exists) put(name, "old");
    // A value no row expects. Rows with error 0 thus prove that a successful open clears the last
    // error.
    hle_set_last_error(0xDEAD);
    const u32 h = open(name, r.access, r.disposition);
    EXPECT_EQ(h != kBad, r.opens);
    EXPECT_EQ(hle_get_last_error(), r.error);
    // Read while the handle is still open, so creation and truncation must reach the host file at
    // once. A refused create-new has to leave "old" in place.
    if (r.after) {
      EXPECT_EQ(content(name), r.after);
    } else {
      EXPECT_FALSE(std::filesystem::exists(host(name)));
    }
    // Share modes are not enforced: a second open with no sharing succeeds too.
    if (r.opens) {
      const u32 again = k_CreateFileA(g(name), kGenericRead, 0, 0, kOpenExisting, 0, 0);
      EXPECT_NE(again, kBad);
      EXPECT_EQ(k_CloseHandle(again), 1u);
      EXPECT_EQ(k_CloseHandle(h), 1u);
    }
  }
}

TEST_F(FilesTest, NamesThatAreRefusedOrDevices) {
  // An empty name gives 3, as the null name below does. Device names give 2, and they are
  // recognised behind a folder or drive and with an extension or a trailing dot.
  struct row {
    std::string name;
    u32 error;
  };
  const std::vector<row> rows = {
      {"", 3}, {"COM1", 2}, {"x\\lpt2.txt", 2}, {"\\\\.\\PhysicalDrive0", 2}, {"C:com9.", 2},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.name);
    hle_set_last_error(0);
    EXPECT_EQ(k_CreateFileA(gs(r.name), kGenericRead, 0, 0, kOpenExisting, 0, 0), kBad);
    EXPECT_EQ(hle_get_last_error(), r.error);
  }
  EXPECT_EQ(k_CreateFileA(0, kGenericRead, 0, 0, kOpenExisting, 0, 0), kBad);
  EXPECT_EQ(hle_get_last_error(), 3u);
  // COM10 and COMX are ordinary names.
  EXPECT_EQ(open("COM10", kGenericWrite, kCreateNew) != kBad, true);

  // The null device opens as existing although no folder of that name was made: the last part of
  // the path decides.
  const u32 h = k_CreateFileA(gs("C:\\somewhere\\nul"), kGenericWrite, 0, 0, kOpenExisting, 0, 0);
  ASSERT_NE(h, kBad);
  const u32 data = gs("discarded"), written = alloc(4);
  EXPECT_EQ(k_WriteFile(h, data, 9, written, 0), 1u);
  // All 9 bytes count as written even though nothing is stored.
  EXPECT_EQ(rd32(written), 9u);
  k_CloseHandle(h);
}

TEST_F(FilesTest, FoldersNeedBackupSemantics) {
  std::filesystem::create_directory(host("Dir"));
  // The folder was made directly on the host and not through a guest call, so the runtime is told
  // of the change before it looks up the name.
  hle_path_changed();
  // The trace serves as a detector here: an attempted open would leave a line on stderr.
  hle_filetrace_on = 1;
  testing::internal::CaptureStderr();
  EXPECT_EQ(open("dir", kGenericRead, kOpenExisting), kBad);
  EXPECT_EQ(hle_get_last_error(), 5u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");  // refused before the open
  // The same folder opens once this flag is passed; without it the answer was 5.
  const u32 h = open("DIR", kGenericRead, kOpenExisting, 0x02000000u);
  EXPECT_NE(h, kBad);
  // A read error is reported as a failure with its code, not as an early end of file.
  const u32 buf = alloc(16), got = alloc(4);
  // Starts at a value other than 0, so the 0 found afterwards must have been written by the
  // failing read.
  wr32(got, 77);
  EXPECT_EQ(k_ReadFile(h, buf, 16, got, 0), 0u);
  EXPECT_EQ(rd32(got), 0u);
  EXPECT_EQ(hle_get_last_error(), 1u);
  k_CloseHandle(h);
}

TEST_F(FilesTest, OpensAFileWhoseStoredNameDiffersInCase) {
  put("Data/Level01.BIN", "payload");
  const u32 h = k_CreateFileA(gs(dos("DATA\\level01.bin")), kGenericRead, 1, 0, kOpenExisting, 0, 0);
  ASSERT_NE(h, kBad);
  const u32 buf = alloc(16), got = alloc(4);
  EXPECT_EQ(k_ReadFile(h, buf, 16, got, 0), 1u);
  // The read does not terminate the text, so its length comes from the byte count.
  EXPECT_EQ(std::string(guest_str(buf), rd32(got)), "payload");
  k_CloseHandle(h);
  // Writing keeps the stored spelling instead of making a second file.
  const u32 w = k_CreateFileA(gs(dos("data\\LEVEL01.bin")), kGenericWrite, 0, 0, kOpenAlways, 0, 0);
  ASSERT_NE(w, kBad);
  // Shows that the open found the existing file under its other spelling.
  EXPECT_EQ(hle_get_last_error(), 183u);
  k_CloseHandle(w);
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(host("Data")), {}), 1);
}

TEST_F(FilesTest, ReadWriteAndSeekPastTheEnd) {
  const u32 h = open("io", kGenericRead | kGenericWrite, kCreateAlways);
  ASSERT_NE(h, kBad);
  const u32 data = gs("0123456789"), buf = alloc(64), count = alloc(4), high = alloc(4);
  ASSERT_EQ(k_WriteFile(h, data, 10, count, 0), 1u);
  EXPECT_EQ(rd32(count), 10u);
  EXPECT_EQ(k_GetFileSize(h, high), 10u);
  EXPECT_EQ(rd32(high), 0u);

  // At the end a read succeeds with nothing read.
  EXPECT_EQ(k_ReadFile(h, buf, 8, count, 0), 1u);
  EXPECT_EQ(rd32(count), 0u);
  // Moving past the end is allowed and does not change the size; the read that follows still gets
  // nothing.
  EXPECT_EQ(k_SetFilePointer(h, 20, 0, 0), 20u);
  EXPECT_EQ(k_ReadFile(h, buf, 8, count, 0), 1u);
  EXPECT_EQ(rd32(count), 0u);
  EXPECT_EQ(k_WriteFile(h, data, 4, count, 0), 1u);
  // The write starts at 20 and adds 4 bytes, so the size is 24 and bytes 10 to 19 become a gap of
  // zeros.
  EXPECT_EQ(k_GetFileSize(h, 0), 24u);
  EXPECT_EQ(content("io"), std::string("0123456789") + std::string(10, '\0') + "0123");

  // Method 2 counts from the end, 24 - 4 = 20, and method 1 from the current position, 20 - 2 =
  // 18. The read can then deliver only the 6 bytes left of the 64 asked for.
  EXPECT_EQ(k_SetFilePointer(h, static_cast<u32>(-4), 0, 2), 20u);
  EXPECT_EQ(k_SetFilePointer(h, static_cast<u32>(-2), 0, 1), 18u);
  EXPECT_EQ(k_ReadFile(h, buf, 64, count, 0), 1u);
  EXPECT_EQ(rd32(count), 6u);
  hle_set_last_error(0);
  // Without a high word the distance is a signed 32-bit number, so this is -1 from the start, a
  // position before the file.
  EXPECT_EQ(k_SetFilePointer(h, static_cast<u32>(-1), 0, 0), kBad);
  EXPECT_EQ(hle_get_last_error(), 131u);
  // With a high word the distance is 64-bit: 1 << 32 + 5.
  wr32(high, 1);
  EXPECT_EQ(k_SetFilePointer(h, 5, high, 0), 5u);
  EXPECT_EQ(rd32(high), 1u);
  // The 131 from the refused seek must be gone. 0xFFFFFFFF can also be a valid low word, so a
  // caller needs the last error to tell success from failure.
  EXPECT_EQ(hle_get_last_error(), 0u);

  EXPECT_EQ(k_SetFilePointer(h, 3, 0, 0), 3u);
  // Cuts the file at the current pointer, so the seek to 3 has to come first.
  EXPECT_EQ(k_SetEndOfFile(h), 1u);
  EXPECT_EQ(content("io"), "012");
  EXPECT_EQ(k_FlushFileBuffers(h), 1u);
  EXPECT_EQ(k_CloseHandle(h), 1u);
  // The first close released the handle, so the second one fails with 6.
  EXPECT_EQ(k_CloseHandle(h), 0u);
  EXPECT_EQ(hle_get_last_error(), 6u);
}

TEST_F(FilesTest, ReadErrorsAndBadHandlesFail) {
  put("wo", "data");
  const u32 h = open("wo", kGenericWrite, kOpenExisting);
  ASSERT_NE(h, kBad);
  const u32 buf = alloc(16), count = alloc(4);
  wr32(count, 99);
  EXPECT_EQ(k_ReadFile(h, buf, 4, count, 0), 0u);  // a write-only descriptor cannot be read
  EXPECT_EQ(rd32(count), 0u);
  EXPECT_EQ(hle_get_last_error(), 1u);
  // The range starts 16 bytes below the 4 GB limit and asks for 32. The handle cannot be read
  // either, which would give 1, so 998 shows that the buffer is checked first.
  EXPECT_EQ(k_ReadFile(h, 0xFFFFFFF0u, 0x20, count, 0), 0u);  // past the end of guest memory
  EXPECT_EQ(hle_get_last_error(), 998u);
  k_CloseHandle(h);

  // Zero, a multiple of 4 and an odd number: none of them belongs to an open handle.
  for (u32 bad : {0u, 260u + 4 * 4000, 0x12345u}) {
    // Set again in each round, because the failing read of the round before left 0.
    wr32(count, 99);
    EXPECT_EQ(k_ReadFile(bad, buf, 4, count, 0), 0u);
    EXPECT_EQ(rd32(count), 0u);
    EXPECT_EQ(hle_get_last_error(), 6u);
    EXPECT_EQ(k_WriteFile(bad, buf, 4, count, 0), 0u);
    EXPECT_EQ(hle_get_last_error(), 6u);
    // Size and position report failure with 0xFFFFFFFF, since 0 is a valid answer for both. The
    // calls below use 0.
    EXPECT_EQ(k_GetFileSize(bad, 0), kBad);
    EXPECT_EQ(k_SetFilePointer(bad, 0, 0, 0), kBad);
    EXPECT_EQ(k_SetEndOfFile(bad), 0u);
    EXPECT_EQ(k_FlushFileBuffers(bad), 0u);
    EXPECT_EQ(k_GetFileType(bad), 0u);
    EXPECT_EQ(k_GetFileInformationByHandle(bad, buf), 0u);
    EXPECT_EQ(hle_file_fd(bad), -1);
  }
}

TEST_F(FilesTest, StandardHandlesAreNeverClosed) {
  // Closing reports success for the three standard handles and the two highest values but has no
  // effect; the lines below still use the descriptors.
  for (u32 h : {17u, 18u, 19u, 0xFFFFFFFEu, 0xFFFFFFFFu}) EXPECT_EQ(k_CloseHandle(h), 1u);
  EXPECT_NE(fcntl(0, F_GETFD), -1);
  // Handle 18 stands for descriptor 1, standard output.
  EXPECT_EQ(hle_file_fd(18), 1);
  // The expected type depends on how the tests are started: 2 when standard input is a terminal,
  // otherwise 1.
  EXPECT_EQ(k_GetFileType(17), isatty(0) ? 2u : 1u);
  EXPECT_EQ(k_FlushFileBuffers(19), 1u);
  // Closing closes any kernel handle through its kind's closer.
  const u32 other = hle_handle_alloc(TOV_HANDLE_EVENT, this);
  EXPECT_EQ(k_CloseHandle(other), 1u);
  // Type 0 means that the value no longer names a handle.
  EXPECT_EQ(hle_handle_type(other), 0);
}

TEST_F(FilesTest, FileInformation) {
  put("info", std::string(1234, 'x'));
  const u32 h = open("info", kGenericRead, kOpenExisting);
  ASSERT_NE(h, kBad);
  EXPECT_EQ(k_GetFileType(h), 1u);
  // The record is thirteen 32-bit words; the offsets used below count in bytes from its start.
  const u32 info = alloc(52);
  ASSERT_EQ(k_GetFileInformationByHandle(h, info), 1u);
  EXPECT_EQ(rd32(info), 0x20u);
  EXPECT_EQ(rd32(info + 36), 1234u);  // nFileSizeLow
  EXPECT_EQ(rd32(info + 40), 1u);     // links
  // Write time as FILETIME: 100 ns units since 1601.
  const u64 write = rd32(info + 20) | static_cast<u64>(rd32(info + 24)) << 32;
  const auto mtime = std::filesystem::last_write_time(host("info"));
  const i64 unix_s = std::chrono::duration_cast<std::chrono::seconds>(
                         std::chrono::file_clock::to_sys(mtime).time_since_epoch())
                         .count();
  // Ten million units make a second, and 11644473600 seconds lie between 1601 and 1970. Both sides
  // are whole seconds, so a finer fraction on either side does not matter.
  EXPECT_EQ(static_cast<i64>(write / 10000000) - 11644473600, unix_s);
  EXPECT_EQ(rd32(info + 4), rd32(info + 20));  // creation = write time
  k_CloseHandle(h);
}

TEST_F(FilesTest, TraceWritesOneLinePerOpen) {
  put("t", "x");
  hle_filetrace_on = 1;
  testing::internal::CaptureStderr();
  const u32 h = open("T", kGenericRead, kOpenExisting);
  open("missing", kGenericRead, kOpenExisting);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(hle_filetrace(), 1);
  // A line shows the name as the guest gave it and then the host path that was used: "T" is found
  // as the stored "t", while a missing file keeps the spelling asked for.
  EXPECT_EQ(err, "[file] CreateFileA \"" + dos("T") + "\" -> " + host("t") + " ok\n[file] CreateFileA \"" +
                     dos("missing") + "\" -> " + host("missing") + " No such file or directory\n");
  k_CloseHandle(h);
}

// The environment is read once per process, so a fresh one is needed.
TEST_F(FilesTest, TraceSwitchFromTheEnvironment) {
  // This style starts the test program again for the child. A plain fork would inherit a switch
  // that an earlier test may already have read.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // The variable is removed after the first file call, and the switch must still read 1 then,
  // which shows that the value is kept. The exit code carries that result, and the pattern checks
  // the trace line.
  EXPECT_EXIT(
      {
        setenv("HLE_FILETRACE", "", 1);
        k__lopen(g("absent"), 0);
        unsetenv("HLE_FILETRACE");
        std::exit(hle_filetrace() == 1 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "\\[file\\] _lopen \".*absent\" -> .*absent No such file or directory\n");
}

TEST_F(FilesTest, LopenFamily) {
  const u32 name = g("Old.dat");
  const u32 h = k__lcreat(name, 0);
  ASSERT_NE(h, kBad);
  const u32 data = gs("abcdef"), buf = alloc(16);
  EXPECT_EQ(k__lwrite(h, data, 6), 6u);
  EXPECT_EQ(k__llseek(h, 2, 0), 2u);
  // Reads bytes 2 to 4 and leaves the pointer at 5.
  EXPECT_EQ(k__lread(h, buf, 3), 3u);
  EXPECT_EQ(std::string(guest_str(buf), 3), "cde");
  EXPECT_EQ(k__llseek(h, static_cast<u32>(-1), 2), 5u);
  EXPECT_EQ(k__llseek(h, static_cast<u32>(-1), 1), 4u);
  // From position 4, going back 10 would end at -6, so the seek is refused.
  EXPECT_EQ(k__llseek(h, static_cast<u32>(-10), 1), kBad);
  // Success is 0 here, the opposite of k_CloseHandle.
  EXPECT_EQ(k__lclose(h), 0u);
  EXPECT_EQ(content("Old.dat"), "abcdef");

  // Mode: 0 read, 1 write, 2 read and write; the share bits are ignored.
  const u32 r = k__lopen(g("OLD.DAT"), 0x20);
  ASSERT_NE(r, kBad);
  // The low bits of mode 0x20 are 0, so the handle only reads. The refused write leaves the
  // pointer at the start, and the next read gets all 6 bytes.
  EXPECT_EQ(k__lwrite(r, data, 1), kBad);
  EXPECT_EQ(k__lread(r, buf, 16), 6u);
  k__lclose(r);
  const u32 w = k__lopen(g("old.dat"), 1);
  // Opening for writing does not truncate: "def" replaces the first three bytes and the rest
  // stays, which gives "defdef".
  EXPECT_EQ(k__lwrite(w, data + 3, 3), 3u);
  EXPECT_EQ(k__lread(w, buf, 1), kBad);
  k__lclose(w);
  EXPECT_EQ(content("Old.dat"), "defdef");
  const u32 both = k__lopen(g("old.dat"), 2);
  EXPECT_EQ(k__lread(both, buf, 2), 2u);
  // Reading and writing share one pointer. After two bytes read, the "a" lands at index 2 and
  // turns "defdef" into "deadef".
  EXPECT_EQ(k__lwrite(both, data, 1), 1u);
  k__lclose(both);
  EXPECT_EQ(content("Old.dat"), "deadef");

  hle_set_last_error(0);
  EXPECT_EQ(k__lopen(g("missing"), 0), kBad);
  EXPECT_EQ(hle_get_last_error(), 2u);
  // An unknown handle gives 0 from the close as well, while the read reports it with 0xFFFFFFFF.
  EXPECT_EQ(k__lclose(12345), 0u);
  EXPECT_EQ(k__lread(12345, buf, 1), kBad);

  // _lcreat truncates an existing file.
  const u32 again = k__lcreat(g("OLD.dat"), 0);
  k__lclose(again);
  EXPECT_EQ(content("Old.dat"), "");
}

TEST_F(FilesTest, OpenFile) {
  constexpr u32 kOfWrite = 1, kOfReadWrite = 2, kOfParse = 0x100, kOfDelete = 0x200, kOfCreate = 0x1000,
                kOfExist = 0x4000;
  const u32 ofs = alloc(136);
  // Filled with a pattern so that fields which are 0 afterwards must have been written.
  guest_fill(ofs, 0xCC, 136);
  EXPECT_EQ(k_OpenFile(g("a.txt"), ofs, kOfParse), 0u);
  EXPECT_EQ(rd8(ofs), 136u);
  EXPECT_EQ(rd8(ofs + 1), 1u);
  EXPECT_EQ(rd16(ofs + 2), 0u);
  // The path starts at offset 8 and has 128 bytes, one of them for the terminating zero, so a
  // longer path is cut to 127 characters.
  EXPECT_EQ(std::string(guest_str(ofs + 8)), dos("a.txt").substr(0, 127));
  EXPECT_FALSE(std::filesystem::exists(host("a.txt")));

  hle_set_last_error(0);
  EXPECT_EQ(k_OpenFile(g("a.txt"), ofs, 0), kBad);
  // The error is also stored in the record at offset 2; a later success sets it back to 0.
  EXPECT_EQ(rd16(ofs + 2), 2u);

  const u32 h = k_OpenFile(g("a.txt"), ofs, kOfCreate);
  ASSERT_NE(h, kBad);
  EXPECT_EQ(rd16(ofs + 2), 0u);
  EXPECT_EQ(k__lwrite(h, gs("xyz"), 3), 3u);
  k__lclose(h);

  // OF_EXIST answers 1 and leaves no handle open: the next handle reuses the slot.
  const u32 probe = hle_handle_alloc(TOV_HANDLE_EVENT, this);
  hle_handle_close(probe);
  // The record may be left out by passing address 0.
  EXPECT_EQ(k_OpenFile(g("A.TXT"), 0, kOfExist), 1u);
  const u32 next = hle_handle_alloc(TOV_HANDLE_EVENT, this);
  EXPECT_EQ(next, probe);
  hle_handle_close(next);

  const u32 w = k_OpenFile(g("a.txt"), 0, kOfWrite);
  // Replaces only the first byte of "xyz", which the read below finds as "Xyz".
  EXPECT_EQ(k__lwrite(w, gs("X"), 1), 1u);
  k__lclose(w);
  const u32 rw = k_OpenFile(g("a.txt"), 0, kOfReadWrite);
  const u32 buf = alloc(4);
  EXPECT_EQ(k__lread(rw, buf, 3), 3u);
  EXPECT_EQ(std::string(guest_str(buf), 3), "Xyz");
  k__lclose(rw);

  EXPECT_EQ(k_OpenFile(g("a.txt"), ofs, kOfDelete), 1u);
  EXPECT_FALSE(std::filesystem::exists(host("a.txt")));
  // The file is gone after the first delete, so the second one fails.
  EXPECT_EQ(k_OpenFile(g("a.txt"), ofs, kOfDelete), kBad);
  EXPECT_EQ(k_OpenFile(0, ofs, 0), kBad);
  // A null name also clears the path left in the record by the earlier calls.
  EXPECT_EQ(rd8(ofs + 8), 0u);
}

}  // namespace
