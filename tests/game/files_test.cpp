// The game's file layer and allocation registry over the emulated kernel32: bundles made by a
// small builder in a temporary game folder, read member by member, and every malformed
// directory refused without a read outside the file or the allocation.
#include "game/platform/files.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "game/platform/memory.h"
#include "game/platform/ui_strings.h"
#include "game_fixture.h"
#include "runtime/hle_path.h"
#include "runtime/recomp.h"
#include "support/process.h"

namespace {

using namespace game_test;
using tov_test::game_image;
using tov_test::temp_dir;

// A bundle file: the member count, 12 unused bytes, a 16-byte record per member (8 unused
// bytes, size, offset), `gap` bytes, then the members' data. With no gap the first member starts
// right after the last record, the way a plain packer writes it.
struct bundle_builder {
  std::vector<std::string> members;
  // The default matches the 4 bytes by which the directory read runs past the last record, so with
  // it that read stops just before the first member's data.
  u32 gap = 4;
  std::string bytes() const {
    std::string out;
    auto put = [&out](u32 v) { out.append(reinterpret_cast<const char*>(&v), 4); };
    put(static_cast<u32>(members.size()));
    out.append(12, '\0');
    // The 16-byte header counts as one more row, hence members + 1. Three members with the default
    // gap start at 4 + 4 * 16 = 68. Members follow each other without padding, so an empty one has
    // the same offset as the member after it.
    u32 offset = gap + (static_cast<u32>(members.size()) + 1) * 16;
    for (const std::string& m : members) {
      out.append(8, '\0');
      put(static_cast<u32>(m.size()));
      put(offset);
      offset += static_cast<u32>(m.size());
    }
    out.append(gap, '\0');
    for (const std::string& m : members) out += m;
    return out;
  }
};

// Byte i is seed + 7 * i + i / 251, cut to a char. 7 * i alone repeats every 256 bytes, so data
// taken from the wrong multiple of 256 would still compare equal; the i / 251 term shifts each
// repeat. Bytes 8192 apart, for example, differ by 32 or 33.
std::string pattern(size_t n, char seed) {
  std::string s(n, '\0');
  for (size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7 + i / 251);
  return s;
}

// Copied with memcpy, so the position needs no alignment; at + 4 must not pass the end of the
// string.
u32 get32(const std::string& s, size_t at) {
  u32 v;
  std::memcpy(&v, &s[at], 4);
  return v;
}

// Overwrites four bytes in place and keeps the length, so a changed directory word moves nothing
// behind it.
u32 put32(std::string& s, size_t at, u32 v) {
  std::memcpy(&s[at], &v, 4);
  return v;
}

class Files : public tov_test::GameTest {
 protected:
  void SetUp() override {
    // In this style the child process of a death test starts the binary again and runs the test
    // from its beginning, SetUp included, instead of going on from a fork.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    GameTest::SetUp();
    img_ = std::make_unique<game_image>();
    img_->str(numbered_file_format, "LEV\\TOV%03d.LEV").str(resident_file_name, "IDL\\TOV000.IDL");
    img_->str(ui_file_error, "Cannot read a file").str(ui_out_of_memory, "Out of memory");
    img_->str(files_still_open_format, "%d files open").u32_at(numbered_files_source.addr, 0x47F040);
    img_->install();
    window_doubles(doubles_);
    // Has to follow window_doubles, which gives the same function the answer 1.
    doubles_.answer("MessageBoxA", 4, 4);  // Retry
    // Keeps the guest address of the text, not its characters, so the tests compare with the
    // addresses of the known texts.
    doubles_.replace("OutputDebugStringA", 1, [this](const std::vector<u32>& a) {
      debug_.push_back(a[0]);
      return 0u;
    });
    mkdir_p("LEV");
    mkdir_p("IDL");
    hle_set_drive('C', dir_.path.c_str());
    // The game names its files relative to the current folder, the temporary game folder.
    host_cwd_ = std::filesystem::current_path();
    win32_call<"SetCurrentDirectoryA">(text("C:\\"));
  }
  void TearDown() override {
    // Without this the next test's SetUp would save this test's temporary folder as the folder to
    // return to.
    std::filesystem::current_path(host_cwd_);
    GameTest::TearDown();
  }
  std::filesystem::path host_cwd_;
  void mkdir_p(const std::string& rel) { tov_test::run_process({"/bin/mkdir", "-p", dir_.file(rel)}); }
  // The file is written from the host side, past the emulated file functions, so the path layer
  // has to be told that the folder's contents changed.
  void write(const std::string& rel, const std::string& bytes) {
    dir_.write(rel, bytes);
    hle_path_changed();
  }
  // Reads on from the member's current position, so repeated calls walk through the member. The
  // extra byte keeps the buffer non-empty for a count of 0, and the explicit length keeps the zero
  // bytes that pattern produces. EXPECT is used because ASSERT cannot stand in a function that
  // returns a value.
  std::string read_member(u32 member, u32 count) {
    const u32 buf = scratch(count + 1);
    EXPECT_EQ(file_read_member_bytes(member, buf, count), 1u);
    return std::string(guest_str(buf) ? reinterpret_cast<const char*>(guest_host(buf)) : "", count);
  }

