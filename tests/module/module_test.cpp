// The module table and resources, against images built by the i686 mingw-w64 toolchain: every
// resource answer is compared with the resource file windres writes from the same script.
#include "runtime/module.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/machine.h"
#include "runtime/memory.h"
#include "runtime/pe_loader.h"
#include "runtime/recomp.h"
#include "support/guest.h"
#include "support/process.h"
#include "support/tables.h"

namespace {

namespace fs = std::filesystem;

// Tries the PATH folders in order and returns the first match, or the bare name if there is none.
// For "/a:/b" (size 5) p goes 0, 3, 6: setting q to the size for the last folder is what ends the
// loop.
std::string tool(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin";
  for (size_t p = 0; p <= dirs.size();) {
    size_t q = dirs.find(':', p);
    if (q == std::string::npos) q = dirs.size();
    const std::string cand = dirs.substr(p, q - p) + "/" + name;
    if (fs::exists(cand)) return cand;
    p = q + 1;
  }
  return name;
}

// ASSERT_EQ returns from this function only, so a failed tool does not stop the caller. SetUp
// therefore checks again that there is a result to test against.
void run(const std::vector<std::string>& argv, const std::string& cwd) {
  tov_test::process_options o;
  o.cwd = cwd;
  const tov_test::process_result r = tov_test::run_process(argv, o);
  ASSERT_EQ(r.status, 0) << argv[0] << ": " << r.err;
}

// One resource of a .res file: type and name as an id or an upper-case name.
struct res_entry {
  // An id stays 0 when the resource goes by name, and the name stays empty when it goes by id.
  // key() picks between them by the empty name.
  u32 type_id = 0, name_id = 0;
  std::string type_name, name_name;
  std::string data;
};

// Walks the entries of a .res file. Each has a data size, a header size, a type, a name and
// further header fields, then the data, padded to four bytes.
std::vector<res_entry> parse_res(const std::string& b) {
  std::vector<res_entry> out;
  // The casts to u8 keep bytes from 0x80 up from being sign-extended into the upper bits.
  auto u16_at = [&](size_t p) {
    return static_cast<u32>(static_cast<u8>(b[p]) | static_cast<u8>(b[p + 1]) << 8);
  };
  auto u32_at = [&](size_t p) { return u16_at(p) | u16_at(p + 2) << 16; };
  // Reads one type or name field and moves p past it, so that a second call reads the next field.
  // A first unit of 0xFFFF means that an id follows; otherwise the field is zero-terminated 16-bit
  // text, of which the low byte of each unit is kept.
  auto name_at = [&](size_t& p, u32& id, std::string& text) {
    if (u16_at(p) == 0xFFFF) {
      id = u16_at(p + 2);
      p += 4;
      return;
    }
    for (u32 c; (c = u16_at(p)) != 0; p += 2) text += static_cast<char>(c);
    p += 2;
  };
  for (size_t p = 0; p + 8 <= b.size();) {
    const u32 data_size = u32_at(p), header_size = u32_at(p + 4);
    res_entry e;
    size_t q = p + 8;
    name_at(q, e.type_id, e.type_name);
    name_at(q, e.name_id, e.name_name);
    // The data is found through the header size, which skips the header fields not parsed here.
    e.data = b.substr(p + header_size, data_size);
    // Entries without data are dropped, among them the empty one that opens a 32-bit .res file.
    if (data_size) out.push_back(e);
    // Rounds up to the next multiple of four. An entry at 32 with a 32-byte header and 5 data
    // bytes ends at 69, so the next one starts at 72.
    p = (p + header_size + data_size + 3) & ~size_t{3};
  }
  return out;
}

// exe and dll are paths inside dir, so they are of use only while dir lives; res holds the
// contents of the .res file, not its path.
struct built {
  tov_test::temp_dir dir;
  std::string exe, dll, res;
};
// Shared by all tests of the suite, as running the toolchain for each test would be slow. Tests
// change only the mapped guest copy, not these files.
std::unique_ptr<built> g_built;

class Module : public tov_test::GuestTest {
 protected:
  static void SetUpTestSuite() {
    // Suite set-up runs again when gtest repeats the tests; the images from the first round are
    // kept.
    if (g_built) return;
    g_built = std::make_unique<built>();
    const std::string src = std::string(TOV_SOURCE_DIR) + "/tests/fixtures/module";
    const std::string out = g_built->dir.path;
    const std::string windres = tool("i686-w64-mingw32-windres"), gcc = tool("i686-w64-mingw32-gcc");
    run({windres, "-i", src + "/resources.rc", "-o", out + "/res.o"}, src);
    // The same script is compiled twice: the object goes into both images, and the .res file gives
    // the expected bytes independently of the PE lookups under test.
    run({windres, "-i", src + "/resources.rc", "-O", "res", "-o", out + "/res.res"}, src);
    run({gcc, "-O2", "-s", "-mwindows", src + "/image.c", out + "/res.o", "-o", out + "/TOV.exe"}, out);
    // The mixed-case file name matters: the tests ask for it as "extra.dll" and "EXTRA.DLL", which
    // a case-sensitive host file system would not match by itself.
    run({gcc, "-O2", "-s", "-shared", src + "/image.c", out + "/res.o", "-o", out + "/Extra.DLL"}, out);
    g_built->exe = out + "/TOV.exe";
    g_built->dll = out + "/Extra.DLL";
    g_built->res = tov_test::read_file(out + "/res.res");
  }

