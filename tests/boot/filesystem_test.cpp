/*
 * Checks the platform file layer against a real directory: each test makes its own temp_dir, calls
 * the layer on paths inside it and confirms the effect with read_file or a second call. Failures
 * come back as -1, 0 or a null pointer, and tov_fs_error then turns the current errno into a
 * portable code, so it has to be asked before another call changes errno. Descriptors, directory
 * handles, replacement streams and returned path strings belong to the caller, which closes,
 * commits or frees them. One test changes the working directory of the whole process and has to
 * put it back.
 */
#include "platform/filesystem.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "support/process.h"

namespace {

using tov_test::read_file;
using tov_test::temp_dir;

TEST(FileSystem, ErrorCodes) {
  temp_dir t;
  EXPECT_EQ(tov_file_open(t.file("missing").c_str(), TOV_OPEN_READ), -1);
  EXPECT_EQ(tov_fs_error(), TOV_FS_NOT_FOUND);
  // A missing parent folder gives the same code as a missing file, so a caller cannot tell the two
  // apart by the code.
  EXPECT_EQ(tov_file_open(t.file("missing/inner").c_str(), TOV_OPEN_READ), -1);
  EXPECT_EQ(tov_fs_error(), TOV_FS_NOT_FOUND);

  t.write("a", "x");
  // Here the parent exists but is a regular file, which gets a code of its own.
  EXPECT_EQ(tov_file_open(t.file("a/inner").c_str(), TOV_OPEN_READ), -1);
  EXPECT_EQ(tov_fs_error(), TOV_FS_NOT_DIRECTORY);
  EXPECT_EQ(tov_file_open(t.file("a").c_str(), TOV_OPEN_WRITE | TOV_OPEN_CREATE | TOV_OPEN_EXCLUSIVE), -1);
  EXPECT_EQ(tov_fs_error(), TOV_FS_EXISTS);
  // The text is still that of EEXIST, so classifying the error above did not disturb errno.
  EXPECT_STREQ(tov_fs_error_text(), std::strerror(EEXIST));
  // Setting errno by hand shows that the code is worked out from errno at the time of the call;
  // EIO has no code of its own and falls to TOV_FS_OTHER.
  errno = EIO;
  EXPECT_EQ(tov_fs_error(), TOV_FS_OTHER);
}

TEST(FileSystem, ReadWriteSeekStatTruncate) {
  temp_dir t;
  const std::string p = t.file("f");
  const int fd = tov_file_open(p.c_str(), TOV_OPEN_READ | TOV_OPEN_WRITE | TOV_OPEN_CREATE);
  ASSERT_GE(fd, 0);
  EXPECT_EQ(tov_file_write(fd, "hello world", 11), 11);
  // Origin 2 counts from the end: 11 - 5 = 6, the offset where "world" starts.
  EXPECT_EQ(tov_file_seek(fd, -5, 2), 6);
  // Five bytes are read into eight zeroed ones, so the text stays terminated for the string
  // compare.
  char buf[8] = {};
  EXPECT_EQ(tov_file_read(fd, buf, sizeof buf), 5);
  EXPECT_STREQ(buf, "world");
  // At the end of the file a read answers 0, which is not an error; -1 is kept for failures.
  EXPECT_EQ(tov_file_read(fd, buf, sizeof buf), 0);
  EXPECT_EQ(tov_file_seek(fd, 0, 7), -1);
  EXPECT_EQ(tov_file_truncate(fd, 5), 0);

  // Seconds and nanoseconds, access time first, then write time. Nanoseconds of -1 mean "leave
  // this time alone", so the 1100000000 beside it must not reach the file.
  tov_file_times times{1000000000, 500, 1100000000, -1};
  EXPECT_EQ(tov_file_set_times(fd, &times), 0);
  tov_file_status st{};
  ASSERT_EQ(tov_file_stat(fd, &st), 0);
  EXPECT_EQ(st.size, 5u);
  EXPECT_EQ(st.directory, 0u);
  EXPECT_EQ(st.writable, 1u);
  EXPECT_EQ(st.links, 1u);
  EXPECT_EQ(st.access_seconds, 1000000000);
  EXPECT_EQ(st.access_nanoseconds, 500u);
  EXPECT_NE(st.write_seconds, 1100000000);  // left unchanged

  // The duplicate is closed on its own and the original must still close with 0 afterwards, so
  // each descriptor needs its own close.
  const int dup = tov_file_duplicate(fd);
  ASSERT_GE(dup, 0);
  EXPECT_EQ(tov_file_is_terminal(dup), 0);
  EXPECT_EQ(tov_file_close(dup), 0);
  EXPECT_EQ(tov_file_close(fd), 0);
  EXPECT_EQ(read_file(p), "hello");

  ASSERT_EQ(tov_path_stat(t.path.c_str(), &st), 0);
  EXPECT_EQ(st.directory, 1u);
  const int ro = tov_file_open(p.c_str(), TOV_OPEN_READ);
  ASSERT_GE(ro, 0);
  EXPECT_EQ(tov_file_write(ro, "x", 1), -1);
  tov_file_close(ro);
}

TEST(FileSystem, LinksAreNotFollowedWhereAsked) {
  temp_dir t;
  t.write("real", "data");
  ASSERT_EQ(symlink(t.file("real").c_str(), t.file("link").c_str()), 0);
  EXPECT_EQ(tov_file_open(t.file("link").c_str(), TOV_OPEN_READ | TOV_OPEN_NOFOLLOW), -1);
  const int fd = tov_file_open(t.file("link").c_str(), TOV_OPEN_READ);
  EXPECT_GE(fd, 0);
  tov_file_close(fd);
  tov_file_status st{};
  // lstat describes the link itself and marks it special; stat follows it to the four bytes of
  // "data".
  ASSERT_EQ(tov_path_lstat(t.file("link").c_str(), &st), 0);
  EXPECT_EQ(st.special, 1u);
  ASSERT_EQ(tov_path_stat(t.file("link").c_str(), &st), 0);
  EXPECT_EQ(st.special, 0u);
  EXPECT_EQ(st.size, 4u);
  // Removing goes by the name given, so the link disappears and the file behind it stays.
  EXPECT_EQ(tov_file_remove(t.file("link").c_str()), 0);
  EXPECT_EQ(read_file(t.file("real")), "data");
}

TEST(FileSystem, RenameNoReplaceKeepsAnExistingTarget) {
  temp_dir t;
  t.write("from", "new");
  t.write("to", "old");
  EXPECT_EQ(tov_file_rename_noreplace(t.file("from").c_str(), t.file("to").c_str()), -1);
  EXPECT_EQ(tov_fs_error(), TOV_FS_EXISTS);
  EXPECT_EQ(read_file(t.file("to")), "old");
  EXPECT_EQ(read_file(t.file("from")), "new");

  ASSERT_EQ(tov_directory_create(t.file("d").c_str()), 0);
  ASSERT_EQ(tov_directory_create(t.file("e").c_str()), 0);
  // A plain POSIX rename may replace an empty folder, so two empty folders show that the refusal
  // covers this case too.
  EXPECT_EQ(tov_file_rename_noreplace(t.file("d").c_str(), t.file("e").c_str()), -1);
  EXPECT_EQ(tov_fs_error(), TOV_FS_EXISTS);
  EXPECT_EQ(tov_file_rename_noreplace(t.file("d").c_str(), t.file("f").c_str()), 0);
  EXPECT_EQ(tov_directory_remove(t.file("f").c_str()), 0);

  EXPECT_EQ(tov_file_rename(t.file("from").c_str(), t.file("to").c_str()), 0);
  EXPECT_EQ(read_file(t.file("to")), "new");
}

TEST(FileSystem, ListingShowsDotEntriesAndFolderFlags) {
  temp_dir t;
  // A set, because the order in which a folder lists its entries is not fixed.
  std::set<std::string> names;
  tov_directory* d = tov_directory_open(t.path.c_str());
  ASSERT_NE(d, nullptr);
  while (const char* n = tov_directory_next(d)) names.insert(n);
  tov_directory_close(d);
  EXPECT_EQ(names, (std::set<std::string>{".", ".."}));

  t.write("file", "x");
  ASSERT_EQ(tov_directory_create(t.file("sub").c_str()), 0);
  // The link's text is relative and resolves from the folder that holds the link, whatever the
  // working directory is.
  ASSERT_EQ(symlink("sub", t.file("sublink").c_str()), 0);
  d = tov_directory_open(t.path.c_str());
  ASSERT_NE(d, nullptr);
  std::set<std::string> dirs;
  while (const char* n = tov_directory_next(d)) {
    // The flag describes the entry returned last, so it is read before the next call. It follows
    // links: "sublink" counts as a folder, while "file" does not.
    if (d->directory) dirs.insert(n);
  }
  tov_directory_close(d);
  EXPECT_EQ(dirs, (std::set<std::string>{".", "..", "sub", "sublink"}));

  EXPECT_EQ(tov_directory_open(t.file("file").c_str()), nullptr);
  EXPECT_EQ(tov_fs_error(), TOV_FS_NOT_DIRECTORY);
  // The folder still holds entries, and only an empty one can be removed.
  EXPECT_EQ(tov_directory_remove(t.path.c_str()), -1);
}

TEST(FileSystem, PathsAndVolumes) {
  temp_dir t;
  char cwd[4096];
  ASSERT_NE(tov_fs_current_directory(cwd, sizeof cwd), nullptr);
  // Two bytes hold just "/" and its terminator, so this expects the test to run from a deeper
  // folder.
  EXPECT_EQ(tov_fs_current_directory(cwd, 2), nullptr);
  // 0x80000000 is one more than the largest signed 32-bit value, and a size like that is refused
  // with ERANGE.
  EXPECT_EQ(tov_fs_current_directory(cwd, 0x80000000ull), nullptr);
  EXPECT_EQ(errno, ERANGE);

  t.write("sub/f", "x");
  char* canon = tov_fs_canonical_path((t.path + "/sub/../sub/f").c_str());
  ASSERT_NE(canon, nullptr);
  // The temporary folder may itself lie behind a link, so its canonical form is the base to
  // compare with, not t.path.
  char* base = tov_fs_canonical_path(t.path.c_str());
  EXPECT_EQ(std::string(canon), std::string(base) + "/sub/f");
  std::free(canon);
  std::free(base);
  EXPECT_EQ(tov_fs_canonical_path(t.file("nope").c_str()), nullptr);
  EXPECT_EQ(tov_fs_readable(t.file("sub/f").c_str()), 1);
  EXPECT_EQ(tov_fs_readable(t.file("nope").c_str()), 0);

  // Drive indexes 0 and 25 are the ends of the accepted range and both map to the root; one step
  // outside, at -1 or 26, the answer is null.
  EXPECT_STREQ(tov_fs_default_drive_root(0), "/");
  EXPECT_STREQ(tov_fs_default_drive_root(25), "/");
  EXPECT_EQ(tov_fs_default_drive_root(26), nullptr);
  EXPECT_EQ(tov_fs_default_drive_root(-1), nullptr);
  EXPECT_STREQ(tov_fs_device_path(0), "/dev/null");

  tov_disk_info info{};
  ASSERT_EQ(tov_fs_disk_info(t.path.c_str(), &info), 0);
  EXPECT_EQ(info.unit, 1u);
  EXPECT_GT(info.total, 0u);
  EXPECT_LE(info.total_free, info.total);
  EXPECT_EQ(tov_fs_disk_info(t.file("nope").c_str(), &info), -1);

  // Fetched again because the refused calls above were handed the same buffer, and this is the
  // path that leads back at the end.
  ASSERT_NE(tov_fs_current_directory(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(tov_fs_enter_directory(t.file("sub").c_str()), 0);
  EXPECT_EQ(read_file("f"), "x");
  EXPECT_EQ(tov_fs_enter_directory("missing-folder"), -1);
  // The working directory belongs to the process, so later tests would otherwise start inside this
  // test's folder.
  ASSERT_EQ(tov_fs_enter_directory(cwd), 0);
}

// The sequence number of a temporary name "target.pid.seq".
unsigned sequence_of(const char* temporary) { return std::stoul(std::strrchr(temporary, '.') + 1); }

TEST(FileSystem, AtomicReplacement) {
  temp_dir t;
  const std::string target = t.file("settings.reg");
  t.write("settings.reg", "old");

  char* a = nullptr;
  char* b = nullptr;
  // Two replacements of one target are open at once. Each writes to its own temporary, and the
  // target changes only at a commit, so the later commit wins.
  std::FILE* sa = tov_fs_replace_begin(target.c_str(), &a);
  std::FILE* sb = tov_fs_replace_begin(target.c_str(), &b);
  ASSERT_TRUE(sa && sb);
  EXPECT_STRNE(a, b);
  // rfind with position 0 is a "starts with" test; the sequence number after the last dot is left
  // open.
  EXPECT_EQ(std::string(a).rfind(target + "." + std::to_string(getpid()) + ".", 0), 0u);
  std::fputs("first", sa);
  std::fputs("second", sb);
  EXPECT_EQ(tov_fs_replace_commit(sa, a, target.c_str()), 0);
  EXPECT_EQ(read_file(target), "first");
  EXPECT_EQ(tov_fs_replace_commit(sb, b, target.c_str()), 0);
  EXPECT_EQ(read_file(target), "second");
  EXPECT_NE(access(a, F_OK), 0);

  // A leftover temporary with the next name makes the next try take the number after it.
  const std::string leftover =
      target + "." + std::to_string(getpid()) + "." + std::to_string(sequence_of(b) + 1);
  // write takes a name relative to the temporary folder, so the folder and the slash are cut off.
  t.write(leftover.substr(t.path.size() + 1), "stale");
  char* c = nullptr;
  std::FILE* sc = tov_fs_replace_begin(target.c_str(), &c);
  ASSERT_NE(sc, nullptr);
  // If b has number 1, the leftover takes 2 and c has to get 3; the stale file is neither reused
  // nor overwritten.
  EXPECT_EQ(sequence_of(c), sequence_of(b) + 2);
  EXPECT_EQ(read_file(leftover), "stale");

  // A stream that saw a write error: the target stays, the temporary goes.
  std::fputs("partial", sc);
  char scratch[4];
  std::fread(scratch, 1, 1, sc);  // reading a write-only stream sets its error flag
  ASSERT_TRUE(std::ferror(sc));
  // A failed commit still uses up the stream and deletes the temporary, but the name string stays
  // with the caller and is freed below.
  EXPECT_EQ(tov_fs_replace_commit(sc, c, target.c_str()), -1);
  EXPECT_EQ(tov_fs_error(), TOV_FS_OTHER);
  EXPECT_EQ(errno, EIO);
  EXPECT_EQ(read_file(target), "second");
  EXPECT_NE(access(c, F_OK), 0);
  std::free(a);
  std::free(b);
  std::free(c);

  // Starting from a non-null value proves that a failed begin writes null to the out pointer.
  char* d = reinterpret_cast<char*>(1);
  EXPECT_EQ(tov_fs_replace_begin(t.file("missing/x").c_str(), &d), nullptr);
  EXPECT_EQ(d, nullptr);
  EXPECT_EQ(tov_fs_error(), TOV_FS_NOT_FOUND);
}

}  // namespace