  temp_dir dir_;
  std::unique_ptr<game_image> img_;
  shim_doubles doubles_;
  std::vector<u32> debug_;
};

// The sizes lie around multiples of 8192: one below, equal, one above, one above twice that,
// exactly three times, and empty. A reader that works in blocks is most likely to go wrong at
// these edges.
TEST_F(Files, EveryMemberReadsBackItsBytes) {
  const bundle_builder b{{pattern(8191, 'a'), pattern(8192, 'b'), pattern(8193, 'c'), pattern(16385, 'd'),
                          pattern(24576, 'e'), ""}};
  write("LEV/TOV001.LEV", b.bytes());
  const u32 rec = scratch(sizeof(bundle_record)), member = scratch(sizeof(open_member));
  ASSERT_EQ(file_open_bundle(0, rec, 1), 1u);
  EXPECT_EQ(guest_read<bundle_record>(rec).count, 6u);
  EXPECT_EQ(open_file_count.get(), 1u);
  EXPECT_EQ(alloc_count.get(), 1u);  // the directory: (6 + 1) x 16 bytes
  // Members are numbered from 1, while the builder's vector starts at 0.
  for (u32 n = 1; n <= 6; ++n) {
    SCOPED_TRACE(n);
    ASSERT_EQ(file_open_member(rec, member, n), 1u);
    const u32 size = guest_read<open_member>(member).size;
    EXPECT_EQ(size, b.members[n - 1].size());
    EXPECT_EQ(read_member(member, size), b.members[n - 1]);
    file_close_member(member);
  }
  // Two members read alternately each give their own bytes.
  const u32 other = scratch(sizeof(open_member));
  file_open_member(rec, member, 2);
  file_open_member(rec, other, 5);
  EXPECT_EQ(read_member(member, 100), b.members[1].substr(0, 100));
  EXPECT_EQ(read_member(other, 100), b.members[4].substr(0, 100));
  // Goes on at byte 100 although member 5 was read in between: both share the bundle's one file,
  // so each open_member has to carry its own position.
  EXPECT_EQ(read_member(member, 100), b.members[1].substr(100, 100));
  // A whole member in a block of its own leaves nothing else behind.
  const u32 block = file_load_member(rec, 3);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(std::memcmp(guest_host(block), b.members[2].data(), b.members[2].size()), 0);
  // The directory and the loaded block. The caller owns the block and gives it back with mem_free;
  // closing the bundle then releases the directory.
  EXPECT_EQ(alloc_count.get(), 2u);
  mem_free(block);
  file_close_bundle(rec);
  // member and other were never closed, yet the count reaches 0, because members of a bundle hold
  // no open file of their own.
  EXPECT_EQ(open_file_count.get(), 0u);
  EXPECT_EQ(alloc_count.get(), 0u);
}

// Member data may start right after the records; the directory read, 4 bytes longer, then ends
// past the last record, inside the data or short at the end of the file.
TEST_F(Files, BundlesPackedWithoutAGapOpen) {
  struct packed_case {
    const char* name;
    bundle_builder bundle;
    size_t file_size;
    // Where the data begins, (members + 1) * 16: 64 for three members, 80 for four. Not checked
    // for the bundle without members, which has no record to hold it.
    u32 first_offset;
  };
  const packed_case cases[] = {
      {"three members", {{pattern(3368, 'a'), pattern(10, 'b'), pattern(1, 'c')}, 0}, 64 + 3379, 64},
      {"no members, 16 bytes", {{}, 0}, 16, 0},
      {"an empty member at 80 of four", {{"", pattern(5, 'e'), "", pattern(7, 'f')}, 0}, 92, 80},
      {"four empty members, 80 bytes", {{"", "", "", ""}, 0}, 80, 80},
  };
  const u32 rec = scratch(sizeof(bundle_record)), member = scratch(sizeof(open_member));
  for (const packed_case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bytes = c.bundle.bytes();
    // Checks the builder before the game's code sees the file. In the first case 64 bytes of
    // directory and 3368 + 10 + 1 bytes of data give 3443.
    ASSERT_EQ(bytes.size(), c.file_size);
    if (!c.bundle.members.empty()) {
      ASSERT_EQ(get32(bytes, 16 + 12), c.first_offset);
    }
    write("LEV/TOV003.LEV", bytes);
    ASSERT_EQ(file_open_bundle(0, rec, 3), 1u);
    EXPECT_EQ(guest_read<bundle_record>(rec).count, c.bundle.members.size());
    for (u32 n = 1; n <= c.bundle.members.size(); ++n) {
      SCOPED_TRACE(n);
      ASSERT_EQ(file_open_member(rec, member, n), 1u);
      const u32 size = guest_read<open_member>(member).size;
      EXPECT_EQ(size, c.bundle.members[n - 1].size());
      EXPECT_EQ(read_member(member, size), c.bundle.members[n - 1]);
      file_close_member(member);
    }
    // The next case rewrites the same file name, so the bundle is closed first, and the zero
    // counts below show that nothing carries over.
    file_close_bundle(rec);
    EXPECT_EQ(open_file_count.get(), 0u);
    EXPECT_EQ(alloc_count.get(), 0u);
  }
  // The resident file packed the same way.
  const bundle_builder resident{{pattern(40, 'r'), pattern(9, 's')}, 0};
  write("IDL/TOV000.IDL", resident.bytes());
  // Bundle 13 is served from the resident image, so the image has to be loaded before it is
  // opened.
  ASSERT_EQ(file_load_resident(), 1u);
  ASSERT_EQ(file_open_bundle(0, rec, 13), 1u);
  ASSERT_EQ(file_open_member(rec, member, 2), 1u);
  // The directory takes (2 + 1) * 16 = 48 bytes and member 1 another 40, so member 2 starts at 88
  // of the image.
  EXPECT_EQ(guest_read<open_member>(member).position, 48u + 40u);
  EXPECT_EQ(read_member(member, 9), resident.members[1]);
  file_close_all();
}

TEST_F(Files, MalformedDirectoriesAreRefused) {
  // A 64-byte directory and a 4-byte gap, then members at 68-167, 168-217 and 218-287: 288 bytes
  // in all. The cases below are measured against this layout.
  const bundle_builder good{{pattern(100, 'a'), pattern(50, 'b'), pattern(70, 'c')}};
  const std::string whole = good.bytes();
  struct bad_case {
    const char* name;
    std::string bytes;
    const char* line;
  };
  std::vector<bad_case> cases;
  // Works on a fresh copy, so each case has exactly one wrong word. Position 0 is the count; in
  // the record at 16 * n, the size is at + 8 and the offset at + 12.
  auto mutate = [&](size_t at, u32 v) {
    std::string s = whole;
    put32(s, at, v);
    return s;
  };
  cases.push_back({"count past the end", mutate(0, 1000), "members do not fit"});
  // In 32 bits this count plus one is 0, so a directory size worked out without care would be 0
  // and seem to fit.
  cases.push_back({"count that wraps", mutate(0, 0xFFFFFFFFu), "members do not fit"});
  cases.push_back({"offset past the end", mutate(16 + 12, 5000), "lies outside"});
  cases.push_back({"size past the end", mutate(16 + 8, 4000), "lies outside"});
  cases.push_back({"offset inside the directory", mutate(32 + 12, 8), "lies outside"});
  // Byte 63 is the last one of the directory. An offset of 64 is valid, as the bundles without a
  // gap show, so this pins the limit from below.
  cases.push_back({"offset in the last record", mutate(32 + 12, 63), "lies outside"});
  // Puts member 2 at 128-177, inside the file but over bytes 128-167 of member 1.
  cases.push_back({"overlapping members", mutate(32 + 12, 4 + 4 * 16 + 60), "overlaps"});
  // The count still says 3 members, which need 64 bytes, but the file stops in the middle of the
  // second record.
  cases.push_back({"cut inside the directory", whole.substr(0, 40), "members do not fit"});
  cases.push_back({"too short for a count", whole.substr(0, 3), "too short"});
  const u32 rec = scratch(sizeof(bundle_record));
  for (const bad_case& c : cases) {
    SCOPED_TRACE(c.name);
    write("LEV/TOV002.LEV", c.bytes);
    // Only one capture may run at a time, so each pass ends its own below before the next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(file_open_bundle(0, rec, 2), 0u);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find(std::string("[data] LEV\\TOV002.LEV: ")), std::string::npos) << err;
    EXPECT_NE(err.find(c.line), std::string::npos) << err;
    // A refused open leaves the record without a source and keeps neither the file nor the
    // directory's allocation, so the caller has nothing to close.
    EXPECT_EQ(guest_read<bundle_record>(rec).source, 0u);
    EXPECT_EQ(open_file_count.get(), 0u);
    EXPECT_EQ(alloc_count.get(), 0u);
  }
  // A member number outside the bundle.
  write("LEV/TOV002.LEV", whole);
  ASSERT_EQ(file_open_bundle(0, rec, 2), 1u);
  const u32 member = scratch(sizeof(open_member));
  // With three members, 4 is one past the last and 0 one below the first. Either is refused while
  // the bundle stays open.
  EXPECT_EQ(file_open_member(rec, member, 4), 0u);
  EXPECT_EQ(file_open_member(rec, member, 0), 0u);
  file_close_bundle(rec);
}

TEST_F(Files, ResidentBundleAndNumberedFiles) {
  const bundle_builder resident{{pattern(300, 'r'), pattern(20, 's')}};
  write("IDL/TOV000.IDL", resident.bytes());
  write("LEV/TOV007.LEV", "the seventh numbered file");
  ASSERT_EQ(file_load_resident(), 1u);
  EXPECT_EQ(open_file_count.get(), 1u);  // the resident file stays open until the end of the run
  const u32 rec = scratch(sizeof(bundle_record)), member = scratch(sizeof(open_member));
  ASSERT_EQ(file_open_bundle(0, rec, 13), 1u);
  // Still 1: bundle 13 reads the image already in memory and opens no second file.
  EXPECT_EQ(open_file_count.get(), 1u);
  ASSERT_EQ(file_open_member(rec, member, 1), 1u);
  EXPECT_EQ(read_member(member, 300), resident.members[0]);
  // A read past the image's end is refused.
  testing::internal::CaptureStderr();
  // The image is 48 + 4 + 320 = 372 bytes and the 300 bytes just read leave the position at 352,
  // so only 20 of the 4000 bytes remain.
  EXPECT_EQ(file_read_member_bytes(member, scratch(4096), 4000), 0u);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("passes its end"), std::string::npos);
  file_close_bundle(rec);
  EXPECT_EQ(alloc_count.get(), 1u);  // closing bundle 13 releases nothing