  void SetUp() override {
    GuestTest::SetUp();
    ASSERT_TRUE(g_built && !g_built->res.empty());
    for (const tov_hle_export* t :
         {win32hle_kernel32, win32hle_kernel32_ext, win32hle_kernel32_crt, win32hle_module, win32hle_gdidc,
          win32hle_gdi32, win32hle_user32, win32hle_winmm, win32hle_lz32, win32hle_ole32, win32hle_storage,
          win32hle_advapi32, win32hle_dsound})
      win32hle_register(t);
    // Several tests change the process's current folder, some to a temporary one, so TearDown puts
    // this one back for the tests that follow.
    saved_cwd_ = fs::current_path();
    ASSERT_EQ(recomp_pe_map(g_built->exe.c_str(), &img_), 0);
    char guest[kHlePathMax];
    hle_guest_path(g_built->exe.c_str(), guest, sizeof guest);
    exe_guest_ = guest;
    // The 0 is the index of the new entry: the main module takes the first place in an empty
    // table. A full table would answer -1.
    ASSERT_EQ(hle_module_add(guest, img_.base, img_.rsrc_rva, img_.rsrc_size, 1), 0);
    mach_enter();
  }
  void TearDown() override {
    mach_leave();
    fs::current_path(saved_cwd_);
    GuestTest::TearDown();
  }

  // Copies the text with its terminator into newly allocated guest memory and returns the guest
  // address. The fixture does not free it.
  u32 text(const std::string& s) {
    const u32 a = hle_alloc_guest(static_cast<u32>(s.size()) + 1);
    guest_copy_in(a, s.c_str(), s.size() + 1);
    return a;
  }
  // The guest value naming a type or a resource: its id, or a guest copy of its name.
  u32 key(u32 id, const std::string& name) { return name.empty() ? id : text(name); }
  static std::string bytes(u32 va, u32 n) {
    std::string s(n, '\0');
    if (n) guest_copy_out(s.data(), va, n);
    return s;
  }
  // Loads from the main module (handle 0) and checks that the returned count is the text length
  // without the terminator. At least one byte is allocated, even for a size of 0 or less.
  std::string load_string(u32 id, i32 size = 256) {
    const u32 buf = hle_alloc_guest(static_cast<u32>(size > 0 ? size : 1));
    const i32 n = k_LoadStringA(0, id, buf, size);
    const std::string s = guest_str(buf);
    EXPECT_EQ(n, static_cast<i32>(s.size())) << id;
    return s;
  }

