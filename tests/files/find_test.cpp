// Folder searches, the pattern match, and copy, move, delete, folders, attributes, full paths.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "fixture.h"

namespace {

using tov_test::FilesTest;

// Runs the file calls the guest program makes against a real temporary folder and checks what each
// one returns, which last-error code it leaves and what is on the host disk afterwards. Tests put
// host files in place, hand over guest copies of DOS names, often in another letter case than the
// stored one, and read results back from guest memory at fixed offsets. Searches go through a
// helper that walks one handle from first name to close. The pattern matcher is also tested
// directly, without guest memory.
constexpr u32 kBad = 0xFFFFFFFFu;

class Find : public FilesTest {
 protected:
  // Every name a search of `pattern` hands out, in order.
  std::vector<std::string> search(const std::string& pattern) {
    std::vector<std::string> out;
    // WIN32_FIND_DATAA needs 320 bytes: 44 of fixed fields, 260 for the name and 14 for the short
    // name make 318, rounded up to a multiple of four.
    const u32 data = alloc(320);
    const u32 h = k_FindFirstFileA(gs(pattern), data);
    // A failed first call gives an empty list and skips the checks below, as there is no handle to
    // close. A successful one has already filled in a name, hence the do-while.
    if (h == kBad) return out;
    do {
      out.push_back(guest_str(data + 44));
    } while (k_FindNextFileA(h, data));
    // 18 is ERROR_NO_MORE_FILES, so the loop ended because the names ran out and not through
    // another failure.
    EXPECT_EQ(hle_get_last_error(), 18u);
    EXPECT_EQ(k_FindClose(h), 1u);
    return out;
  }
  using names = std::vector<std::string>;
};

TEST(FindMatch, Patterns) {
  struct row {
    const char* pattern;
    const char* name;
    bool match;
  };
  // A final dot in a pattern can match the end of a name, so "FOO." accepts "FOO" but not
  // "FOO.TXT". "A*." still accepts "ABC.TXT", because the star can take "BC.TXT" and leave the dot
  // to match the end.
  const std::vector<row> rows = {
      {"*.*", "README", true},
      {"*.*", ".", true},
      {"*", "a.b.c", true},
      {"FOO.", "FOO", true},
      {"FOO.", "foo", true},
      {"FOO.", "FOO.TXT", false},
      {"FOO.*", "FOO", true},
      {"FOO.*", "FOO.BAR", true},
      {"FOO.*", "FOOD", false},
      {"A*.", "ABC.TXT", true},
      {"A*.", "ABC", true},
      {"A*.", "A", true},
      {"A*.", "BAC", false},
      {"*.TXT", "readme.txt", true},
      {"*.TXT", "readme.txt.bak", false},
      {"a?c", "abc", true},
      {"a?c", "ac", false},
      {"?.c", "ab.c", false},
      {"*a*a", "banana", true},
      {"**x", "yyx", true},
      {"*x", "xy", false},
      {"LEV*.LEV", "lev001.lev", true},
      {"TOV", "TOVX", false},
      {"", "", true},
  };
  for (const row& r : rows)
    EXPECT_EQ(hle_find_match(r.pattern, r.name), r.match) << r.pattern << " " << r.name;
}

TEST_F(Find, StarDotStarListsDotsFirstThenNamesInAnyCase) {
  for (const char* n : {"B", "a", "C"}) put(std::string("d/") + n, n);
  // Plain byte order would give B, C, a; the expected order ignores case and does not depend on
  // how the host lists the folder.
  EXPECT_EQ(search(dos("d\\*.*")), (names{".", "..", "a", "B", "C"}));
  EXPECT_EQ(search(dos("D/*")), (names{".", "..", "a", "B", "C"}));
}

TEST_F(Find, WildcardCasesInATree) {
  for (const char* n : {"FOO", "FOO.TXT", "food", "ABC.TXT", "A", "Abc", "BA"})
    put(std::string("t/") + n, "x");
  EXPECT_EQ(search(dos("t\\FOO.")), (names{"FOO"}));
  EXPECT_EQ(search(dos("t\\foo.*")), (names{"FOO", "FOO.TXT"}));
  // "Abc" comes before "ABC.TXT" because, with case ignored, it is a prefix of the longer name.
  EXPECT_EQ(search(dos("t\\A*.")), (names{"A", "Abc", "ABC.TXT"}));
  EXPECT_EQ(search(dos("t\\*.txt")), (names{"ABC.TXT", "FOO.TXT"}));
  EXPECT_EQ(search(dos("t\\?")), (names{".", "A"}));  // "?" matches the one-character "." too
}

TEST_F(Find, ReportsTheStoredSpellingAndTheStatus) {
  put("Game/LEV/TOV001.LEV", std::string(300, 'l'));
  std::filesystem::create_directory(host("Game/LEV/Sub"));
  // The folder was made without put(), so cached listings must be dropped by hand here.
  hle_path_changed();
  const u32 data = alloc(320);
  const u32 h = k_FindFirstFileA(gs(dos("game\\lev\\*.lev")), data);
  ASSERT_NE(h, kBad);
  EXPECT_STREQ(guest_str(data + 44), "TOV001.LEV");
  // 0x20 is the archive attribute, reported for an ordinary file; the folder below reports 0x10,
  // the directory attribute.
  EXPECT_EQ(rd32(data), 0x20u);
  EXPECT_EQ(rd32(data + 32), 300u);  // nFileSizeLow
  EXPECT_EQ(k_FindNextFileA(h, data), 0u);
  EXPECT_EQ(hle_get_last_error(), 18u);
  k_FindClose(h);
  // The handle is dead after the first close: closing it again or asking for another name returns
  // 0.
  EXPECT_EQ(k_FindClose(h), 0u);
  EXPECT_EQ(k_FindNextFileA(h, data), 0u);

  // Without a wildcard the search yields the folder itself, once, and not its contents.
  const u32 s = k_FindFirstFileA(gs(dos("GAME\\LEV\\SUB")), data);
  ASSERT_NE(s, kBad);
  EXPECT_STREQ(guest_str(data + 44), "Sub");
  EXPECT_EQ(rd32(data), 0x10u);
  EXPECT_EQ(k_FindNextFileA(s, data), 0u);
  EXPECT_EQ(hle_get_last_error(), 18u);
  k_FindClose(s);
}

TEST_F(Find, NothingFound) {
  put("e/x", "");
  // Tracing makes a failed search print a line, which is compared exactly below. SetUp switches it
  // off again for each test.
  hle_filetrace_on = 1;
  const u32 data = alloc(320);
  for (const std::string& p : {dos("e\\missing"), dos("e\\*.none"), dos("nofolder\\*.*")}) {
    SCOPED_TRACE(p);
    hle_set_last_error(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(k_FindFirstFileA(gs(p), data), kBad);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[file] FindFirstFileA \"" + p + "\": not found\n");
    // 2 is ERROR_FILE_NOT_FOUND, expected even when the folder itself is missing.
    EXPECT_EQ(hle_get_last_error(), 2u);
  }
  hle_set_last_error(0);
  EXPECT_EQ(k_FindFirstFileA(0, data), kBad);
  // A null name fails too, but leaves the last error as it was.
  EXPECT_EQ(hle_get_last_error(), 0u);
}

TEST_F(Find, ASearchIsFixedWhenItIsMade) {
  put("s/one", "");
  const u32 data = alloc(320);
  const u32 h = k_FindFirstFileA(gs(dos("s\\*")), data);
  ASSERT_NE(h, kBad);
  // put() also invalidates cached listings, so a search that read the folder again on each step
  // would show "two".
  put("s/two", "");
  std::vector<std::string> seen{guest_str(data + 44)};
  while (k_FindNextFileA(h, data)) seen.push_back(guest_str(data + 44));
  EXPECT_EQ(seen, (names{".", "..", "one"}));
  k_FindClose(h);
}

TEST_F(Find, CopyFile) {
  put("src", "new content");
  put("dst", "old");
  // The last argument is the fail-if-exists flag: 1 refuses an existing target with error 80, 0
  // overwrites it.
  EXPECT_EQ(k_CopyFileA(g("SRC"), g("DST"), 1), 0u);
  EXPECT_EQ(hle_get_last_error(), 80u);
  EXPECT_EQ(content("dst"), "old");
  EXPECT_EQ(k_CopyFileA(g("src"), g("dst"), 0), 1u);
  EXPECT_EQ(content("dst"), "new content");
  EXPECT_EQ(k_CopyFileA(g("src"), g("fresh"), 1), 1u);
  EXPECT_EQ(content("fresh"), "new content");
  // Onto itself: the content stays.
  EXPECT_EQ(k_CopyFileA(g("src"), g("Src"), 0), 1u);
  EXPECT_EQ(content("src"), "new content");

  EXPECT_EQ(k_CopyFileA(g("nothing"), g("other"), 0), 0u);
  EXPECT_EQ(hle_get_last_error(), 2u);
  EXPECT_FALSE(std::filesystem::exists(host("other")));
  // Only src, dst and fresh may remain, so a leftover temporary file would fail the count.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path), {}), 3);
}

// A copy that fails part-way reports the failure, leaves an existing target as it was and
// leaves no partial file.
TEST_F(Find, CopyFailingPartWay) {
  put("big", std::string(200000, 'b'));
  put("kept", "previous");
  std::filesystem::create_directory(host("folder"));
  hle_path_changed();
  EXPECT_EQ(k_CopyFileA(g("folder"), g("kept"), 0), 0u);  // the source cannot be read
  EXPECT_EQ(hle_get_last_error(), 1u);
  EXPECT_EQ(content("kept"), "previous");
  EXPECT_EQ(k_CopyFileA(g("folder"), g("new1"), 1), 0u);
  EXPECT_FALSE(std::filesystem::exists(host("new1")));

  // A file-size limit makes the writes fail after the first pieces.
  const pid_t pid = fork();
  // The limit is set in a child process because it applies to the whole process and would
  // otherwise hit later tests.
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Writing past the limit raises SIGXFSZ, which by default kills the process. With the signal
    // ignored, the write fails with an error that the copy can report.
    signal(SIGXFSZ, SIG_IGN);
    // 100000 is half the size of "big", so the copy can start writing but cannot finish.
    rlimit lim{100000, 100000};
    setrlimit(RLIMIT_FSIZE, &lim);
    const bool replace_failed = k_CopyFileA(g("big"), g("kept"), 0) == 0 && hle_get_last_error() != 0;
    const bool keep_failed = k_CopyFileA(g("big"), g("new2"), 1) == 0 && hle_get_last_error() != 0;
    // The child reports only through its exit status, since failures recorded by test macros there
    // would not reach the parent. _exit also skips the exit handlers inherited from the parent.
    _exit(replace_failed && keep_failed ? 0 : 1);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_EQ(content("kept"), "previous");
  EXPECT_FALSE(std::filesystem::exists(host("new2")));
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path), {}), 3);  // big, kept, folder
}

