// Guest path mapping in a temporary tree: case-insensitive lookup, drive roots, "..", the
// directory cache generation, the reverse mapping and the write overlay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/filesystem.h"
#include "runtime/hle_path.h"
#include "support/guest.h"
#include "support/process.h"

namespace {

namespace fs = std::filesystem;

// Each test runs with the temporary tree as current folder, so relative guest names resolve inside
// it. The stored names mix upper and lower case on purpose, which lets a test tell the stored
// spelling from the one it asked for.
class Path : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    saved_cwd_ = fs::current_path();
    tree_.write("LEV/TOV001.LEV", "level one");
    tree_.write("Mus/Tov012.mus", "music");
    fs::current_path(tree_.path);
    // Absolute results are compared as text, so the expected prefix must have its symbolic links
    // resolved.
    root_ = fs::canonical(tree_.path).string();
  }
  void TearDown() override {
    // Drive roots and the overlay are set through global calls and would carry over into the next
    // test. The current folder is also moved out of the tree before tree_ is destroyed.
    for (char c = 'A'; c <= 'Z'; ++c) hle_set_drive(c, nullptr);
    hle_set_overlay(nullptr, nullptr);
    fs::current_path(saved_cwd_);
    GuestTest::TearDown();
  }
  // Pairs the found flag with the mapped text. The text matters even when the flag is 0, since a
  // missing name still gets a mapping.
  static std::pair<int, std::string> host(const std::string& guest) {
    char out[kHlePathMax];
    const int r = hle_host_path(guest.c_str(), out, sizeof out);
    return {r, out};
  }
  // The size is a parameter so that a test can force a cut. The buffer is read up to its
  // terminator, so the mapping has to write one within size bytes.
  static std::string guest(const std::string& host_path, size_t size = kHlePathMax) {
    std::vector<char> out(size);
    hle_guest_path(host_path.c_str(), out.data(), size);
    return out.data();
  }
  static std::string dos(std::string s) {
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }

  fs::path saved_cwd_;
  tov_test::temp_dir tree_;
  std::string root_;
};