  tov_pe_image img_{};
  std::string exe_guest_;
  fs::path saved_cwd_;
};

TEST_F(Module, EveryResourceMatchesTheCompiledBytes) {
  const std::vector<res_entry> all = parse_res(g_built->res);
  ASSERT_GE(all.size(), 10u);
  for (const res_entry& e : all) {
    SCOPED_TRACE(e.type_name + std::to_string(e.type_id) + "/" + e.name_name + std::to_string(e.name_id));
    // Handle 0 and the image base both mean the main module, so the two lookups must give the same
    // resource handle.
    const u32 r = k_FindResourceA(0, key(e.name_id, e.name_name), key(e.type_id, e.type_name));
    ASSERT_NE(r, 0u);
    EXPECT_EQ(k_FindResourceA(img_.base, key(e.name_id, e.name_name), key(e.type_id, e.type_name)), r);
    const u32 data = k_LoadResource(0, r);
    ASSERT_NE(data, 0u);
    EXPECT_EQ(k_SizeofResource(img_.base, r), e.data.size());
    EXPECT_EQ(bytes(k_LockResource(data), static_cast<u32>(e.data.size())), e.data);
    // FreeResource answers 0 for success.
    EXPECT_EQ(k_FreeResource(data), 0u);
    // The data entry identifies its module without a module handle.
    EXPECT_EQ(hle_resource_data(0x12340000, r, nullptr), data);
  }
  // The bitmap resource is the file without its 14-byte header.
  const std::string bmp =
      tov_test::read_file(std::string(TOV_SOURCE_DIR) + "/tests/fixtures/module/tiny.bmp").substr(14);
  // Type 2 is a bitmap. The windres bytes were compared above; this compares with the source
  // picture, so a fault common to both windres outputs would show.
  const u32 r = hle_find_resource(0, 300, 2);
  u32 size = 0;
  const u32 data = hle_resource_data(0, r, &size);
  EXPECT_EQ(bytes(data, size), bmp);
}

TEST_F(Module, NamesByNumberTextAndAnyLetterCase) {
  const u32 dialog = hle_find_resource(0, 101, 5);
  ASSERT_NE(dialog, 0u);
  // A name of the form "#101" is read as the decimal id 101, for types as well as for names.
  EXPECT_EQ(hle_find_resource(0, text("#101"), 5), dialog);
  EXPECT_EQ(hle_find_resource(0, text("#101"), text("#5")), dialog);
  const u32 named = hle_find_resource(0, text("Options"), 5);
  ASSERT_NE(named, 0u);
  EXPECT_EQ(hle_find_resource(0, text("OPTIONS"), 5), named);
  EXPECT_EQ(hle_find_resource(0, text("oPtIoNs"), 5), named);
  EXPECT_NE(hle_find_resource(0, text("leveldata"), text("tables")), 0u);
  // The cursor group names its image by id.
  const u32 group = hle_find_resource(0, 400, 12);
  ASSERT_NE(group, 0u);
  const u32 gdata = hle_resource_data(0, group, nullptr);
  // The group has a 6-byte header, then 14-byte entries whose last word, at offset 12, is the id
  // of the image. 6 + 12 = 18 is that word in the first entry.
  EXPECT_NE(hle_find_resource(0, rd16(gdata + 18), 1), 0u);

  // Near misses: an unknown id, an unknown type, a name one letter short and one letter long
  // (which a prefix comparison would accept), an unknown "#" number, and a bitmap's id asked for
  // under another type.
  for (const auto& [name, type] : std::vector<std::pair<u32, u32>>{
           {999, 5}, {101, 99}, {text("Option"), 5}, {text("OPTIONSX"), 5}, {text("#102"), 5}, {300, 4}}) {
    // Cleared first so that 1814, the Win32 code for a resource name not found, must come from
    // this call.
    hle_set_last_error(0);
    EXPECT_EQ(k_FindResourceA(0, name, type), 0u);
    EXPECT_EQ(hle_get_last_error(), 1814u);
  }
  // The first handle is kernel32's, which has no resources to search; the second belongs to no
  // module.
  EXPECT_EQ(hle_find_resource(0x7E000000, 101, 5), 0u);
  EXPECT_EQ(hle_find_resource(0x55550000, 101, 5), 0u);
  EXPECT_EQ(hle_resource_data(0, 0, nullptr), 0u);
}

TEST_F(Module, LastDialogFoundByNumber) {
  EXPECT_EQ(hle_dialog_resource_id(0), 0u);
  ASSERT_NE(k_FindResourceA(0, 101, 5), 0u);
  EXPECT_EQ(hle_dialog_resource_id(7), 101u);
  // Neither a dialog found by name nor a resource of another type replaces the remembered number,
  // so 101 is still the answer below.
  ASSERT_NE(k_FindResourceA(0, text("Options"), 5), 0u);
  ASSERT_NE(k_FindResourceA(0, 200, 4), 0u);
  EXPECT_EQ(hle_dialog_resource_id(0), 101u);
}

TEST_F(Module, LoadStringReadsTheStringBlocks) {
  EXPECT_EQ(load_string(1), "Tov");
  EXPECT_EQ(load_string(2), "Press a key");
  // Strings are stored in blocks of 16 and block ids start at 1: string 15 is the last in block 15
  // / 16 + 1 = 1, and string 16 the first in block 2.
  EXPECT_EQ(load_string(15), "last of block 0");
  EXPECT_EQ(load_string(16), "first of block 1");
  // 0xE9 comes through as one byte, while the character before "uvre" has no byte in this
  // conversion and becomes '?'.
  EXPECT_EQ(load_string(17), "Caf\xE9 and ?uvre");
  EXPECT_EQ(load_string(18), "");
  EXPECT_EQ(load_string(3), "");
  EXPECT_EQ(load_string(500), "");
  EXPECT_EQ(load_string(0x7FFFFFFF), "");
  // The size counts the terminator: 10 leaves room for nine characters, and 1 for the terminator
  // alone.
  EXPECT_EQ(load_string(100, 10), "A somewha");
  EXPECT_EQ(load_string(100, 1), "");
  char host[4] = "xyz";
  // With size 0 there is no room even for a terminator, so the buffer must stay as it was.
  EXPECT_EQ(hle_load_string(0, 1, host, 0), 0);
  EXPECT_STREQ(host, "xyz");
  EXPECT_EQ(hle_load_string(0, 1, nullptr, 10), 0);
  EXPECT_EQ(hle_load_string(0, 1, host, sizeof host), 3);
  EXPECT_STREQ(host, "Tov");
}

TEST_F(Module, LookupsNeverReadOutsideTheImage) {
  const u32 root = img_.base + img_.rsrc_rva;
  const u32 span = img_.span;
  // A data entry that points past the image.
  const u32 bitmap = hle_find_resource(0, 300, 2);
  ASSERT_NE(bitmap, 0u);
  // The first word of a data entry is the RVA of its data. This one starts inside the image, but
  // only 8 bytes remain, fewer than the bitmap needs, so the end has to be checked as well as the
  // start.
  wr32(bitmap, span - 8);
  EXPECT_EQ(hle_resource_data(0, bitmap, nullptr), 0u);
  wr32(bitmap, 0x7FFFFF00);
  EXPECT_EQ(k_LoadResource(0, bitmap), 0u);
  EXPECT_EQ(k_SizeofResource(0, bitmap), 0u);
  // A resource handle outside the image, and a string block longer than its data.
  EXPECT_EQ(hle_resource_data(0, img_.base + span - 8, nullptr), 0u);
  const u32 block = hle_find_resource(0, 1, 6);
  // String 0 is empty and takes just its zero length word, which puts the length word of string 1
  // at offset 2.
  const u32 sdata = hle_resource_data(0, block, nullptr);
  wr16(sdata + 2, 0xFFFF);  // string 1 of block 0 claims 65535 units
  EXPECT_EQ(load_string(1), "");
  // The second word of the data entry is the size. At 1 MB the block runs out of the image, so it
  // is refused as a whole.
  wr32(block + 4, 0x100000);
  EXPECT_EQ(load_string(1), "");
  // Directory entries whose offsets leave the image, and a directory claiming 65535 entries.
  wr32(root + 16 + 4, 0x80000000u | 0x7FFFFFF0u);
  wr32(root + 16 + 8 + 4, 0x80000000u | (span - 4));
  // The word at offset 14 counts the entries that go by id. 65535 of them would take 16 + 65535 *
  // 8 = 524296 bytes.
  wr16(root + 14, 0xFFFF);
  for (u32 type : {1u, 2u, 4u, 5u, 6u, 12u}) EXPECT_EQ(hle_find_resource(0, 1, type), 0u) << type;
  EXPECT_EQ(hle_find_resource(0, text("leveldata"), text("tables")), 0u);
}

// A section at RVA 0 may overwrite the headers in guest memory with any SizeOfImage and resource
// RVA: the lookups keep to the mapping's own span and to committed memory.
TEST_F(Module, AnOverwrittenHeaderAnswersLookupsWithoutReadingOutsideTheImage) {
  const u32 base = img_.base;
  // The word at 0x3C gives the offset of the PE signature. The optional header starts 24 bytes
  // after that (4 for the signature, 20 for the file header), with SizeOfImage at 56 and the
  // 8-byte data directories from 96; number 2 is the resources.
  const u32 pe = rd32(base + 0x3C);
  wr32(base + pe + 24 + 56, 0x7FFF0000);          // SizeOfImage
  wr32(base + pe + 24 + 96 + 2 * 8, 0x7FF00000);  // resource RVA far past the image
  hle_module_clear();
  // The mapping record still holds the true span. The false RVA 0x7FF00000 plus 0x100 fits in the
  // false SizeOfImage of 0x7FFF0000, so a check against the header alone would let it pass.
  g_img = img_;
  ASSERT_EQ(hle_module_add("TOV.exe", base, 0x7FF00000, 0x100, 1), 0);
  EXPECT_EQ(hle_find_resource(0, 1, 6), 0u);
  EXPECT_EQ(hle_find_resource(0, text("leveldata"), text("tables")), 0u);
  // A loaded module has no mapping record: its header's span is held to committed memory.
  hle_module_clear();
  g_img = {};
  ASSERT_EQ(hle_module_add("Other.dll", base, 0, 0, 0), 0);
  EXPECT_EQ(hle_find_resource(base, 1, 6), 0u);
}

TEST_F(Module, ModuleHandlesAndFileNames) {
  EXPECT_EQ(k_GetModuleHandleA(0), img_.base);
  // The same through the import-shim table, as the game calls it.
  EXPECT_EQ(win32_call_from_host<"GetModuleHandleA">(0u), img_.base);
  EXPECT_EQ(k_GetModuleHandleA(text("tov.EXE")), img_.base);
  EXPECT_EQ(k_GetModuleHandleA(text("C:\\somewhere\\Tov.Exe")), img_.base);
  EXPECT_EQ(k_GetModuleHandleA(text("KERNEL32")), 0x7E000000u);
  EXPECT_EQ(k_GetModuleHandleA(text("kernel32.dll")), 0x7E000000u);
  EXPECT_EQ(k_GetModuleHandleA(text("USER32.DLL")), 0x7E010000u);
  EXPECT_EQ(k_LoadLibraryA(text("d3dim")), 0x7E170000u);
  // Both spellings found one entry: the next index is 4 (main, kernel32, user32, d3dim).
  EXPECT_EQ(hle_module_add("probe", 0x55550000, 0, 0, 0), 4);
  // A wrong extension, an unknown name, a bare trailing dot and an empty name all fail. The empty
  // name is not the null name, which stands for the main module.
  for (const char* bad : {"kernel32.drv", "nosuch", "kernel32.", ""}) {
    hle_set_last_error(0);
    EXPECT_EQ(k_GetModuleHandleA(text(bad)), 0u) << bad;
    EXPECT_EQ(hle_get_last_error(), 126u);
  }

  const u32 buf = hle_alloc_guest(300);
  EXPECT_EQ(k_GetModuleFileNameA(0x7E010000, buf, 300), 30u);
  EXPECT_STREQ(guest_str(buf), "C:\\WINDOWS\\SYSTEM32\\user32.dll");
  // A short buffer gets a cut, terminated text, and the answer is the count copied: size 5 gives
  // four characters.
  EXPECT_EQ(k_GetModuleFileNameA(0x7E010000, buf, 5), 4u);
  EXPECT_STREQ(guest_str(buf), "C:\\W");
  EXPECT_EQ(k_GetModuleFileNameA(0, buf, 300), exe_guest_.size());
  EXPECT_EQ(guest_str(buf), exe_guest_);
  EXPECT_EQ(k_GetModuleFileNameA(0, 0, 300), 0u);
  EXPECT_EQ(k_GetModuleFileNameA(0, buf, 0), 0u);
  hle_set_last_error(0);
  EXPECT_EQ(k_GetModuleFileNameA(0x12340000, buf, 300), 0u);
  EXPECT_EQ(hle_get_last_error(), 126u);

  // Without a main module a null name answers the default image base.
  hle_module_clear();
  EXPECT_EQ(k_GetModuleHandleA(0), 0x400000u);
  EXPECT_EQ(k_GetModuleFileNameA(0, buf, 300), 0u);
  // A main module known by its path only: no image is read behind it.
  hle_set_module_path(g_built->exe.c_str());
  EXPECT_EQ(k_GetModuleHandleA(0), 0x400000u);
  EXPECT_EQ(k_GetModuleFileNameA(0, buf, 300), exe_guest_.size());
  EXPECT_EQ(guest_str(buf), exe_guest_);
  EXPECT_EQ(hle_find_resource(0, 101, 5), 0u);
  // After a second path the main module answers to that file's name, in any letter case, still at
  // the default base.
  hle_set_module_path(g_built->dll.c_str());
  EXPECT_EQ(k_GetModuleHandleA(text("extra.dll")), 0x400000u);
}

TEST_F(Module, TheTableHoldsThirtyTwoModules) {
  // Starts at 1 because SetUp put the main module at index 0; 31 more fill the table.
  for (int i = 1; i < 32; ++i)
    ASSERT_EQ(hle_module_add(std::to_string(i).c_str(), 0x60000000u + i, 0, 0, 0), i);
  EXPECT_EQ(hle_module_add("full", 0x61000000, 0, 0, 0), -1);
  // A system library gets its table entry when first asked for, so with the table full even a
  // known name answers 0.
  EXPECT_EQ(k_GetModuleHandleA(text("gdi32")), 0u);
  // A long name is cut, and ".dll" is only added where it fits.
  hle_module_clear();
  const std::string long_name(300, 'A');
  ASSERT_EQ(hle_module_add(long_name.c_str(), 0x61000000, 0, 0, 1), 0);
  EXPECT_EQ(std::strlen(hle_module_find(0)->path), 259u);
  // Here base is the module's name, not an address. It is lower-cased and cut to 63 characters,
  // which leaves no room for ".dll".
  EXPECT_EQ(hle_module_find(0)->base, std::string(63, 'a'));
}

TEST_F(Module, GetProcAddressAnswersFromTheShimTable) {
  const u32 user32 = k_GetModuleHandleA(text("user32"));
  EXPECT_EQ(k_GetProcAddress(user32, text("MessageBoxA")), hle_resolve("MessageBoxA"));
  // Without this the comparison above would also hold if both sides were 0.
  EXPECT_NE(hle_resolve("MessageBoxA"), 0u);
  // Any system library answers any shim; ordinals use the binder's names.
  const u32 comctl = k_LoadLibraryA(text("COMCTL32.DLL"));
  // A name value this small is an ordinal, not an address, and is looked up as the library name,
  // '#' and the number.
  EXPECT_EQ(k_GetProcAddress(comctl, 17), hle_resolve("comctl32.dll#17"));
  EXPECT_EQ(k_GetProcAddress(comctl, text("GetTickCount")), hle_resolve("GetTickCount"));

  // Covers a shim asked of the main module by handle 0, an ordinal of the main module, a function
  // name in the wrong case (unlike module names, these are case-sensitive) and an unknown module,
  // logged as "?".
  const struct {
    u32 module;
    u32 name;
    const char* line;
  } refused[] = {
      {0, text("MessageBoxA"), "[module] GetProcAddress(tov.exe, MessageBoxA): not answered\n"},
      {img_.base, 5, "[module] GetProcAddress(tov.exe, #): not answered\n"},
      {user32, text("messageboxa"), "[module] GetProcAddress(user32.dll, messageboxa): not answered\n"},
      {0x12340000, text("X"), "[module] GetProcAddress(?, X): not answered\n"},
  };
  for (const auto& r : refused) {
    hle_set_last_error(0);
    testing::internal::CaptureStderr();
    EXPECT_EQ(k_GetProcAddress(r.module, r.name), 0u);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), r.line);
    EXPECT_EQ(hle_get_last_error(), 127u);
  }
}

