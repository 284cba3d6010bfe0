// settings.reg: the reader, the writer, and what survives failures and crashes.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>
#include <vector>

#include "fixture.h"

namespace {

using tov_test::read_file;
using tov_test::RegistryTest;
using tov_test::temp_dir;
using tov_test::tree_dump;

const std::string kFixtures = std::string(TOV_SOURCE_DIR) + "/tests/fixtures/registry/";

// Splits text into lines without their ends, so two files can be compared regardless of line
// order.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

// A registry test with its own directory and settings path. Nothing is loaded by the fixture: a
// test calls hle_reg_load or load_text first, which also ties later writes to that path.
class SettingsFile : public RegistryTest {
 protected:
  // Loads `text` from a fresh settings.reg; answers hle_reg_load's result.
  int load_text(const std::string& text) {
    dir_.write("settings.reg", text);
    return hle_reg_load(path_.c_str());
  }
  std::string file() const { return read_file(path_); }
  // Declared before path_, whose initialiser calls into it; members are initialised in declaration
  // order.
  temp_dir dir_;
  std::string path_ = dir_.file("settings.reg");
};

// Takes a hand-written file through load, flush, clear and load. The written text must match the
// canonical fixture, and the second load must give the tree of the first.
TEST_F(SettingsFile, GoldenFileLoadsRewritesCanonicallyAndLoadsToTheSameTree) {
  std::filesystem::copy_file(kFixtures + "settings.reg", path_);
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  const auto tree = tree_dump();

  // Spot checks of what each kind of line became.
  const u32 out = alloc(4), size = alloc(4), type = alloc(4), data = alloc(64);
  ASSERT_EQ(r_RegOpenKeyA(kRegCurrentUser, gs("software\\DORIZAVOV\\games\\tov"), out), 0u);
  const u32 tov = rd32(out);
  struct expect {
    const char* name;
    u32 type;
    std::string bytes;
  };
  // The explicit lengths keep zero bytes in the expected data. Player is 29 characters plus the
  // terminator: double spaces, the later = and : and the trailing space belong to the string.
  // Empty has no bytes, while Nothing has just its terminator.
  const std::vector<expect> want = {
      {"Option_Music", 4, std::string("\x02\0\0\0", 4)},
      {"Player", 1, std::string("Ada  Lovelace = 1: the first \0", 30)},
      {"Keys", 3, std::string("\x01\x02\xA0\xFF", 4)},
      {"Empty", 3, std::string()},
      {"Nothing", 1, std::string("\0", 1)},
  };
  for (const expect& e : want) {
    SCOPED_TRACE(e.name);
    // Reset for each query, since the last one left its stored size here.
    wr32(size, 64);
    ASSERT_EQ(r_RegQueryValueExA(tov, gs(e.name), 0, type, data, size), 0u);
    EXPECT_EQ(rd32(type), e.type);
    // An assert, so that the byte comparison below runs with the right length.
    ASSERT_EQ(rd32(size), e.bytes.size());
    EXPECT_EQ(std::string(guest_str(data), e.bytes.size()), e.bytes);
  }
  r_RegCloseKey(tov);
  // Null path and null name: the default value of the root itself.
  ASSERT_EQ(r_RegOpenKeyA(kRegLocalMachine, 0, out), 0u);
  wr32(size, 64);
  ASSERT_EQ(r_RegQueryValueExA(rd32(out), 0, 0, type, data, size), 0u);
  EXPECT_EQ(rd32(size), 4u);
  EXPECT_STREQ(guest_str(data), "abc");
  r_RegCloseKey(rd32(out));

  ASSERT_EQ(hle_reg_flush(), 0);
  EXPECT_EQ(file(), read_file(kFixtures + "settings.canonical.reg"));

  // Emptied first, so the tree compared below can come from nowhere but the file.
  hle_reg_clear();
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  EXPECT_EQ(tree_dump(), tree);
  // Each cycle reverses the order of the lines within a key; the lines stay the same.
  ASSERT_EQ(hle_reg_flush(), 0);
  auto a = lines_of(file()), b = lines_of(read_file(kFixtures + "settings.canonical.reg"));
  // Shows that the order did change, so the sorted comparison below is needed and not a formality.
  EXPECT_NE(a, b);
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  EXPECT_EQ(a, b);
}

// A missing file counts as empty settings and not as an error. Loading does not create it, and
// neither does a key without values; the first value set writes it.
TEST_F(SettingsFile, MissingFileLoadsAndIsCreatedByTheFirstSet) {
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  EXPECT_FALSE(std::filesystem::exists(path_));
  const u32 k = create(kRegCurrentUser, "Software\\X");
  EXPECT_FALSE(std::filesystem::exists(path_));  // keys alone write nothing
  ASSERT_EQ(set_dword(k, "Y", 16), 0u);
  EXPECT_EQ(file(), "HKEY_CURRENT_USER\\Software\\X\\Y=dword:0x10\n");
  r_RegCloseKey(k);
}

TEST_F(SettingsFile, AcceptedLineForms) {
  struct row {
    const char* line;
    const char* dump;  // tree_dump of the one value
  };
  // A dump reads path, type, length and bytes. Numbers follow C prefixes, so 010 is octal 8, and
  // negative ones wrap: -0x2 is stored as fe ff ff ff. sz and hexsz add the terminator, so "abc"
  // has 4 bytes. A carriage return at the line end is not data, and the type number is printed as
  // signed, hence -1 for FFFFFFFF.
  const std::vector<row> rows = {
      {"HKCU\\Software\\X\\Y=dword:0x10", "HKEY_CURRENT_USER\\Software\\X\\Y 4 4 10000000"},
      {"HKEY_LOCAL_MACHINE\\=sz:abc", "HKEY_LOCAL_MACHINE\\ 1 4 61626300"},
      {"hkey_users\\k\\v=dword: -1", "HKEY_USERS\\k\\v 4 4 ffffffff"},
      {"HKLM\\k\\v=dword:-0x2", "HKEY_LOCAL_MACHINE\\k\\v 4 4 feffffff"},
      {"HKLM\\k\\v=dword:010", "HKEY_LOCAL_MACHINE\\k\\v 4 4 08000000"},
      {"HKLM\\k\\v=dword:4294967295", "HKEY_LOCAL_MACHINE\\k\\v 4 4 ffffffff"},
      {"HKLM\\k\\v=dword:0", "HKEY_LOCAL_MACHINE\\k\\v 4 4 00000000"},
      {"HKLM\\k\\v=sz:a=b:c\r", "HKEY_LOCAL_MACHINE\\k\\v 1 6 613d623a6300"},
      {"HKLM\\k\\v:x=sz:", "HKEY_LOCAL_MACHINE\\k\\v:x 1 1 00"},
      {"HKLM\\k\\v=hexsz:610a62", "HKEY_LOCAL_MACHINE\\k\\v 1 4 610a6200"},
      {"HKLM\\k\\v=hex(b):0102", "HKEY_LOCAL_MACHINE\\k\\v 11 2 0102"},
      {"HKLM\\k\\v=hex(FFFFFFFF):", "HKEY_LOCAL_MACHINE\\k\\v -1 0 "},
  };
  for (const row& r : rows) {
    SCOPED_TRACE(r.line);
    // Without this the values of earlier rows would still be in the dump.
    hle_reg_clear();
    ASSERT_EQ(load_text(std::string(r.line) + "\n"), 0);
    EXPECT_EQ(tree_dump(), std::set<std::string>{r.dump});
  }
  // The longest line the reader takes, and a last line without its line end.
  hle_reg_clear();
  const std::string prefix = "HKEY_LOCAL_MACHINE\\k\\v=sz:";
  // 65535 characters in total, prefix included, with no newline after them. The refused list in
  // the next test has the same form with one character more.
  const std::string longest = prefix + std::string(65535 - prefix.size(), 'x');
  ASSERT_EQ(load_text("HKLM\\k\\w=dword:1\n" + longest), 0);
  EXPECT_EQ(tree_dump().size(), 2u);
}

TEST_F(SettingsFile, EachMalformedLineEndsTheLoadAtItsLineAndLeavesTheFileAlone) {
  // An array and its sizeof keep the zero byte in the middle, where a plain C string would end;
  // the minus 1 drops the closing terminator.
  static const char kNulInside[] = "HKLM\\k\\v=sz:nul\0inside";
  // Many of these sit one step past an accepted form: 4294967296 is one more than 32 bits hold, 08
  // is not octal, hex digits must come in pairs, and hexsz takes no zero byte inside. The long
  // HKEY_LOCAL_MACHINE row has a 26-character prefix and is 65536 in all, one over the limit.
  const std::vector<std::string> bad = {
      "HKLM\\k\\v=SZ:upper-case type",
      "HKLM\\k\\v=dword",
      "HKLM\\k\\v dword:1",
      "HKLM=dword:1",
      "HKEY_NOWHERE\\k\\v=dword:1",
      "\\k\\v=dword:1",
      "HKLM\\k\\v=hex:abc",
      "HKLM\\k\\v=hex:zz",
      "HKLM\\k\\v=hex:" + std::string(65538, '0'),
      "HKLM\\k\\v=dword:4294967296",
      "HKLM\\k\\v=dword:-4294967296",
      "HKLM\\k\\v=dword:1 ",
      "HKLM\\k\\v=dword:",
      "HKLM\\k\\v=dword:0x",
      "HKLM\\k\\v=dword:08",
      "HKLM\\k\\v=qword:1",
      "HKLM\\k\\v=hexsz:610062",
      "HKLM\\k\\v=hexsz:6",
      "HKLM\\k\\v=hex():00",
      "HKLM\\k\\v=hex(100000000):00",
      "HKLM\\k\\v=hex(1g):00",
      "HKLM\\k\\v=hex(1:00",
      "HKLM\\k\\v=hex(1):0",
      std::string(kNulInside, sizeof kNulInside - 1),
      "HKEY_LOCAL_MACHINE\\k\\v=sz:" + std::string(65536 - 26, 'x'),
      "HKLM\\k\\v=sz:" + std::string(65568 - 12, 'x'),
      "  # an indented comment is not a comment",
  };
  for (const std::string& line : bad) {
    SCOPED_TRACE(line.substr(0, 60));
    hle_reg_clear();
    const std::string text = "# first\nHKLM\\k\\before=dword:1\n" + line + "\nHKLM\\k\\after=dword:2\n";
    testing::internal::CaptureStderr();
    EXPECT_EQ(load_text(text), 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "[reg] invalid settings in " + path_ + " at line 3\n");
    EXPECT_EQ(tree_dump(), std::set<std::string>{"HKEY_LOCAL_MACHINE\\k\\before 4 4 01000000"});
    // With no settings path remembered, sets and flushes still answer 0 but write nothing. That
    // keeps a file with one typing error from being overwritten by a partial tree.
    EXPECT_EQ(g_reg_file, nullptr);
    // Nothing is written in a run whose settings did not load.
    const u32 k = create(kRegLocalMachine, "k");
    EXPECT_EQ(set_dword(k, "new", 3), 0u);
    EXPECT_EQ(hle_reg_flush(), 0);
    r_RegCloseKey(k);
    // Compared with the original text after a set and a flush, the two calls that would otherwise
    // rewrite it.
    EXPECT_EQ(file(), text);
  }
}

TEST_F(SettingsFile, UnreadableFileIsAnError) {
  // A directory under the settings name exists but cannot be read as a file; unlike a missing
  // file, it fails the load.
  std::filesystem::create_directory(path_);
  testing::internal::CaptureStderr();
  EXPECT_EQ(hle_reg_load(path_.c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[reg] cannot read " + path_ + ": not a regular file\n");
  EXPECT_EQ(g_reg_file, nullptr);
}

// A FIFO in place of the file has no writer: the load refuses it at once instead of waiting.
TEST_F(SettingsFile, AFifoIsRefusedWithoutBlocking) {
  ASSERT_EQ(mkfifo(path_.c_str(), 0600), 0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(hle_reg_load(path_.c_str()), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[reg] cannot read " + path_ + ": not a regular file\n");
  EXPECT_EQ(g_reg_file, nullptr);
}

// Old Mac line ends: every value loads, and CR LF still counts as one line end.
TEST_F(SettingsFile, ALoneCarriageReturnEndsALine) {
  // The comment line and the empty lines that the last two returns make are skipped without an
  // error.
  ASSERT_EQ(load_text("HKCU\\k\\a=dword:1\rHKCU\\k\\b=sz:two\rHKCU\\k\\c=dword:3\r\n# note\r\r"), 0);
  EXPECT_EQ(tree_dump(), (std::set<std::string>{"HKEY_CURRENT_USER\\k\\a 4 4 01000000",
                                                "HKEY_CURRENT_USER\\k\\b 1 4 74776f00",
                                                "HKEY_CURRENT_USER\\k\\c 4 4 03000000"}));
  // A bad line after lone CRs is reported at its own line number.
  hle_reg_clear();
  testing::internal::CaptureStderr();
  EXPECT_EQ(load_text("HKCU\\k\\a=dword:1\r\rbad\r"), 1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[reg] invalid settings in " + path_ + " at line 3\n");
}

// Killed writers leave "settings.reg.PID.SEQ" behind; the next write removes those whose process
// is gone and keeps a live writer's.
TEST_F(SettingsFile, StaleTemporaryFilesGoAtTheNextWrite) {
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  const pid_t dead = fork();
  // The child leaves at once through _exit, so it does not run the parent's test cleanup.
  if (dead == 0) _exit(0);
  ASSERT_GT(dead, 0);
  // Reaps the child. Until then its process number would still be taken and its file could look
  // like a live writer's.
  waitpid(dead, nullptr, 0);
  const std::string stale = path_ + "." + std::to_string(dead) + ".7";
  // The parent process is running while the test does, so its number stands for a live writer.
  const std::string live = path_ + "." + std::to_string(getppid()) + ".3";
  // Starts like a temporary file but has no process number, so the cleanup has to leave it.
  const std::string other = path_ + ".notes";
  for (const std::string& f : {stale, live, other}) std::ofstream(f) << "x";
  const u32 k = create(kRegCurrentUser, "k");
  ASSERT_EQ(set_dword(k, "v", 1), 0u);
  EXPECT_FALSE(std::filesystem::exists(stale));
  EXPECT_TRUE(std::filesystem::exists(live));
  EXPECT_TRUE(std::filesystem::exists(other));
  r_RegCloseKey(k);
}

TEST_F(SettingsFile, WriterFormsAndRoundTrips) {
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  const u32 k = create(kRegCurrentUser, "W");
  // The text form cannot show a zero inside the string or a missing terminator, so this value is
  // written as raw bytes, hex(1), where nothing is added on reading.
  ASSERT_EQ(set_bytes(k, "sz", kRegSz, std::string("ab\0c", 4)), 0u);
  ASSERT_EQ(set_bytes(k, "expand", 2, std::string("%x%\0", 4)), 0u);
  // Two bytes with the dword type: dword: would read back as four, so the writer falls back to
  // hex(4).
  ASSERT_EQ(set_bytes(k, "short_dword", kRegDword, std::string("\x01\x02", 2)), 0u);
  // Line breaks would split the line, so the text goes out as hexsz. Its 9 characters are written
  // without the terminator, which the reader adds again to make 10 bytes.
  ASSERT_EQ(set_bytes(k, "lines", kRegSz, std::string("one\r\ntwo\n", 10)), 0u);
  ASSERT_EQ(set_dword(k, "big", 0xDEADBEEF), 0u);
  // Lines come newest first, the reverse of the order in which the values were set.
  EXPECT_EQ(file(),
            "HKEY_CURRENT_USER\\W\\big=dword:0xDEADBEEF\n"
            "HKEY_CURRENT_USER\\W\\lines=hexsz:6f6e650d0a74776f0a\n"
            "HKEY_CURRENT_USER\\W\\short_dword=hex(4):0102\n"
            "HKEY_CURRENT_USER\\W\\expand=hex(2):25782500\n"
            "HKEY_CURRENT_USER\\W\\sz=hex(1):61620063\n");
  r_RegCloseKey(k);

  hle_reg_clear();
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  EXPECT_EQ(tree_dump(), (std::set<std::string>{
                             "HKEY_CURRENT_USER\\W\\big 4 4 efbeadde",
                             "HKEY_CURRENT_USER\\W\\lines 1 10 6f6e650d0a74776f0a00",
                             "HKEY_CURRENT_USER\\W\\short_dword 4 2 0102",
                             "HKEY_CURRENT_USER\\W\\expand 2 4 25782500",
                             "HKEY_CURRENT_USER\\W\\sz 1 4 61620063",
                         }));
}

// Every type and content comes back after a restart as it was set: the same type and bytes.
TEST_F(SettingsFile, EachTypeAndContentSurvivesARestartWhole) {
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  struct value {
    const char* name;
    u32 type;
    std::string bytes;
  };
  // The strings differ in their ends on purpose: none, one or two terminators, zeros inside, no
  // bytes at all. A writer that reduced them to text would lose the difference. The numbers
  // include dwords of the wrong length and an unassigned type, for the same reason.
  const std::vector<value> values = {
      {"none", 0, ""},
      {"none_bytes", 0, std::string("\x01\x00\xFF", 3)},
      {"sz", kRegSz, std::string("plain\0", 6)},
      {"sz_inner_zero", kRegSz, std::string("ab\0cd\0", 6)},
      {"sz_unterminated", kRegSz, "abc"},
      {"sz_two_zeros", kRegSz, std::string("ab\0\0", 4)},
      {"sz_empty", kRegSz, ""},
      {"sz_lines", kRegSz, std::string("a\r\nb\0", 5)},
      {"expand", 2, std::string("%PATH%\0", 7)},
      {"binary", kRegBinary, std::string("\0\x80\xFF", 3)},
      {"binary_empty", kRegBinary, ""},
      {"dword", kRegDword, std::string("\x78\x56\x34\x12", 4)},
      {"dword_2", kRegDword, std::string("\x01\x02", 2)},
      {"dword_8", kRegDword, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
      {"dword_be", 5, std::string("\x12\x34\x56\x78", 4)},
      {"multi", 7, std::string("one\0two\0\0", 9)},
      {"qword", 11, std::string("\x01\x02\x03\x04\x05\x06\x07\x08", 8)},
      {"odd_type", 0xFFFFFFFFu, "x"},
  };
  const u32 k = create(kRegCurrentUser, "Types");
  for (const value& v : values) ASSERT_EQ(set_bytes(k, v.name, v.type, v.bytes), 0u) << v.name;
  r_RegCloseKey(k);

  // Clearing and loading stands for the restart: what is queried below has gone through the file.
  hle_reg_clear();
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  const u32 again = create(kRegCurrentUser, "Types");
  const u32 type = alloc(4), size = alloc(4), data = alloc(64);
  for (const value& v : values) {
    SCOPED_TRACE(v.name);
    wr32(size, 64);
    ASSERT_EQ(r_RegQueryValueExA(again, gs(v.name), 0, type, data, size), 0u);
    EXPECT_EQ(rd32(type), v.type);
    ASSERT_EQ(rd32(size), v.bytes.size());
    EXPECT_EQ(std::string(guest_str(data), v.bytes.size()), v.bytes);
  }
  r_RegCloseKey(again);
}

// What the functions accept is written and read back; what the file could not hold is refused
// when it is set (87), so a flush never leaves a value out.
TEST_F(SettingsFile, ValuesTheFileCannotHoldAreRefusedWhenSet) {
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  const u32 k = create(kRegCurrentUser, "Keep");
  // Creating a key with = in its name is allowed; the refusal comes when a value is set below it,
  // as that is what needs a line.
  const u32 odd = create(kRegCurrentUser, "a=b");
  testing::internal::CaptureStderr();
  ASSERT_EQ(set_dword(k, "ok", 1), 0u);
  // 87 is ERROR_INVALID_PARAMETER. An = or a backslash in the name would move the point where the
  // line is split, and a newline would end it.
  for (const char* name : {"x=y", "x\\y", "x\ny"}) EXPECT_EQ(set_dword(k, name, 2), 87u) << name;
  EXPECT_EQ(set_dword(odd, "v", 5), 87u);
  ASSERT_EQ(set_bytes(k, "blob", kRegBinary, std::string(1024, 'b')), 0u);
  ASSERT_EQ(set_bytes(k, "text", kRegSz, std::string(2010, 't') + '\0'), 0u);
  // Written as hexsz at two digits per byte: 20000 breaks take 40000 characters, which still fits
  // in 65535.
  ASSERT_EQ(set_bytes(k, "lines", kRegSz, std::string(20000, '\n') + '\0'), 0u);
  // 40000 bytes would need 80000 hex digits, more than a line holds. The 70000-character text
  // below is too long even at one character per byte.
  EXPECT_EQ(set_bytes(k, "huge", kRegBinary, std::string(40000, 'h')), 87u);
  EXPECT_EQ(set_bytes(k, "huge", kRegSz, std::string(70000, 'h') + '\0'), 87u);
  ASSERT_EQ(hle_reg_flush(), 0);
  // No message means that the flush left nothing out, as the bad values were stopped earlier.
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  const std::set<std::string> before = tree_dump();
  // The four accepted ones: ok, blob, text and lines.
  EXPECT_EQ(before.size(), 4u);
  hle_reg_clear();
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  EXPECT_EQ(tree_dump(), before);
  r_RegCloseKey(k);
  r_RegCloseKey(odd);
}

// A line near the limit under a short root name is written back with the long one and still
// reads back.
TEST_F(SettingsFile, ANearLimitLineSurvivesTheLongRootName) {
  const std::string prefix = "HKCU\\k\\v=sz:";
  // HKEY_CURRENT_USER is 13 characters longer than HKCU (17 against 4). The line is loaded at
  // 65522 characters and written back at 65535, exactly the limit.
  ASSERT_EQ(load_text(prefix + std::string(65535 - 13 - prefix.size(), 'x') + "\n"), 0);
  const std::set<std::string> loaded = tree_dump();
  const u32 k = create(kRegCurrentUser, "k");
  ASSERT_EQ(set_dword(k, "w", 1), 0u);  // rewrites the file
  hle_reg_clear();
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  // Looks for the one long value, since the tree now holds w as well.
  EXPECT_EQ(tree_dump().count(*loaded.begin()), 1u);
  r_RegCloseKey(k);
}

// The functions refuse what the file cannot hold, so only a tree changed behind their back
// holds such a value: the rewrite leaves it out, says so on its line and still succeeds with
// the rest written.
TEST_F(SettingsFile, AValueLeftOutIsReportedAndTheFlushSucceeds) {
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  const u32 k = create(kRegCurrentUser, "k");
  ASSERT_EQ(set_dword(k, "w", 1), 0u);
  tov_reg_key* node = hle_reg_key(k);
  ASSERT_NE(node, nullptr);
  // Builds a value node by hand and links it at the head of the key's list, past the checks in
  // RegSetValueExA. The tree keeps the node, so the test does not free it.
  auto* v = static_cast<tov_reg_value*>(std::calloc(1, sizeof(tov_reg_value)));
  std::strcpy(v->name, "big");
  v->type = kRegBinary;
  // As hex this is 80000 digits, too long for one line.
  v->length = 40000;
  v->data = static_cast<u8*>(std::calloc(v->length + 2, 1));
  v->next = node->first_value;
  node->first_value = v;
  testing::internal::CaptureStderr();
  EXPECT_EQ(hle_reg_flush(), 0);
  const std::string err = testing::internal::GetCapturedStderr();
  EXPECT_EQ(err, "[reg] HKEY_CURRENT_USER\\k\\big left out of " + path_ + ": the data is too long\n");
  hle_reg_clear();
  // The file has to load cleanly, which shows that the value left out did not leave part of a line
  // behind.
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  EXPECT_EQ(tree_dump().size(), 1u);  // only the dword
  r_RegCloseKey(k);
}

TEST_F(SettingsFile, FailedWriteKeepsThePreviousFile) {
  ASSERT_EQ(load_text("HKCU\\k\\old=dword:1\n"), 0);
  const u32 k = create(kRegCurrentUser, "k");
  ASSERT_EQ(set_dword(k, "small", 2), 0u);
  const std::string before = file();

  // A file-size limit makes the rewrite of a large tree fail part-way.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    // Going over the limit raises a signal that would kill the child; ignored, it makes the write
    // fail with an error the code can handle.
    signal(SIGXFSZ, SIG_IGN);
    // 256 bytes are too few for the new value, whose 1000 bytes take 2000 hex digits.
    rlimit lim{256, 256};
    setrlimit(RLIMIT_FSIZE, &lim);
    const u32 r = set_bytes(k, "big", kRegBinary, std::string(1000, 'x'));
    // The child reports through its exit code, as a failed expectation there would not reach the
    // parent. It checks that the set answered 5 (ERROR_ACCESS_DENIED) and that the old file was
    // untouched.
    _exit(r == 5 && read_file(path_) == before ? 0 : 1);
  }
  int st = 0;
  waitpid(pid, &st, 0);
  ASSERT_TRUE(WIFEXITED(st));
  EXPECT_EQ(WEXITSTATUS(st), 0);
  EXPECT_EQ(file(), before);
  // No temporary is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_.path), {}), 1);
  r_RegCloseKey(k);
}

TEST_F(SettingsFile, FailedCreateReports5) {
  const std::string missing = dir_.file("gone/settings.reg");
  // The directory is missing too, but that is no error at load: it looks like a first run without
  // settings.
  ASSERT_EQ(hle_reg_load(missing.c_str()), 0);
  const u32 k = create(kRegCurrentUser, "k");
  testing::internal::CaptureStderr();
  EXPECT_EQ(set_dword(k, "v", 1), 5u);
  // Checks the start of the message only, because the system's own error text follows it.
  EXPECT_EQ(testing::internal::GetCapturedStderr().rfind(
                "[reg] cannot create settings file for " + missing + ": ", 0),
            0u);
  EXPECT_EQ(hle_reg_flush(), 5);
  EXPECT_EQ(tree_dump().size(), 1u);  // the value stays in memory
  r_RegCloseKey(k);
}

// A process killed at any moment of a rewrite leaves the old or the new file, whole.
TEST_F(SettingsFile, KilledRewriteLeavesOldOrNewFile) {
  ASSERT_EQ(hle_reg_load(path_.c_str()), 0);
  const u32 k = create(kRegCurrentUser, "Software\\Crash");
  // About 180000 bytes of padding make a rewrite take long enough for a kill to land inside it.
  for (int i = 0; i < 200; ++i) {
    ASSERT_EQ(
        set_bytes(k, ("pad" + std::to_string(i)).c_str(), kRegSz, std::string(900, 'a' + i % 26) + '\0'), 0u);
  }
  ASSERT_EQ(set_dword(k, "state", 0), 0u);
  // The two full texts a rewrite may leave. A set replaces the value in place, so the line order
  // stays the same and just the state line differs.
  const std::string a = file();
  ASSERT_EQ(set_dword(k, "state", 1), 0u);
  const std::string b = file();
  ASSERT_NE(a, b);
  ASSERT_GT(a.size(), 100000u);

  std::mt19937 rng(12345);
  int torn = 0, missing = 0;
  for (int run = 0; run < 40; ++run) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      // The child rewrites the file without end, switching between the two states, until it is
      // killed.
      for (u32 s = 0;; s ^= 1) set_dword(k, "state", s);
    }
    // Waits up to 30 ms. The fixed seed repeats the same delays, though where in a rewrite the
    // kill lands still varies.
    std::this_thread::sleep_for(std::chrono::microseconds(rng() % 30000));
    kill(pid, SIGKILL);
    int st = 0;
    // The child must be gone before the file is read, or it could still be replacing it.
    waitpid(pid, &st, 0);
    // Counted apart from torn files: a missing one would mean that the old file went before the
    // new one was in place.
    if (!std::filesystem::exists(path_)) {
      ++missing;
      continue;
    }
    const std::string now = file();
    if (now != a && now != b) ++torn;
  }
  EXPECT_EQ(torn, 0);
  EXPECT_EQ(missing, 0);
  hle_reg_clear();
  // After 40 kills the file must still load as valid settings.
  EXPECT_EQ(hle_reg_load(path_.c_str()), 0);
  r_RegCloseKey(k);
}

}  // namespace