  // Member 7 of the numbered-files source is the whole numbered file 7.
  const u32 source = numbered_files_source;
  ASSERT_EQ(file_open_member(source, member, 7), 1u);
  EXPECT_EQ(guest_read<open_member>(member).size, 25u);
  EXPECT_EQ(read_member(member, 25), "the seventh numbered file");
  // Unlike a bundle's member, a numbered file is opened for itself, so closing the member closes
  // the file too.
  EXPECT_EQ(open_file_count.get(), 2u);
  file_close_member(member);
  EXPECT_EQ(open_file_count.get(), 1u);

  debug_print_enabled = 1;
  // The resident file is still open here, which gives the single debug text checked at the end.
  // The call also drops the resident image, the last allocation.
  file_close_all();
  EXPECT_EQ(open_file_count.get(), 0u);
  EXPECT_EQ(resident_image.get(), 0u);
  EXPECT_EQ(alloc_count.get(), 0u);
  ASSERT_EQ(debug_.size(), 1u);
}

// Eight files can be open at once. The ninth open fails although its file exists, and closing a
// handle that was never given out fails too; each writes its own text, in that order.
TEST_F(Files, LimitsWriteTheirDebugTexts) {
  for (int i = 0; i < 8; ++i) write("LEV/TOV0" + std::to_string(10 + i) + ".LEV", "x");
  std::vector<u32> handles;
  for (int i = 0; i < 8; ++i)
    handles.push_back(file_open(text("LEV\\TOV0" + std::to_string(10 + i) + ".LEV")));
  EXPECT_EQ(file_open(text("LEV\\TOV010.LEV")), 0u);
  EXPECT_EQ(file_close(0x12345), 0u);
  ASSERT_EQ(debug_.size(), 2u);
  EXPECT_EQ(debug_[0], too_many_files_text);
  EXPECT_EQ(debug_[1], unknown_handle_text);
  for (u32 h : handles) file_close(h);
  EXPECT_EQ(open_file_count.get(), 0u);
}