TEST_F(Module, LoadLibraryMapsImagesForTheirData) {
  fs::current_path(g_built->dir.path);
  testing::internal::CaptureStderr();
  const u32 h = k_LoadLibraryA(text("extra.dll"));
  const std::string err = testing::internal::GetCapturedStderr();
  ASSERT_NE(h, 0u);
  char line[128];
  std::snprintf(line, sizeof line, "[module] LoadLibraryA(\"extra.dll\") -> 0x%08X (its code is not run)\n",
                h);
  // Searched for rather than compared whole, so other output from the load may surround the line.
  EXPECT_NE(err.find(line), std::string::npos) << err;
  EXPECT_EQ(k_GetModuleHandleA(text("EXTRA.dll")), h);
  EXPECT_EQ(k_LoadLibraryA(text("Extra")), h);
  // Two loads make two references; the GetModuleHandleA call in between adds none.
  EXPECT_EQ(hle_module_find(h)->refs, 2u);
  EXPECT_EQ(k_FreeLibrary(h), 1u);
  // The first release takes the count from 2 to 1. The second also answers success but leaves it
  // at 1, so the image stays mapped and h can still be used below.
  EXPECT_EQ(k_FreeLibrary(h), 1u);
  EXPECT_EQ(hle_module_find(h)->refs, 1u);
  // Its resources are its own.
  const u32 r = hle_find_resource(h, 300, 2);
  ASSERT_NE(r, 0u);
  // Both images were built from the same script and so hold the same ids; different handles show
  // that the lookup went to the module asked for.
  EXPECT_NE(r, hle_find_resource(0, 300, 2));
  EXPECT_EQ(load_string(1), "Tov");
  const u32 buf = hle_alloc_guest(8);
  EXPECT_EQ(k_LoadStringA(h, 2, buf, 8), 7);
  EXPECT_STREQ(guest_str(buf), "Press a");

  // Not found anywhere.
  hle_set_last_error(0);
  testing::internal::CaptureStderr();
  EXPECT_EQ(k_LoadLibraryA(text("nothere.dll")), 0u);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[module] LoadLibraryA(\"nothere.dll\"): not found\n");
  EXPECT_EQ(hle_get_last_error(), 126u);
  EXPECT_EQ(k_LoadLibraryA(0), 0u);
}