TEST_F(Find, MoveDeleteAndFolders) {
  put("a", "A");
  put("b", "B");
  // A move onto an existing name succeeds and replaces that file.
  EXPECT_EQ(k_MoveFileA(g("A"), g("B")), 1u);
  EXPECT_EQ(content("b"), "A");
  EXPECT_FALSE(std::filesystem::exists(host("a")));
  EXPECT_EQ(k_MoveFileA(g("a"), g("c")), 0u);
  EXPECT_EQ(hle_get_last_error(), 2u);

  EXPECT_EQ(k_DeleteFileA(g("B")), 1u);
  EXPECT_EQ(k_DeleteFileA(g("b")), 0u);
  EXPECT_EQ(hle_get_last_error(), 2u);

  EXPECT_EQ(k_CreateDirectoryA(g("Sub"), 0), 1u);
  EXPECT_EQ(k_CreateDirectoryA(g("sub"), 0), 0u);
  // 183 is ERROR_ALREADY_EXISTS: "sub" and "Sub" count as one folder.
  EXPECT_EQ(hle_get_last_error(), 183u);
  EXPECT_EQ(k_GetFileAttributesA(g("SUB")), 0x10u);
  put("Sub/f", "x");
  // A folder that still holds a file is not removed; it goes only after the file is deleted.
  EXPECT_EQ(k_RemoveDirectoryA(g("sub")), 0u);
  EXPECT_EQ(k_DeleteFileA(g("sub\\F")), 1u);
  EXPECT_EQ(k_RemoveDirectoryA(g("sub")), 1u);
  EXPECT_FALSE(std::filesystem::exists(host("Sub")));
}

