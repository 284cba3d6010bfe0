// The import-shim table: the library tables' layout, name lookup, the shim window, stubs.
#include <cstdio>
#include <cstring>
#include <string>

#include "fixture.h"

namespace shims_test {
namespace {

// Checks the table that gives each import shim a guest address: record i sits at kShimBase + 16 *
// i, and names resolve to addresses and back. The fixture registers the 13 library tables and then
// the test shims before a test body runs, so the indices and addresses written out here depend on
// that order. Some tests add records or cut the table short, which relies on the reset between
// tests. Cases that must end the program run as death tests, in a child process, so what they do
// to the table does not reach the parent.
class ShimTable : public MachineTest {};

// Counts rows up to the one with a null name, which HLE_TABLE_END supplies; that end row is not
// counted.
u32 table_size(const tov_hle_export* t) {
  u32 n = 0;
  while (t[n].name) ++n;
  return n;
}

TEST_F(ShimTable, LibraryTablesHold613RecordsInStartUpOrder) {
  u32 first = 0;
  for (const library_table& t : kLibraryTables) {
    EXPECT_EQ(table_size(t.rows), t.count) << t.name;
    // Every record of the table sits at its table's index range, in row order.
    for (u32 i = 0; i < t.count; ++i) {
      // On const char* this compares pointers, not text: the record must hold the row's own
      // string.
      ASSERT_EQ(g_shim[first + i].name, t.rows[i].name) << t.name << " row " << i;
      ASSERT_EQ(g_shim[first + i].va, kShimBase + 16 * (first + i));
    }
    first += t.count;
  }
  EXPECT_EQ(first, 613u);
  // Not an equality, because the test shims follow the library rows.
  EXPECT_GE(g_shim_n, 613u);
}

TEST_F(ShimTable, BoundaryIndicesOfEveryTable) {
  struct boundary {
    u32 index;
    const char* name;
  };
  // Mostly the first and last index of each table, from the running sum of the counts: kernel32
  // has 119 rows and fills 0 to 118, so kernel32_ext starts at 119 and its 59 rows end at 177.
  const boundary cases[] = {
      {0, "GetProcessVersion"},
      {118, "SetErrorMode"},
      {119, "GetProcessAffinityMask"},
      {177, "WritePrivateProfileStringA"},
      {178, "GetStdHandle"},
      {231, "GetCurrentThread"},
      {232, "GetModuleHandleA"},
      {244, "SetCurrentDirectoryA"},
      {245, "GetSysColorBrush"},
      {310, "TextOutA"},
      {311, "GetDeviceCaps"},
      {313, "StretchDIBits"},
      {314, "RegisterWindowMessageA"},
      {483, "wsprintfA"},
      {484, "wvsprintfA"},
      {485, "mmioStringToFOURCCA"},
      {536, "mciGetErrorStringA"},
      {537, "LZOpenFileA"},
      {540, "LZClose"},
      {541, "CoCreateGuid"},
      {576, "RevokeActiveObject"},
      {577, "StgCreateDocfile"},
      {580, "OleLoadFromStream"},
      {581, "RegOpenKeyExA"},
      {608, "ShellExecuteA"},
      {609, "dsound.dll#1"},
      {612, "DirectSoundEnumerateA"},
  };
  for (const boundary& c : cases) {
    EXPECT_STREQ(g_shim[c.index].name, c.name) << c.index;
    EXPECT_EQ(hle_resolve(c.name), kShimBase + 16 * c.index) << c.name;
    EXPECT_STREQ(hle_name(kShimBase + 16 * c.index), c.name);
  }
}

TEST_F(ShimTable, ResolveIsExactAndCaseSensitive) {
  // 0x160 is 16 * 22, so GetVersion is record 22.
  EXPECT_EQ(hle_resolve("GetVersion"), 0x7F000160u);
  EXPECT_EQ(hle_resolve("getversion"), 0u);
  EXPECT_EQ(hle_resolve("GetVersio"), 0u);
  EXPECT_EQ(hle_resolve("comctl32.dll#17"), kShimBase + 16 * 594);
  EXPECT_EQ(hle_resolve("COMCTL32.dll#17"), 0u);
  EXPECT_EQ(hle_resolve("oleaut32.dll#200"), kShimBase + 16 * 565);
  // 0 means not found, and no record can have it as its address, as the window starts at
  // 0x7F000000.
  EXPECT_EQ(hle_resolve(""), 0u);
  EXPECT_EQ(hle_resolve(nullptr), 0u);
}

TEST_F(ShimTable, OnlyExactRecordAddressesAreShims) {
  EXPECT_EQ(g_shim[0].va, 0x7F000000u);
  // Halfway between records 0 and 1: rounding down to a record would wrongly accept it.
  EXPECT_EQ(recomp_lookup_import(0x7F000008), nullptr);
  EXPECT_EQ(recomp_lookup_import(0x7F000001), nullptr);
  EXPECT_EQ(recomp_lookup_import(0x7EFFFFF0), nullptr);
  EXPECT_EQ(recomp_lookup_import(kShimBase + 16 * g_shim_n), nullptr);
  // A multiple of 16, so only the upper bound of the table can reject it.
  EXPECT_EQ(recomp_lookup_import(0xFFFFFFF0), nullptr);
  EXPECT_EQ(hle_name(0x7F000008), nullptr);
  EXPECT_EQ(hle_name(kShimBase + 16 * g_shim_n), nullptr);

  // A hit names the record for the trampoline and for the crash report.
  EXPECT_EQ(recomp_lookup_import(0x7F000160), &shim_entry);
  EXPECT_EQ(g_pending_shim, 22u);
  EXPECT_EQ(g_last_import_va, 0x7F000160u);
  EXPECT_STREQ(g_cur_import, "GetVersion");
}

TEST_F(ShimTable, SecondRegistrationOfANameKeepsTheFirst) {
  const u32 before = g_shim_n;
  static const tov_hle_export again[] = {HLE_PENDING("GetVersion"), HLE_TABLE_END};
  static const tov_hle_export empty[] = {HLE_TABLE_END};
  EXPECT_EQ(win32hle_register(again), 1);
  EXPECT_EQ(win32hle_register(empty), 0);
  // The repeated name still takes a record of its own; it is just never the one a lookup by name
  // returns.
  EXPECT_EQ(g_shim_n, before + 1);
  EXPECT_STREQ(g_shim[before].name, "GetVersion");
  EXPECT_EQ(g_shim[before].va, kShimBase + 16 * before);
  EXPECT_EQ(hle_resolve("GetVersion"), 0x7F000160u);
}

// Every name of the whole table finds its first row, also after the table was cut short from
// outside and filled again.
TEST_F(ShimTable, EveryNameFindsItsFirstRow) {
  // The inner scan needs no bound, since at the latest it stops at row i itself.
  auto every_name = [] {
    for (u32 i = 0; i < g_shim_n; ++i) {
      u32 first = 0;
      while (std::strcmp(g_shim[first].name, g_shim[i].name) != 0) ++first;
      ASSERT_EQ(hle_resolve(g_shim[i].name), kShimBase + 16 * first) << g_shim[i].name;
    }
  };
  every_name();
  // Set directly, without the registration code, so a lookup must not return rows that now lie
  // past the count.
  g_shim_n = 1;  // the next test's reset empties the table again
  EXPECT_EQ(hle_resolve("GetVersion"), 0u);
  EXPECT_EQ(hle_resolve(g_shim[0].name), kShimBase);
  for (const library_table& t : kLibraryTables) win32hle_register(t.rows);
  EXPECT_EQ(hle_resolve("GetVersion"), 0x7F000160u + 16);  // one row later: row 0 is there twice
  every_name();
}

TEST_F(ShimTable, StubsAreMadeOnceAndCostNothingUntilCalled) {
  // The table keeps the name text, so it must outlive the test; a new name per run.
  static int run = 0;
  const char* name = strdup(("NoSuchImport." + std::to_string(run++)).c_str());
  const u32 before = g_shim_n;
  const u32 va = hle_resolve_or_stub(name);
  EXPECT_EQ(va, kShimBase + 16 * before);
  EXPECT_EQ(g_shim_n, before + 1);
  // The same text at another address, so names are matched by content. The temporary string may
  // die here because no record is added.
  EXPECT_EQ(hle_resolve_or_stub(std::string(name).c_str()), va);
  EXPECT_EQ(hle_resolve_or_stub("GetVersion"), 0x7F000160u);
  EXPECT_EQ(g_shim_n, before + 1);
}

TEST_F(ShimTable, CallingAStubIsFatalAndNamesImportAndCaller) {
  // The last four digits are left open since the stub's index depends on how many test shims
  // precede it.
  EXPECT_DEATH(
      {
        const u32 va = hle_resolve_or_stub("NoSuchImport");
        g_cur_func = 0x401234;
        recomp_icall(va, {1, 2});
      },
      "\\[win32hle\\] FATAL: unimplemented import NoSuchImport \\(0x7F00[0-9A-F]{4}\\) called from guest "
      "0x00401234");
}

TEST_F(ShimTable, CallingAPendingRowIsFatal) {
  const u32 va = hle_resolve("test.Pending");
  ASSERT_NE(va, 0u);
  char expected[128];
  // The dots and parentheses are escaped because the text is used as a regular expression.
  std::snprintf(expected, sizeof expected,
                "unimplemented import test\\.Pending \\(0x%08X\\) called from guest 0x00402000", va);
  EXPECT_DEATH(
      {
        g_cur_func = 0x402000;
        win32_call<"test.Pending">();
      },
      expected);
}

TEST_F(ShimTable, TraceNamesEachResolvedCall) {
  testing::internal::CaptureStderr();
  win32hle_trace = 1;
  win32_call<"test.Nothing">();
  hle_call_guest(hle_resolve("test.Add3"), {1, 2, 3});
  win32hle_trace = 0;
  // Made with the trace off again, so it must add no third line.
  win32_call<"test.Nothing">();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "[hle] test.Nothing\n[hle] test.Add3\n");
}

void register_past_the_limit() {
  static tov_hle_export many[kShimMax + 1];
  // Equal names are enough to fill the table, as duplicates take records too.
  for (u32 i = 0; i < kShimMax; ++i) many[i] = HLE_PENDING("filler");
  many[kShimMax] = HLE_TABLE_END;
  win32hle_register(many);
}

void stub_into_a_full_table() {
  // One row per call stops the filling at exactly 2048, where a larger table could overshoot and
  // die too early.
  static const tov_hle_export one[] = {HLE_PENDING("filler"), HLE_TABLE_END};
  while (g_shim_n < kShimMax) win32hle_register(one);
  // A full table still resolves the names it has; only a new one needs room.
  std::fprintf(stderr, "full at %u: 0x%08X\n", g_shim_n, hle_resolve_or_stub("GetVersion"));
  hle_resolve_or_stub("one more");
}

TEST_F(ShimTable, TableNeverGrowsPast2048Records) {
  EXPECT_DEATH(register_past_the_limit(), "\\[win32hle\\] FATAL: too many shims");
  // The "full at" line shows that the lookup of a known name came through before the new name
  // ended the program.
  EXPECT_DEATH(stub_into_a_full_table(), "full at 2048: 0x7F000160\n.*too many shims");
}

}  // namespace
}  // namespace shims_test
