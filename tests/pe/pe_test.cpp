/*
 * Maps a small generated Windows executable into guest memory, binds its imports, and checks the
 * memory, the result codes and the exact text printed to stderr. A test first maps a file into a
 * tov_pe_image and then passes that record to the binder. Expected values come from two sources
 * apart from the loader: header words read straight from the file, and the output of objdump. The
 * failure tests change bytes in an in-memory copy of the good image, write it out and load it. The
 * images are built once for the suite, while mappings belong to the single test, so loops over
 * several images release each one before the next.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "fixtures/pe_build.h"
#include "runtime/hle.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "support/guest.h"
#include "support/process.h"
#include "support/tables.h"

namespace {

using namespace tov_test;

std::string bytes_of(const std::string& path) { return read_file(path); }

// Truncates, because the loops reuse one file name and a shorter case must not keep the tail of a
// longer one.
void write_bytes(const std::string& path, const std::string& b) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f << b;
}

// Copies bytes because header fields need not be aligned in the string. There is no range check,
// so off + 4 must lie within b. Callers get a 16-bit field by casting to u16, which keeps the low
// half on a little-endian host.
u32 get32(const std::string& b, size_t off) {
  u32 v = 0;
  std::memcpy(&v, b.data() + off, 4);
  return v;
}
void put32(std::string& b, size_t off, u32 v) { std::memcpy(b.data() + off, &v, 4); }
void put16(std::string& b, size_t off, u16 v) { std::memcpy(b.data() + off, &v, 2); }

// Offsets in the fixture's file, read the published way.
struct layout {
  // These three are file offsets, not addresses in the mapped image.
  size_t nt, opt, sections;
  u32 nsections;
  // A section header takes 40 bytes. The index starts at 0, while the mapper's messages count from
  // 1: damage to section(0) is reported as section 1.
  size_t section(u32 i) const { return sections + 40 * i; }
};
// The word at 0x3C locates the PE signature. The signature and file header take 4 + 20 bytes, then
// comes the optional header, whose size is stored at nt + 20, and the section table follows it.
// Nothing is validated, so pass it an image with intact headers.
layout layout_of(const std::string& b) {
  layout l{};
  l.nt = get32(b, 0x3C);
  l.opt = l.nt + 24;
  l.nsections = static_cast<u16>(get32(b, l.nt + 6));
  l.sections = l.opt + static_cast<u16>(get32(b, l.nt + 20));
  return l;
}
// Finds the section whose raw data holds the RVA and carries the distance over: 0x10 bytes into a
// section is 0x10 bytes past its raw pointer. Addresses in the headers or in a zero-filled tail
// have no section data in the file and give npos.
size_t file_offset(const std::string& b, u32 rva) {
  const layout l = layout_of(b);
  for (u32 i = 0; i < l.nsections; ++i) {
    const u32 va = get32(b, l.section(i) + 12), raw_size = get32(b, l.section(i) + 16);
    if (rva >= va && rva < va + raw_size) return get32(b, l.section(i) + 20) + (rva - va);
  }
  return std::string::npos;
}

// What objdump says of the image: sections, import slots and relocations.
struct objdump_view {
  struct section {
    // vma includes the image base, whereas relocs below holds plain RVAs that need a base added.
    u32 vma, size, file_off;
  };
  std::vector<section> sections;
  std::vector<std::pair<u32, std::string>> slots;  // IAT slot address, import name as the binder names it
  std::vector<u32> relocs;                         // RVAs of HIGHLOW words
};

// The cast to unsigned char matters: std::tolower is undefined for negative values, which a plain
// char can hold.
std::string lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads the listing line by line and carries state between lines. A descriptor line sets
// first_thunk and restarts index, the library name follows, and each import line then takes the
// next slot. The third import of a library therefore sits at 0x400000 + first_thunk + 8. A failed
// run is only recorded here and yields an empty view, so callers check that they got entries.
objdump_view objdump(const std::string& path) {
  const process_result r = run_process({find_tool("i686-w64-mingw32-objdump"), "-h", "-p", path});
  EXPECT_EQ(r.status, 0) << r.err;
  objdump_view v;
  std::istringstream in(r.out);
  std::string line, dll;
  u32 first_thunk = 0, index = 0;
  // The columns are name, size, VMA, LMA and file offset. LMA is matched but not captured, so
  // group 3 is the address and group 4 the file offset.
  const std::regex sec(R"(^\s+\d+ (\S+)\s+([0-9a-f]{8})\s+([0-9a-f]{8})\s+[0-9a-f]{8}\s+([0-9a-f]{8}))");
  const std::regex desc(R"(^ [0-9a-f]{8}\t[0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} [0-9a-f]{8} ([0-9a-f]{8}))");
  const std::regex by_name(R"(^\t[0-9a-f]+\t\s*\d+\s+(\S+))");
  const std::regex by_ordinal(R"(^\t8[0-9a-f]{7}\t\s*(\d+)\s+<none>)");
  // Matches HIGHLOW entries only; the ABSOLUTE entries that pad relocation blocks patch nothing.
  const std::regex reloc(R"(reloc\s+\d+ offset\s+[0-9a-f]+ \[([0-9a-f]+)\] HIGHLOW)");
  std::smatch m;
  while (std::getline(in, line)) {
    if (std::regex_search(line, m, sec)) {
      v.sections.push_back({static_cast<u32>(std::stoul(m[3], nullptr, 16)),
                            static_cast<u32>(std::stoul(m[2], nullptr, 16)),
                            static_cast<u32>(std::stoul(m[4], nullptr, 16))});
    } else if (std::regex_search(line, m, desc)) {
      first_thunk = static_cast<u32>(std::stoul(m[1], nullptr, 16));
      index = 0;
    } else if (line.find("DLL Name: ") != std::string::npos) {
      // Skips the 10 characters of the label itself.
      dll = line.substr(line.find("DLL Name: ") + 10);
    } else if (std::regex_search(line, m, by_ordinal)) {
      v.slots.push_back({0x400000 + first_thunk + 4 * index++, lower(dll) + "#" + m[1].str()});
    } else if (std::regex_search(line, m, by_name)) {
      v.slots.push_back({0x400000 + first_thunk + 4 * index++, m[1]});
    } else if (std::regex_search(line, m, reloc)) {
      v.relocs.push_back(static_cast<u32>(std::stoul(m[1], nullptr, 16)));
    }
  }
  return v;
}

class PeTest : public GuestTest {
 protected:
  // Builds both images once, as no test modifies them: the damaging tests write their copies under
  // other names. The second image has one more import, which the tables do not know.
  static void SetUpTestSuite() {
    dir_ = new temp_dir;
    image_ = build_tov_image(dir_->path);
    pe_fixture_options o;
    o.unknown_import = true;
    o.name = "UNKNOWN.exe";
    unknown_ = build_tov_image(dir_->path, o);
  }
  static void TearDownTestSuite() { delete dir_; }
  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_FALSE(image_.empty());
    ASSERT_FALSE(unknown_.empty());
    // The import tables outlive a single test, so they are registered only while g_shim_n is still
    // 0.
    if (g_shim_n == 0) {
      for (const tov_hle_export* t :
           {win32hle_kernel32, win32hle_user32, win32hle_gdi32, win32hle_advapi32, win32hle_dsound})
        win32hle_register(t);
    }
  }

  static temp_dir* dir_;
  static std::string image_, unknown_;
};
temp_dir* PeTest::dir_;
std::string PeTest::image_, PeTest::unknown_;

// Maps and answers what the mapper printed.
std::string map_logged(const std::string& path, int anywhere, tov_pe_image* img, int* result) {
  // Capture brackets just the one call, so the text returned is the mapper's alone and can be
  // compared whole. Callers preset the result to -1, which differs from both success, 0, and
  // failure, 1.
  testing::internal::CaptureStderr();
  *result = anywhere ? recomp_pe_map_any(path.c_str(), img) : recomp_pe_map(path.c_str(), img);
  return testing::internal::GetCapturedStderr();
}

std::string bind_logged(const tov_pe_image* img, tov_pe_resolver r, int* result) {
  testing::internal::CaptureStderr();
  *result = recomp_pe_bind(img, r);
  return testing::internal::GetCapturedStderr();
}

TEST_F(PeTest, MapsAtItsPreferredBase) {
  tov_pe_image img{};
  int r = -1;
  const std::string log = map_logged(image_, 0, &img, &r);
  ASSERT_EQ(r, 0) << log;
  EXPECT_EQ(log, "[pe] " + image_ + " mapped at 0x00400000, span 0x55000\n");
  EXPECT_EQ(img.base, 0x400000u);
  EXPECT_EQ(img.preferred_base, 0x400000u);
  EXPECT_EQ(img.span, 0x55000u);

  const std::string file = bytes_of(image_);
  const layout l = layout_of(file);
  EXPECT_EQ(img.entry, 0x400000 + get32(file, l.opt + 16));
  // Data directories start 96 bytes into the optional header and take 8 bytes each, address then
  // size. Entry 1 is the imports, at +8, and entry 2 the resources, at +16 with the size at +20.
  // These stay RVAs in the record, while entry has the base added.
  EXPECT_EQ(img.import_rva, get32(file, l.opt + 96 + 8));
  EXPECT_EQ(img.rsrc_rva, get32(file, l.opt + 96 + 16));
  EXPECT_EQ(img.rsrc_size, get32(file, l.opt + 96 + 20));
  EXPECT_EQ(img.timestamp, get32(file, l.nt + 8));
  EXPECT_EQ(std::memcmp(guest_host(0x400000), file.data(), 0x400), 0);

  const objdump_view v = objdump(image_);
  ASSERT_GE(v.sections.size(), 5u);
  // Sections can be compared byte for byte only because the image sits at its preferred base,
  // where no relocation is applied, and has not been bound yet, which would overwrite the import
  // slots.
  for (const auto& s : v.sections)
    EXPECT_EQ(std::memcmp(guest_host(s.vma), file.data() + s.file_off, s.size), 0) << std::hex << s.vma;
  EXPECT_STREQ(guest_str(0x454FD0), "-fixture");
  EXPECT_EQ(rd32(0x454FCC), 0u);  // beyond the raw data of earlier sections: zero
}

TEST_F(PeTest, BindsByNameAndByOrdinal) {
  tov_pe_image img{};
  int r = -1;
  map_logged(image_, 0, &img, &r);
  ASSERT_EQ(r, 0);
  const std::string log = bind_logged(&img, hle_resolve, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(log, "[pe] bound 6 imports, 0 unresolved\n");

  const objdump_view v = objdump(image_);
  ASSERT_EQ(v.slots.size(), 6u);
  std::vector<std::string> names;
  for (const auto& [slot, name] : v.slots) {
    names.push_back(name);
    EXPECT_EQ(rd32(slot), hle_resolve(name.c_str())) << name;
    // Needed beside the equality: a name the resolver does not know gives 0 on both sides and
    // would pass.
    EXPECT_NE(rd32(slot), 0u) << name;
  }
  EXPECT_NE(std::find(names.begin(), names.end(), "comctl32.dll#17"), names.end());
  EXPECT_NE(std::find(names.begin(), names.end(), "dsound.dll#1"), names.end());
}

// The result of binding is the number of unresolved imports. The strict pass has to come first,
// because after the permissive one hle_resolve knows the name as well.
TEST_F(PeTest, UnknownImportStrictAndPermissive) {
  tov_pe_image img{};
  int r = -1;
  map_logged(unknown_, 0, &img, &r);
  ASSERT_EQ(r, 0);
  std::string log = bind_logged(&img, hle_resolve, &r);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(log,
            "[pe] unresolved import KERNEL32.dll!TovNoSuchImport\n"
            "[pe] bound 6 imports, 1 unresolved\n");
  u32 slot = 0;
  for (const auto& [a, name] : objdump(unknown_).slots)
    if (name == "TovNoSuchImport") slot = a;
  ASSERT_NE(slot, 0u);
  EXPECT_EQ(rd32(slot), 0u);

  // Binds the same mapped image again. The count covers all seven imports, not just the slot left
  // at 0 before.
  log = bind_logged(&img, hle_resolve_or_stub, &r);
  EXPECT_EQ(r, 0);
  EXPECT_EQ(log, "[pe] bound 7 imports, 0 unresolved\n");
  EXPECT_EQ(rd32(slot), hle_resolve("TovNoSuchImport"));
  EXPECT_NE(rd32(slot), 0u);
}

TEST_F(PeTest, RangeInUseThenRelocatedAnywhere) {
  // The block lies inside the image's range, 0x400000 to 0x455000, but not at its start, so
  // checking the first address alone would miss it.
  const u32 blocker = hle_vm_reserve(0x420000, 0x10000);
  ASSERT_EQ(blocker, 0x420000u);
  tov_pe_image img{};
  int r = -1;
  std::string log = map_logged(image_, 0, &img, &r);
  EXPECT_EQ(r, 1);
  EXPECT_EQ(log, "[pe] map @ 0x00400000 failed (the range is in use)\n");

  log = map_logged(image_, 1, &img, &r);
  ASSERT_EQ(r, 0) << log;
  EXPECT_EQ(img.base, 0x10000000u);
  EXPECT_EQ(img.entry - img.base, img.entry - img.base);
  EXPECT_EQ(log, "[pe] " + image_ + " mapped at 0x10000000, span 0x55000\n");
  const std::string file = bytes_of(image_);
  const objdump_view v = objdump(image_);
  ASSERT_FALSE(v.relocs.empty());
  // Every listed word must have grown by the distance moved, 0xFC00000. A stored address of
  // 0x401000, for example, would become 0x10001000.
  for (u32 rva : v.relocs)
    EXPECT_EQ(rd32(img.base + rva), get32(file, file_offset(file, rva)) + (0x10000000u - 0x400000u)) << rva;

  // The failed attempt left nothing behind: with the blocker gone the preferred base is free.
  hle_vm_release(blocker);
  // The relocated copy is still mapped at 0x10000000 and does not overlap the preferred range.
  log = map_logged(image_, 0, &img, &r);
  EXPECT_EQ(r, 0) << log;
}

// A damaged copy of the fixture: its mutation, the line the mapper prints, and its result.
struct map_case {
  const char* what;
  std::function<void(std::string&)> mutate;
  const char* line;  // printed after "[pe] "; null: maps
};

// Each case damages one aspect of a good file and names the check that must catch it. Values near
// the top of 32 bits test for wrapping: 0xFFFFFFFC + 4 is 0, and a section at 0xFFFFFFF0 plus its
// size comes out small, so a plain sum would seem to fit. The last two cases must still map, since
// raw data missing from the file is no error.
TEST_F(PeTest, MalformedImagesFailWithOneLine) {
  const std::string good = bytes_of(image_);
  // Offsets are measured on the good image, since a damaged copy may no longer lead to its own
  // headers.
  const layout l = layout_of(good);
  const size_t idata = file_offset(good, 0x4000);
  const std::vector<map_case> cases = {
      {"63 bytes", [](std::string& b) { b.resize(63); }, "not MZ"},
      {"no MZ", [](std::string& b) { b[0] = 'Z'; }, "not MZ"},
      {"negative e_lfanew", [](std::string& b) { put32(b, 0x3C, 0x80000000u); }, "bad e_lfanew"},
      {"e_lfanew -4", [](std::string& b) { put32(b, 0x3C, 0xFFFFFFFCu); }, "bad e_lfanew"},
      {"e_lfanew past the end", [](std::string& b) { put32(b, 0x3C, static_cast<u32>(b.size()) - 100); },
       "bad e_lfanew"},
      {"truncated in the headers", [&](std::string& b) { b.resize(l.nt + 200); }, "bad e_lfanew"},
      {"PE32+", [&](std::string& b) { put16(b, l.opt, 0x20B); }, "not a PE32"},
      {"no PE signature", [&](std::string& b) { b[l.nt + 1] = 'X'; }, "not a PE32"},
      {"section table past the end", [&](std::string& b) { put16(b, l.nt + 6, 0xFFFF); },
       "bad section table"},
      {"optional header size past the end", [&](std::string& b) { put16(b, l.nt + 20, 0xFFF0); },
       "bad section table"},
      {"truncated in the section table", [&](std::string& b) { b.resize(l.section(2) + 10); },
       "bad section table"},
      {"SizeOfHeaders past the end", [&](std::string& b) { put32(b, l.opt + 60, 0x7FFFFFFF); },
       "bad SizeOfHeaders"},
      {"SizeOfHeaders past the image",
       [&](std::string& b) {
         // Shrinks the image to 0x1000 bytes so that headers of 0x1800 no longer fit in it.
         put32(b, l.opt + 56, 0x1000);
         put32(b, l.opt + 60, 0x1800);
       },
       "bad SizeOfHeaders"},
      {"section beyond the image", [&](std::string& b) { put32(b, l.section(0) + 12, 0x55000 - 0x10); },
       "section 1 lies outside the image"},
      {"section wrapping around", [&](std::string& b) { put32(b, l.section(1) + 12, 0xFFFFFFF0u); },
       "section 2 lies outside the image"},
      {"image past 4 GB", [&](std::string& b) { put32(b, l.opt + 56, 0xFFFFFFFFu); },
       "map @ 0x00400000 failed (the range is in use)"},
      {"empty image", [&](std::string& b) { put32(b, l.opt + 56, 0); }, "bad SizeOfHeaders"},
      {"base 0", [&](std::string& b) { put32(b, l.opt + 28, 0); },
       "map @ 0x00000000 failed (the range is in use)"},
      {"base not 64 KB aligned", [&](std::string& b) { put32(b, l.opt + 28, 0x401000); },
       "map @ 0x00401000 failed (the range is in use)"},
      {"raw data past the end of the file", [&](std::string& b) { put32(b, l.section(0) + 20, 0x7FFFFF00); },
       nullptr},
      {"truncated in the sections", [&](std::string& b) { b.resize(idata + 8); }, nullptr},
  };
  for (const map_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = good;
    c.mutate(b);
    const std::string path = dir_->file("case.exe");
    write_bytes(path, b);
    tov_pe_image img{};
    int r = -1;
    const std::string log = map_logged(path, 0, &img, &r);
    if (c.line) {
      EXPECT_EQ(r, 1);
      EXPECT_EQ(log, std::string("[pe] ") + c.line + "\n");
      // Nothing stays reserved after a failure.
      const u32 probe = hle_vm_reserve(0x400000, 0x55000);
      EXPECT_EQ(probe, 0x400000u);
      hle_vm_release(probe);
    } else {
      ASSERT_EQ(r, 0) << log;
      // A case that maps occupies the preferred range and would make the next one fail as in use.
      hle_vm_release(img.base);
    }
  }

  int r = -1;
  tov_pe_image img{};
  EXPECT_EQ(map_logged(dir_->file("missing.exe"), 0, &img, &r),
            "[pe] cannot read " + dir_->file("missing.exe") + "\n");
  EXPECT_EQ(r, 1);
  // A folder can be named but not read as a file, and must end in the same message as a missing
  // one.
  EXPECT_EQ(map_logged(dir_->path, 0, &img, &r), "[pe] cannot read " + dir_->path + "\n");
}

// A damaged import table: the binder reports it on one line and follows nothing of it.
struct bind_case {
  const char* what;
  // desc is the file offset of the first import descriptor, found on the good image.
  std::function<void(std::string&, size_t desc)> mutate;
  std::string line;
  int unresolved;
};

// Damage to the import table does not stop the mapper; only the binder reports it. In the last
// case the descriptors start at 0x54FF0, which leaves 16 bytes before the image ends at 0x55000,
// while one descriptor takes 20.
TEST_F(PeTest, HostileImportTablesStayInsideTheImage) {
  const std::string good = bytes_of(image_);
  const layout l = layout_of(good);
  const size_t desc = file_offset(good, get32(good, l.opt + 96 + 8));
  const size_t tovarg = file_offset(good, 0x54000);
  ASSERT_NE(desc, std::string::npos);
  ASSERT_NE(tovarg, std::string::npos);
  // Read from the file so that the expected messages name whichever library comes first. The
  // descriptor keeps the RVA of its name at +12.
  const std::string dll = good.c_str() + file_offset(good, get32(good, desc + 12));
  const std::vector<bind_case> cases = {
      {"name outside the image",
       [&](std::string& b, size_t d) { put32(b, file_offset(b, get32(b, d)), 0x7FFFFFF0u); },
       "[pe] import name of " + dll + " at RVA 0x7FFFFFF0 lies outside the image", 1},
      {"name running to the end of the image",
       [&](std::string& b, size_t d) {
         // Fills the last 32 bytes of the image so that the name has no terminator before the end.
         // The entry points 2 bytes lower, at 0x54FDE, because a 16-bit hint precedes the name.
         for (size_t i = tovarg + 0xFE0; i < tovarg + 0x1000; ++i) b[i] = 'A';
         put32(b, file_offset(b, get32(b, d)), 0x54FE0 - 2);
       },
       "[pe] import name of " + dll + " at RVA 0x00054FDE lies outside the image", 1},
      {"library name outside the image", [&](std::string& b, size_t d) { put32(b, d + 12, 0x100000); },
       "[pe] import library name at RVA 0x00100000 lies outside the image", 1},
      {"slots outside the image",
       [&](std::string& b, size_t d) {
         // With the lookup table at +0 cleared, the binder has only the slots at +16 to go by, and
         // those now lie outside the image.
         put32(b, d, 0);
         put32(b, d + 16, 0xFFFFFFF0u);
       },
       "[pe] import thunk of " + dll + " lies outside the image", 1},
      {"descriptors running off the image",
       [&](std::string& b, size_t) { put32(b, l.opt + 96 + 8, 0x54FF0); },
       "[pe] import descriptor at RVA 0x00054FF0 lies outside the image", 1},
  };
  for (const bind_case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string b = good;
    c.mutate(b, desc);
    const std::string path = dir_->file("imports.exe");
    write_bytes(path, b);
    tov_pe_image img{};
    int r = -1;
    map_logged(path, 0, &img, &r);
    ASSERT_EQ(r, 0);
    const std::string log = bind_logged(&img, hle_resolve, &r);
    EXPECT_EQ(r, c.unresolved);
    // Searches rather than comparing the whole log, as other lines may surround this one. The
    // summary line must still appear after the damage is reported.
    EXPECT_NE(log.find(c.line + "\n"), std::string::npos) << log;
    EXPECT_NE(log.find(" unresolved\n"), std::string::npos) << log;
    hle_vm_release(img.base);
  }
}

}  // namespace
