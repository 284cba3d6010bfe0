// Profile files: sections, keys and defaults read from hand-written INI files; writes read back.
#include <gtest/gtest.h>

#include <string>

#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_profile.h"
#include "runtime/memory.h"
#include "support/guest.h"
#include "support/process.h"

namespace {

using tov_test::read_file;

class Profile : public tov_test::GuestTest {
 protected:
  void SetUp() override {
    GuestTest::SetUp();
    strings = hle_alloc_guest(0x4000);
    out = hle_alloc_guest(0x1000);
    ASSERT_NE(strings, 0u);
    ASSERT_NE(out, 0u);
    next = strings;
  }
  // A guest copy of s (0 for null).
  u32 g(const char* s) {
    if (!s) return 0;
    const u32 a = next;
    guest_copy_in(a, s, std::strlen(s) + 1);
    next += static_cast<u32>(std::strlen(s) + 1);
    return a;
  }
  u32 file(const std::string& rel) {
    hle_path_changed();  // the test writes its files behind the path mapping's back
    return g(dir.file(rel).c_str());
  }
  std::string get(const char* section, const char* key, const char* def, const std::string& rel,
                  u32 size = 256) {
    guest_fill(out, 0x7E, 0x1000);
    const u32 n = k_GetPrivateProfileStringA(g(section), g(key), g(def), out, size, file(rel));
    const std::string s = guest_str(out);
    EXPECT_EQ(n, s.size());
    return s;
  }
  i32 get_int(const char* section, const char* key, i32 def, const std::string& rel) {
    return static_cast<i32>(k_GetPrivateProfileIntA(g(section), g(key), def, file(rel)));
  }
  u32 put(const char* section, const char* key, const char* value, const std::string& rel) {
    return k_WritePrivateProfileStringA(g(section), g(key), g(value), file(rel));
  }