// MessageBoxA answers Retry from SetUp, so the open is tried until its retries run out. The exit
// happens in a child process, whose stderr is matched as a regular expression; the four
// backslashes stand for one in the message.
TEST_F(Files, AMissingFileIsRetriedThenTheProgramEnds) {
  EXPECT_EXIT(file_open(text("LEV\\TOV099.LEV")), testing::ExitedWithCode(1),
              "giving up after 3 retries: opening LEV\\\\TOV099.LEV");
}

TEST_F(Files, AllocationRegistry) {
  std::vector<u32> blocks;
  for (int i = 0; i < 32; ++i) blocks.push_back(mem_alloc(64));
  EXPECT_EQ(alloc_count.get(), 32u);
  // The table holds 32 blocks. A refused request returns 0, writes one debug text and needs no
  // release.
  EXPECT_EQ(mem_alloc(64), 0u);  // the 33rd
  ASSERT_EQ(debug_.size(), 1u);
  EXPECT_EQ(debug_[0], alloc_full_text);
  // Blocks come zeroed; freeing one makes room, and its entry is the next one used.
  guest_fill(blocks[5], 0xEE, 64);
  mem_free(blocks[5]);
  const u32 again = mem_alloc(64);
  ASSERT_NE(again, 0u);
  // The freed block had entry 5, at alloc_table + 20, and the new block takes it although all
  // later entries are in use.
  EXPECT_EQ(rd32(alloc_table + 4 * 5), again);
  // The 0xEE fill before the release matters if the same memory comes back: a zero then has to
  // come from the allocation itself.
  EXPECT_EQ(rd32(again), 0u);
  // An address that is not in the table gives a debug text instead of touching an entry.
  mem_free(0x1234);
  ASSERT_EQ(debug_.size(), 2u);
  EXPECT_EQ(debug_[1], alloc_unknown_text);
  mem_free_all();
  EXPECT_EQ(alloc_count.get(), 0u);
  for (u32 i = 0; i < kAllocSlots; ++i) EXPECT_EQ(rd32(alloc_table + 4 * i), 0u);
  mem_free_all();  // on an empty table: nothing
}

}  // namespace