TEST_F(Module, LoadLibraryLooksBesideTheExecutable) {
  tov_test::temp_dir elsewhere;
  // The current folder is empty, so the library can only be found through the folder of the main
  // module's path.
  fs::current_path(elsewhere.path);
  testing::internal::CaptureStderr();
  const u32 h = k_LoadLibraryA(text("EXTRA.DLL"));
  testing::internal::GetCapturedStderr();
  EXPECT_NE(h, 0u);
  EXPECT_EQ(k_GetModuleHandleA(text("extra")), h);
}

TEST_F(Module, CurrentDirectoryInGuestForm) {
  tov_test::temp_dir d;
  d.write("A/x.txt", "");
  d.write("B/y.txt", "");
  fs::current_path(d.file("A"));
  // The canonical path is used because the temporary folder may be reached through a symbolic
  // link, while the current folder is reported without links.
  const std::string a = "Z:" + std::string(fs::canonical(d.file("A")).string());
  std::string expect_a = a;
  for (char& c : expect_a)
    if (c == '/') c = '\\';

  const u32 buf = hle_alloc_guest(1024);
  EXPECT_EQ(k_GetCurrentDirectoryA(1024, buf), expect_a.size());
  EXPECT_EQ(guest_str(buf), expect_a);
  wr8(buf, 'q');
  // A size equal to the text length has no room for the terminator. The call then answers the size
  // needed, length + 1, and leaves the buffer alone, which the 'q' shows.
  EXPECT_EQ(k_GetCurrentDirectoryA(static_cast<u32>(expect_a.size()), buf), expect_a.size() + 1);
  EXPECT_EQ(rd8(buf), 'q');
  EXPECT_EQ(k_GetCurrentDirectoryA(0, 0), expect_a.size() + 1);

  char host[kHlePathMax];
  // Resolving a name here, before the folder changes, gives any remembered listing of A the chance
  // to be wrongly used after the change.
  EXPECT_EQ(hle_host_path("X.TXT", host, sizeof host), 1);
  EXPECT_EQ(k_SetCurrentDirectoryA(text("..\\b")), 1u);
  EXPECT_EQ(fs::canonical(fs::current_path()), fs::canonical(d.file("B")));
  // Relative names now resolve in the new folder, not from the old folder's listing.
  EXPECT_EQ(hle_host_path("x.txt", host, sizeof host), 0);
  EXPECT_EQ(hle_host_path("Y.txt", host, sizeof host), 1);

  // A missing folder, an existing file that is no folder, and a null pointer all give error 3,
  // path not found.
  for (u32 bad : {text("..\\missing"), text("y.txt"), 0u}) {
    hle_set_last_error(0);
    EXPECT_EQ(k_SetCurrentDirectoryA(bad), 0u);
    EXPECT_EQ(hle_get_last_error(), 3u);
  }
}

}  // namespace