  tov_test::temp_dir dir;
  u32 strings = 0, out = 0, next = 0;
};

constexpr const char* kIni =
    "[Sound]\n"
    "Volume=7\n"
    "Spaced = 3\n"
    "Name= Big Room \r\n"
    "Mixed=12abc\n"
    "Neg=  -42\n"
    "VolumeMax=9\n"
    "\n"
    "[Video]\n"
    "Mode=2\n"
    "[sound]\n"
    "Later=1\n";

TEST_F(Profile, ReadsSectionsKeysAndDefaults) {
  dir.write("game.ini", kIni);
  struct row {
    const char *section, *key, *def, *expect;
  };
  const row rows[] = {
      {"Sound", "Volume", "x", "7"},
      {"SOUND", "volume", "x", "7"},         // names compare case-insensitively
      {"Sound", "Spaced", "x", "x"},         // "Spaced = 3" is not the key Spaced
      {"Sound", "Spaced ", "x", " 3"},       // blanks belong to keys and values
      {"Sound", "Name", "x", " Big Room "},  // the value ends at CR or LF
      {"Sound", "VolumeMax", "x", "9"},
      {"Video", "Mode", "x", "2"},
      {"Video", "Volume", "dflt", "dflt"},  // a key of another section
      {"Sound", "Later", "none", "none"},   // only the first block of a section is read
      {"Missing", "Volume", "d", "d"},
      {"Sound", "Volume", nullptr, "7"},
      {"Sound", "Nope", nullptr, ""},  // a null default counts as empty
      {nullptr, "Volume", "d", "d"},   // sections and keys are never listed
      {"Sound", nullptr, "d", "d"},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(::testing::Message()
                 << (r.section ? r.section : "(null)") << "/" << (r.key ? r.key : "(null)"));
    EXPECT_EQ(get(r.section, r.key, r.def, "game.ini"), r.expect);
  }
  EXPECT_EQ(get_int("sound", "VOLUME", 3, "game.ini"), 7);
  EXPECT_EQ(get_int("Sound", "Mixed", 3, "game.ini"), 12);
  EXPECT_EQ(get_int("Sound", "Neg", 3, "game.ini"), -42);
  EXPECT_EQ(get_int("Sound", "Name", 3, "game.ini"), 0);  // no digits
  EXPECT_EQ(get_int("Sound", "Nope", -5, "game.ini"), -5);
}

TEST_F(Profile, BufferSizesAndMissingFiles) {
  dir.write("game.ini", kIni);
  EXPECT_EQ(get("Sound", "Name", "", "game.ini", 5), " Big");  // cut to size - 1
  EXPECT_EQ(get("Sound", "Volume", "default", "none.ini"), "default");
  EXPECT_EQ(get("Sound", "Volume", "default", "none.ini", 4), "def");
  EXPECT_EQ(get_int("Sound", "Volume", 3, "none.ini"), 3);
  EXPECT_EQ(k_GetPrivateProfileStringA(g("Sound"), g("Volume"), g("d"), 0, 100, file("game.ini")), 0u);
  // Without room for the terminator nothing is written.
  wr8(out, 'Q');
  EXPECT_EQ(k_GetPrivateProfileStringA(g("Sound"), g("Volume"), g("d"), out, 0, file("game.ini")), 0u);
  EXPECT_EQ(rd8(out), 'Q');
  EXPECT_EQ(k_GetPrivateProfileIntA(g("Sound"), g("Volume"), 4, 0), 4u);
}

TEST_F(Profile, LongLinesArriveInPieces) {
  // A 600-character line is two lines to the reader: its second piece can hold a key.
  std::string ini = "[S]\n" + std::string(511, 'p') + "Key=tail\n";
  ini += "A=" + std::string(600, 'v') + "\n";
  dir.write("long.ini", ini);
  EXPECT_EQ(get("S", "Key", "d", "long.ini"), "tail");
  EXPECT_EQ(get("S", "A", "d", "long.ini", 1000), std::string(509, 'v'));
}

TEST_F(Profile, WrittenValuesReadBackAndUpdateInPlace) {
  dir.write("game.ini", kIni);
  EXPECT_EQ(put("Sound", "Volume", "9", "game.ini"), 1u);
  EXPECT_EQ(get_int("sound", "VOLUME", 3, "game.ini"), 9);
  const std::string once = read_file(dir.file("game.ini"));
  EXPECT_EQ(once.size(), std::string(kIni).size());  // replaced, not appended
  EXPECT_EQ(put("Sound", "Volume", "9", "game.ini"), 1u);
  EXPECT_EQ(read_file(dir.file("game.ini")), once);  // repeated writes do not grow the file

  // A new key joins the first block of its section, after its last line; a CRLF file keeps
  // its line ends. A new section is appended.
  EXPECT_EQ(put("Video", "Depth", "16", "game.ini"), 1u);
  EXPECT_EQ(put("SOUND", "Pan", "-3", "game.ini"), 1u);
  EXPECT_EQ(put("Input", "Pad", nullptr, "game.ini"), 1u);  // a null string writes an empty value
  EXPECT_EQ(get("Video", "Depth", "d", "game.ini"), "16");
  EXPECT_EQ(get("Sound", "Pan", "d", "game.ini"), "-3");
  EXPECT_EQ(get("Input", "Pad", "d", "game.ini"), "");
  EXPECT_EQ(get("Sound", "Name", "d", "game.ini"), " Big Room ");
  EXPECT_EQ(
      read_file(dir.file("game.ini")),
      "[Sound]\nVolume=9\nSpaced = 3\nName= Big Room \r\nMixed=12abc\nNeg=  -42\nVolumeMax=9\nPan=-3\r\n"
      "\n[Video]\nMode=2\nDepth=16\r\n[sound]\nLater=1\n[Input]\r\nPad=\r\n");

  // A null section, key or file changes nothing.
  const std::string before = read_file(dir.file("game.ini"));
  EXPECT_EQ(put(nullptr, "K", "v", "game.ini"), 1u);
  EXPECT_EQ(put("Sound", nullptr, "v", "game.ini"), 1u);
  EXPECT_EQ(k_WritePrivateProfileStringA(g("Sound"), g("K"), g("v"), 0), 1u);
  EXPECT_EQ(read_file(dir.file("game.ini")), before);
}

TEST_F(Profile, WritingCreatesAMissingFile) {
  EXPECT_EQ(put("Game", "Level", "3", "new.ini"), 1u);
  EXPECT_EQ(put("Game", "Lives", "5", "new.ini"), 1u);
  EXPECT_EQ(read_file(dir.file("new.ini")), "[Game]\nLevel=3\nLives=5\n");
  EXPECT_EQ(get_int("Game", "Level", 0, "new.ini"), 3);
  // A file without a final line end gets one before anything is added.
  dir.write("open.ini", "[A]\nx=1");
  EXPECT_EQ(put("A", "y", "2", "open.ini"), 1u);
  EXPECT_EQ(read_file(dir.file("open.ini")), "[A]\nx=1\ny=2\n");
  EXPECT_EQ(put("A", "x", "long value", "open.ini"), 1u);
  EXPECT_EQ(read_file(dir.file("open.ini")), "[A]\nx=long value\ny=2\n");
}

TEST_F(Profile, WriteFailureIsReported) {
  hle_set_last_error(0);
  EXPECT_EQ(put("A", "x", "1", "no-such-folder/f.ini"), 0u);
  EXPECT_NE(hle_get_last_error(), 0u);
  // A path that names a folder is refused as Windows refuses it.
  dir.write("folder/inside.txt", "");
  hle_set_last_error(0);
  EXPECT_EQ(put("A", "x", "1", "folder"), 0u);
  EXPECT_EQ(hle_get_last_error(), 5u);
}

}  // namespace