TEST_F(Find, Attributes) {
  put("ro", "x");
  std::filesystem::permissions(host("ro"), std::filesystem::perms::owner_read);
  put("rw", "x");
  // 0x21 is archive (0x20) plus read-only (0x01), the latter because the host file has no write
  // permission.
  EXPECT_EQ(k_GetFileAttributesA(g("RO")), 0x21u);
  EXPECT_EQ(k_GetFileAttributesA(g("rw")), 0x20u);
  hle_set_last_error(0);
  EXPECT_EQ(k_GetFileAttributesA(g("none")), 0xFFFFFFFFu);
  EXPECT_EQ(hle_get_last_error(), 2u);
  EXPECT_EQ(k_SetFileAttributesA(g("rw"), 1), 1u);
  EXPECT_EQ(k_GetFileAttributesA(g("rw")), 0x20u);  // ignored
  EXPECT_EQ(k_SetFileAttributesA(g("none"), 1), 0u);
}

TEST_F(Find, FullPathNames) {
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // The working directory is joined with a forward slash, while the name keeps its own backslash
  // and case.
  const std::string full = std::string(cwd) + "/DATA\\X.DAT";
  const u32 buf = alloc(4096), part = alloc(4);
  EXPECT_EQ(k_GetFullPathNameA(gs("DATA\\X.DAT"), 4096, buf, part), full.size());
  EXPECT_EQ(guest_str(buf), full);
  // The last argument receives the guest address of the final name component, here five characters
  // before the end.
  EXPECT_EQ(rd32(part), buf + full.size() - 5);  // "X.DAT"

  // Too small, no buffer or no room: nothing is written and the answer is the size needed.
  guest_fill(buf, 'q', 16);
  // Ends the run of 16 'q' characters, so that guest_str stops there and any write into the buffer
  // shows.
  wr8(buf + 16, 0);
  // A size equal to the path's length is the edge case: the characters fit but the NUL does not.
  // Success returns the length without the NUL, failure the length with it.
  for (u32 size : {10u, 0u, static_cast<u32>(full.size())}) {
    EXPECT_EQ(k_GetFullPathNameA(gs("DATA\\X.DAT"), size, buf, part), full.size() + 1) << size;
    EXPECT_EQ(std::string(guest_str(buf)), std::string(16, 'q'));
  }
  EXPECT_EQ(k_GetFullPathNameA(gs("DATA\\X.DAT"), 4096, 0, 0), full.size() + 1);

  EXPECT_EQ(k_GetFullPathNameA(gs("C:\\A\\B"), 64, buf, part), 6u);
  EXPECT_STREQ(guest_str(buf), "C:\\A\\B");
  // A drive path is already full and stays unchanged; "B" sits at index 5 of its six characters.
  EXPECT_EQ(rd32(part), buf + 5);
  EXPECT_EQ(k_GetFullPathNameA(gs("/abs"), 64, buf, part), 4u);
  EXPECT_EQ(rd32(part), buf + 1);
  // A null name gives the working directory with a slash added, hence the one extra character.
  EXPECT_EQ(k_GetFullPathNameA(0, 4096, buf, 0), std::string(cwd).size() + 1);
  EXPECT_EQ(guest_str(buf), std::string(cwd) + "/");
}

}  // namespace