// Slashes and backslashes mix freely, runs of them count as one and a trailing one is dropped. The
// flag tells whether the whole path exists, not just its folder.
TEST_F(Path, AnyLetterCaseFindsTheStoredSpelling) {
  const struct {
    const char* guest;
    int found;
    const char* mapped;
  } cases[] = {
      {"lev\\tov001.lev", 1, "LEV/TOV001.LEV"},
      {"Lev/Tov001.Lev", 1, "LEV/TOV001.LEV"},
      {"lev\\\\//tov001.lev", 1, "LEV/TOV001.LEV"},
      {"MUS\\TOV012.MUS", 1, "Mus/Tov012.mus"},
      {"lev", 1, "LEV"},
      {"lev\\", 1, "LEV"},
      // Missing names keep the guest's spelling, below the stored spelling of what exists.
      {"lev\\new.lev", 0, "LEV/new.lev"},
      {"NoDir\\x.TXT", 0, "NoDir/x.TXT"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host(c.guest), std::make_pair(c.found, std::string(c.mapped))) << c.guest;
}

// Without a drive or leading separator the result stays relative, and \"..\" is kept in it rather
// than folded: SUB\\..\\tov001.lev becomes sub/../TOV001.LEV. An empty name means the current
// folder.
TEST_F(Path, RelativeNamesResolveInTheCurrentFolder) {
  tree_.write("LEV/sub/a.txt", "");
  fs::current_path(tree_.file("LEV"));
  const struct {
    const char* guest;
    int found;
    const char* mapped;
  } cases[] = {
      {"", 1, "."},
      {".", 1, "."},
      {".\\tov001.lev", 1, "TOV001.LEV"},
      {"..\\X", 0, "../X"},
      {"..\\mus\\tov012.MUS", 1, "../Mus/Tov012.mus"},
      {"..\\..", 1, "../.."},
      {"SUB\\..\\tov001.lev", 1, "sub/../TOV001.LEV"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(host(c.guest), std::make_pair(c.found, std::string(c.mapped))) << c.guest;
  // Starts non-empty so that the check below proves a null name clears the buffer.
  char out[8] = "x";
  EXPECT_EQ(hle_host_path(nullptr, out, sizeof out), 0);
  EXPECT_STREQ(out, "");
}

// Under a drive root \"..\" is folded away and stops at the root. In C:\\lev\\..\\..\\..\\mus the
// first \"..\" leaves lev, the next two have no effect, and mus is looked up in the root. A name
// with a leading separator and no letter uses the root of C, and c:lev starts at the root too.
TEST_F(Path, DotDotNeverClimbsAboveADriveRoot) {
  // Set with a small letter and used with both, as drive letters ignore case.
  hle_set_drive('c', tree_.path.c_str());
  const struct {
    const char* guest;
    int found;
    std::string mapped;
  } cases[] = {
      {"C:\\..\\..\\lev\\TOV001.lev", 1, root_ + "/LEV/TOV001.LEV"},
      {"C:\\lev\\..\\..\\..\\mus", 1, root_ + "/Mus"},
      {"c:lev", 1, root_ + "/LEV"},
      {"C:", 1, root_},
      {"\\", 1, root_},
      {"/lev/", 1, root_ + "/LEV"},
      {"\\..\\lev\\..\\..\\MUS\\tov012.mus", 1, root_ + "/Mus/Tov012.mus"},
  };
  for (const auto& c : cases) EXPECT_EQ(host(c.guest), std::make_pair(c.found, c.mapped)) << c.guest;

  // Unset letters take the host root.
  EXPECT_EQ(host("D:\\"), std::make_pair(1, std::string("/")));
  EXPECT_EQ(host("d:\\..\\.."), std::make_pair(1, std::string("/")));
  hle_set_drive('C', nullptr);
  EXPECT_EQ(host("\\"), std::make_pair(1, std::string("/")));
  // A root that does not exist leaves the letter unset.
  hle_set_drive('C', tree_.file("missing").c_str());
  EXPECT_EQ(host("C:\\"), std::make_pair(1, std::string("/")));
}

TEST_F(Path, ACreatedFileIsFoundOnceTheGenerationAdvances) {
  // This miss comes first so that the folder has been looked up before the file exists.
  // hle_path_changed must follow each change on disk, or the next lookup may answer from the older
  // listing.
  EXPECT_EQ(host("lev\\new.lev"), std::make_pair(0, std::string("LEV/new.lev")));
  tree_.write("LEV/NEW.LEV", "fresh");
  hle_path_changed();
  EXPECT_EQ(host("lev\\new.lev"), std::make_pair(1, std::string("LEV/NEW.LEV")));
  fs::remove(tree_.file("LEV/NEW.LEV"));
  hle_path_changed();
  EXPECT_EQ(host("lev\\new.lev").first, 0);
}

// The request aB matches neither stored name exactly, so only the listing order can decide. That
// order belongs to the host file system, so the test reads it through tov_directory instead of
// assuming one.
TEST_F(Path, OfNamesDifferingOnlyInCaseTheFirstListedWins) {
  tree_.write("dup/ab", "");
  tree_.write("dup/AB", "");
  std::string first;
  tov_directory* d = tov_directory_open("dup");
  ASSERT_NE(d, nullptr);
  while (const char* n = tov_directory_next(d)) {
    // Skips the entries \".\" and \"..\", which can be listed before the files.
    if (n[0] != '.') {
      first = n;
      break;
    }
  }
  tov_directory_close(d);
  EXPECT_EQ(host("DUP\\aB"), std::make_pair(1, "dup/" + first));
}

// Three parts of 250 characters and two slashes make 752, below the limit. Adding another 250,
// then 20, with a slash before each, gives exactly 1024, the first length that counts as missing.
TEST_F(Path, LongPathsAndSmallBuffers) {
  const std::string part(250, 'q');
  std::string folder = part + "/" + part + "/" + part;
  tree_.write(folder + "/f.txt", "");
  EXPECT_EQ(host(dos(folder) + "\\F.TXT"), std::make_pair(1, folder + "/f.txt"));
  // A folder part of 1024 characters or more tests as missing even when it exists.
  folder += "/" + part + "/" + std::string(20, 'r');
  ASSERT_GE(folder.size(), 1024u);
  tree_.write(folder + "/f.txt", "");
  std::vector<char> big(4096);
  EXPECT_EQ(hle_host_path(dos(folder + "/f.txt").c_str(), big.data(), big.size()), 0);
  EXPECT_EQ(std::string(big.data()), folder + "/f.txt");
  // A mapped path that does not fit is not handed out cut short.
  char small[8];
  // The mapped name needs 14 characters and a terminator, more than the 8 bytes here. Both the
  // flag and the text must show the failure.
  EXPECT_EQ(hle_host_path("lev\\tov001.lev", small, sizeof small), 0);
  EXPECT_STREQ(small, "");
}

// A path that already has a drive letter only gets its slashes turned. Others are made absolute
// first and take the letter whose root contains them, or Z when none does. Z has no root set, so
// it means the host root and the result maps back.
TEST_F(Path, GuestFormOfHostPaths) {
  EXPECT_EQ(guest("C:/A/B"), "C:\\A\\B");
  EXPECT_EQ(guest("/no/such/place"), "Z:\\no\\such\\place");
  EXPECT_EQ(guest(root_ + "/LEV"), "Z:" + dos(root_) + "\\LEV");
  EXPECT_EQ(guest("LEV/TOV001.LEV"), "Z:" + dos(root_) + "\\LEV\\TOV001.LEV");
  // The guest form maps back to the same host path.
  EXPECT_EQ(host(guest(root_ + "/Mus/Tov012.mus")), std::make_pair(1, root_ + "/Mus/Tov012.mus"));

  hle_set_drive('D', tree_.path.c_str());
  hle_set_drive('E', tree_.file("LEV").c_str());
  EXPECT_EQ(guest(root_), "D:\\");
  EXPECT_EQ(guest(root_ + "/Mus"), "D:\\Mus");
  // The longest root wins.
  EXPECT_EQ(guest("LEV/TOV001.LEV"), "E:\\TOV001.LEV");
  EXPECT_EQ(host("E:\\tov001.lev"), std::make_pair(1, root_ + "/LEV/TOV001.LEV"));
  // Cut to the buffer, always terminated.
  EXPECT_EQ(guest(root_ + "/Mus", 4), "D:\\");
  EXPECT_EQ(guest(root_ + "/Mus", 1), "");
}

// The steps build on each other: the first write mapping with the overlay on puts a copy of the
// level there, and the later lookups depend on that copy being present.
TEST_F(Path, WriteOverlayTakesTheWritesOfItsBaseFolder) {
  tov_test::temp_dir over;
  const std::string over_root = fs::canonical(over.path).string();
  hle_set_drive('C', tree_.path.c_str());
  char out[kHlePathMax];
  // Off: the write mapping is the plain mapping.
  EXPECT_EQ(hle_host_path_for_write("C:\\lev\\tov001.lev", out, sizeof out, 1), 1);
  EXPECT_EQ(std::string(out), root_ + "/LEV/TOV001.LEV");
  EXPECT_EQ(hle_overlay_of(out, out, sizeof out), -1);

  hle_set_overlay(tree_.path.c_str(), over.path.c_str());
  EXPECT_EQ(hle_host_path_for_write("C:\\lev\\tov001.lev", out, sizeof out, 1), 1);
  EXPECT_EQ(std::string(out), over_root + "/LEV/TOV001.LEV");
  EXPECT_EQ(tov_test::read_file(out), "level one");
  // Reading now finds the overlay copy; the base mapping never does.
  EXPECT_EQ(host("c:\\LEV\\TOV001.LEV"), std::make_pair(1, over_root + "/LEV/TOV001.LEV"));
  EXPECT_EQ(hle_host_path_base("c:\\LEV\\TOV001.LEV", out, sizeof out), 1);
  EXPECT_EQ(std::string(out), root_ + "/LEV/TOV001.LEV");

  // A new file goes to the overlay; nothing to copy, so the result is 0.
  EXPECT_EQ(hle_host_path_for_write("C:\\mus\\new.mus", out, sizeof out, 1), 0);
  EXPECT_EQ(std::string(out), over_root + "/Mus/new.mus");
  EXPECT_TRUE(fs::is_directory(over.file("Mus")));

  // The folder x does not exist, so \".\" and \"..\" must be folded in the text, without asking
  // the disk. The result is 1 when the overlay has the file, 0 when only the mapping exists, and
  // -1 for a path outside the base, which includes the overlay itself.
  EXPECT_EQ(hle_overlay_of((root_ + "/Mus/./x/../Tov012.mus").c_str(), out, sizeof out), 0);
  EXPECT_EQ(std::string(out), over_root + "/Mus/Tov012.mus");
  EXPECT_EQ(hle_overlay_of((over_root + "/Mus").c_str(), out, sizeof out), -1);
  EXPECT_EQ(hle_overlay_of("/", out, sizeof out), -1);
  // A relative name counts from the current folder, which is the base here.
  EXPECT_EQ(hle_overlay_of("no-such-file", out, sizeof out), 0);
  EXPECT_EQ(hle_overlay_of("LEV/TOV001.LEV", out, sizeof out), 1);
  EXPECT_EQ(std::string(out), over_root + "/LEV/TOV001.LEV");
}

}  // namespace
