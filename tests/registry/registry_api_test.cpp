// The advapi32 functions over the in-memory tree.
#include <gtest/gtest.h>

#include <vector>

#include "fixture.h"
#include "runtime/handles.h"
#include "runtime/recomp.h"
#include "support/tables.h"

// Detached keys are never freed by design; held here so the leak checker does not flag them.
tov_reg_key* g_detached_keys[2];

namespace {

using tov_test::RegistryTest;

constexpr u32 kHKCU = kRegCurrentUser;
constexpr u32 kHKLM = kRegLocalMachine;

// Win32 codes: 2 is ERROR_FILE_NOT_FOUND. The disposition is 1 for a key that was created and 2
// for one that was already there, so the same call made twice shows both.
TEST_F(RegistryTest, OpenMissingFailsThenCreateExReportsDisposition) {
  const u32 result = alloc(4), disposition = alloc(4);
  // A nonzero start value, so the zero read afterwards proves that a failed open clears the
  // result.
  wr32(result, 0x1234);
  EXPECT_EQ(r_RegOpenKeyExA(kHKCU, gs("Software\\Missing"), 0, 0, result), 2u);
  EXPECT_EQ(rd32(result), 0u);

  EXPECT_EQ(r_RegCreateKeyExA(kHKCU, gs("Software\\Missing"), 0, 0, 0, 0, 0, result, disposition), 0u);
  EXPECT_EQ(rd32(disposition), 1u);
  const u32 first = rd32(result);
  EXPECT_NE(first, 0u);
  EXPECT_EQ(r_RegCreateKeyExA(kHKCU, gs("Software\\Missing"), 0, 0, 0, 0, 0, result, disposition), 0u);
  EXPECT_EQ(rd32(disposition), 2u);
  // Two opens may give different handle numbers, so the nodes behind them are compared.
  EXPECT_EQ(hle_reg_key(rd32(result)), hle_reg_key(first));

  EXPECT_EQ(r_RegOpenKeyA(kHKCU, gs("software\\MISSING"), result), 0u);
  EXPECT_EQ(hle_reg_key(rd32(result)), hle_reg_key(first));
  // A null result pointer succeeds without a handle.
  EXPECT_EQ(r_RegOpenKeyA(kHKCU, gs("Software"), 0), 0u);
  for (u32 h : {first, rd32(result)}) EXPECT_EQ(r_RegCloseKey(h), 0u);
}

// The path has leading, doubled and trailing backslashes around A and B and must still give two
// levels. g_roots[1] is the root of the current user.
TEST_F(RegistryTest, PathsSkipEmptyComponentsAndNullPathIsTheKeyItself) {
  const u32 k = create(kHKCU, "\\\\A\\\\B\\");
  EXPECT_EQ(hle_reg_key(k), g_roots[1].first_child->first_child);
  EXPECT_STREQ(g_roots[1].first_child->name, "A");
  const u32 out = alloc(4);
  // A null path opens the key itself again, under a handle that needs its own close.
  EXPECT_EQ(r_RegOpenKeyA(k, 0, out), 0u);
  EXPECT_EQ(hle_reg_key(rd32(out)), hle_reg_key(k));
  r_RegCloseKey(rd32(out));
  r_RegCloseKey(k);
}

TEST_F(RegistryTest, NamesCompareCaseInsensitively) {
  const u32 a = create(kHKCU, "SOFTWARE\\Dorizavov");
  const u32 b = create(kHKCU, "software\\DORIZAVOV");
  EXPECT_EQ(hle_reg_key(a), hle_reg_key(b));
  EXPECT_EQ(set_dword(a, "Option_Music", 1), 0u);
  EXPECT_EQ(set_dword(b, "OPTION_MUSIC", 7), 0u);
  const tov_reg_key* k = hle_reg_key(a);
  ASSERT_NE(k->first_value, nullptr);
  // One node after two sets: the second found the first despite its spelling, changed the data and
  // kept the old name. data[0] is the low byte of the little-endian 7.
  EXPECT_EQ(k->first_value->next, nullptr);  // replaced in place
  EXPECT_STREQ(k->first_value->name, "Option_Music");
  EXPECT_EQ(k->first_value->data[0], 7);
  r_RegCloseKey(a);
  r_RegCloseKey(b);
}

// The size word works both ways: the buffer's capacity goes in and the stored size comes out. It
// therefore has to be set again before a query that copies data.
TEST_F(RegistryTest, QueryReportsSizeTypeAndMoreData) {
  const u32 k = create(kHKCU, "Q");
  ASSERT_EQ(set_dword(k, "D", 0xA1B2C3D4), 0u);
  const u32 type = alloc(4), size = alloc(4), data = alloc(8);

  // With no data buffer the capacity does not matter: 0 is accepted and the stored 4 comes back.
  wr32(size, 0);
  EXPECT_EQ(r_RegQueryValueExA(k, gs("D"), 0, type, 0, size), 0u);  // size query
  EXPECT_EQ(rd32(size), 4u);
  EXPECT_EQ(rd32(type), 4u);

  // Two bytes cannot hold the four stored, so the answer is 234 (ERROR_MORE_DATA) along with the
  // size a retry needs.
  wr32(size, 2);
  wr32(data, 0x55555555);
  EXPECT_EQ(r_RegQueryValueExA(k, gs("D"), 0, 0, data, size), 234u);
  EXPECT_EQ(rd32(size), 4u);
  EXPECT_EQ(rd32(data), 0x55555555u);  // nothing copied

  wr32(size, 8);
  EXPECT_EQ(r_RegQueryValueExA(k, gs("d"), 0, 0, data, size), 0u);
  EXPECT_EQ(rd32(data), 0xA1B2C3D4u);
  EXPECT_EQ(rd32(size), 4u);

  EXPECT_EQ(r_RegQueryValueExA(k, gs("none"), 0, 0, data, size), 2u);
  // The null name is the default value.
  EXPECT_EQ(r_RegQueryValueExA(k, 0, 0, 0, 0, size), 2u);
  // The null name stores the default value, and both the null and the empty name find it
  // afterwards.
  ASSERT_EQ(set_bytes(k, nullptr, kRegSz, std::string("def", 4)), 0u);
  EXPECT_EQ(r_RegQueryValueExA(k, 0, 0, type, 0, size), 0u);
  EXPECT_EQ(rd32(size), 4u);
  EXPECT_EQ(r_RegQueryValueExA(k, gs(""), 0, type, 0, size), 0u);
  r_RegCloseKey(k);
}

// A string stored without its terminator reads back terminated when the buffer has room; the
// size reported stays the stored one, and a buffer without room gets only the stored bytes.
TEST_F(RegistryTest, AStringStoredWithoutItsTerminatorReadsBackTerminated) {
  const u32 k = create(kHKCU, "T");
  ASSERT_EQ(set_bytes(k, "s", kRegSz, "abc"), 0u);  // 3 bytes, no zero
  ASSERT_EQ(set_bytes(k, "b", kRegBinary, "abc"), 0u);
  const u32 size = alloc(4), data = alloc(8);
  struct row {
    const char* name;
    u32 capacity;
    u8 after;  // the byte after the three characters
  };
  // With capacity 8 the string gains a zero at byte 3; with capacity 3 there is no room, so the
  // 0x55 filler stays. The binary value has room but gets no terminator, because its bytes are not
  // text.
  for (const row r : {row{"s", 8, 0}, row{"s", 3, 0x55}, row{"b", 8, 0x55}}) {
    SCOPED_TRACE(r.name);
    guest_fill(data, 0x55, 8);
    wr32(size, r.capacity);
    EXPECT_EQ(r_RegQueryValueExA(k, gs(r.name), 0, 0, data, size), 0u);
    EXPECT_EQ(rd32(size), 3u);
    EXPECT_EQ(std::string(guest_str(data), 3), "abc");
    EXPECT_EQ(rd8(data + 3), r.after);
  }
  r_RegCloseKey(k);
}

// Each function answers a bad handle in its own way: 6 (ERROR_INVALID_HANDLE) from open, create,
// set and query info, 2 from query value and the deletes, 259 (ERROR_NO_MORE_ITEMS) from the
// enumerations and 0 from close. Callers may depend on the differences, so don't unify them.
TEST_F(RegistryTest, BadHandlesGiveEachFunctionsCode) {
  // A live handle of the wrong kind, to show that the kind is checked and not just whether the
  // handle exists.
  const u32 file_like = hle_handle_alloc(TOV_HANDLE_FILE, this);
  const u32 buf = alloc(64), size = alloc(4);
  wr32(size, 64);
  for (u32 bad : {0u, 0x80000006u, 12345u, file_like}) {
    SCOPED_TRACE(bad);
    EXPECT_EQ(r_RegOpenKeyA(bad, gs("x"), buf), 6u);
    EXPECT_EQ(r_RegCreateKeyA(bad, gs("x"), buf), 6u);
    const u32 disposition = alloc(4);
    EXPECT_EQ(r_RegCreateKeyExA(bad, gs("x"), 0, 0, 0, 0, 0, buf, disposition), 6u);
    // The disposition is written even though the create failed.
    EXPECT_EQ(rd32(disposition), 1u);
    EXPECT_EQ(r_RegSetValueExA(bad, gs("v"), 0, 4, buf, 4), 6u);
    EXPECT_EQ(r_RegQueryInfoKeyA(bad, 0, 0, 0, buf, 0, 0, 0, 0, 0, 0, 0), 6u);
    EXPECT_EQ(r_RegQueryValueExA(bad, gs("v"), 0, 0, buf, size), 2u);
    EXPECT_EQ(r_RegDeleteValueA(bad, gs("v")), 2u);
    EXPECT_EQ(r_RegDeleteKeyA(bad, gs("x")), 2u);
    EXPECT_EQ(r_RegEnumKeyA(bad, 0, buf, 64), 259u);
    EXPECT_EQ(r_RegEnumKeyExA(bad, 0, buf, size, 0, 0, 0, 0), 259u);
    EXPECT_EQ(r_RegCloseKey(bad), 0u);
  }
  // RegCloseKey left the file handle alone.
  EXPECT_EQ(hle_handle_obj(file_like, TOV_HANDLE_FILE), this);
  // Closed after the check above, which needs the handle still live.
  hle_handle_close(file_like);
}

TEST_F(RegistryTest, DeleteKeyRefusesRootsAndKeysWithSubkeys) {
  const u32 parent = create(kHKCU, "P");
  const u32 child = create(parent, "C");
  ASSERT_EQ(set_dword(child, "v", 1), 0u);
  // P still has the subkey C, so the delete is refused with the same 2 as a missing key.
  EXPECT_EQ(r_RegDeleteKeyA(kHKCU, gs("P")), 2u);
  EXPECT_EQ(r_RegDeleteKeyA(kHKCU, 0), 2u);
  EXPECT_EQ(r_RegDeleteKeyA(kHKCU, gs("NoSuch")), 2u);
  // The lower-case name finds C. Its value does not stand in the way of the delete; subkeys do.
  EXPECT_EQ(r_RegDeleteKeyA(parent, gs("c")), 0u);
  EXPECT_EQ(hle_reg_key(parent)->first_child, nullptr);
  // The detached key stays usable through its handle but is gone from the tree.
  EXPECT_EQ(set_dword(child, "w", 2), 0u);
  // A detached key has no parent to be removed from, so a second delete finds nothing.
  EXPECT_EQ(r_RegDeleteKeyA(child, 0), 2u);
  // The empty path names the key itself, and P can go now that C is gone.
  EXPECT_EQ(r_RegDeleteKeyA(parent, gs("")), 0u);
  EXPECT_EQ(g_roots[1].first_child, nullptr);
  // Taken before the handles close, since the lookup goes through an open handle.
  g_detached_keys[0] = hle_reg_key(parent);
  g_detached_keys[1] = hle_reg_key(child);
  r_RegCloseKey(parent);
  r_RegCloseKey(child);
}

TEST_F(RegistryTest, DeleteValueRemovesOnlyThatValue) {
  const u32 k = create(kHKLM, "V");
  ASSERT_EQ(set_dword(k, "a", 1), 0u);
  ASSERT_EQ(set_dword(k, "b", 2), 0u);
  // Deleting by another case works once; the second try gets 2 because the value is gone, while b
  // stays as the sole node.
  EXPECT_EQ(r_RegDeleteValueA(k, gs("A")), 0u);
  EXPECT_EQ(r_RegDeleteValueA(k, gs("a")), 2u);
  ASSERT_NE(hle_reg_key(k)->first_value, nullptr);
  EXPECT_STREQ(hle_reg_key(k)->first_value->name, "b");
  EXPECT_EQ(hle_reg_key(k)->first_value->next, nullptr);
  r_RegCloseKey(k);
}

TEST_F(RegistryTest, EnumerationRunsNewestFirstAndCutsNames) {
  const u32 k = create(kHKCU, "E");
  for (const char* n : {"first", "second", "third"}) r_RegCloseKey(create(k, n));
  const u32 name = alloc(64), size = alloc(4);
  std::vector<std::string> seen;
  for (u32 i = 0;; ++i) {
    // The call overwrites the capacity with the name's length. Without this reset, the 5 left by
    // "third" would be too small for "second".
    wr32(size, 64);
    const u32 r = r_RegEnumKeyExA(k, i, name, size, 0, 0, 0, 0);
    // Running past the last subkey gives 259, the normal end of the loop.
    if (r == 259) break;
    ASSERT_EQ(r, 0u);
    EXPECT_EQ(rd32(size), std::strlen(guest_str(name)));
    seen.push_back(guest_str(name));
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"third", "second", "first"}));

  wr32(size, 6);  // "second" needs 7 bytes
  EXPECT_EQ(r_RegEnumKeyExA(k, 1, name, size, 0, 0, 0, 0), 234u);
  EXPECT_EQ(rd32(size), 6u);
  // The capacity counts the terminator but the length reported does not: 7 goes in and 6 comes
  // out.
  wr32(size, 7);
  EXPECT_EQ(r_RegEnumKeyExA(k, 1, name, size, 0, 0, 0, 0), 0u);
  EXPECT_EQ(rd32(size), 6u);

  // The older call cuts the name and still succeeds: 4 bytes hold "sec" and its zero.
  EXPECT_EQ(r_RegEnumKeyA(k, 1, name, 4), 0u);
  EXPECT_STREQ(guest_str(name), "sec");
  EXPECT_EQ(r_RegEnumKeyA(k, 3, name, 64), 259u);
  r_RegCloseKey(k);
}

TEST_F(RegistryTest, QueryInfoCountsChildrenAndValues) {
  const u32 k = create(kHKCU, "I");
  r_RegCloseKey(create(k, "abc"));
  r_RegCloseKey(create(k, "abcdefg"));
  ASSERT_EQ(set_dword(k, "nm", 1), 0u);
  ASSERT_EQ(set_bytes(k, "longer_name", kRegBinary, std::string(40, 'x')), 0u);
  const u32 w = alloc(48);
  // Filled with a nonzero pattern, so the expected zeros prove that the words were written.
  guest_fill(w, 0xEE, 48);
  EXPECT_EQ(r_RegQueryInfoKeyA(k, 0, w, 0, w + 4, w + 8, w + 12, w + 16, w + 20, w + 24, w + 28, w + 32), 0u);
  // In word order: class length 0, 2 subkeys, longest subkey name 7 ("abcdefg"), longest class 0,
  // 2 values, longest value name 11 ("longer_name"), longest data 40, security descriptor size 0,
  // and two words of write time. Name lengths leave out the terminator.
  const std::vector<u32> want = {0, 2, 7, 0, 2, 11, 40, 0, 0, 0};
  for (u32 i = 0; i < want.size(); ++i) EXPECT_EQ(rd32(w + 4 * i), want[i]) << "word " << i;
  r_RegCloseKey(k);
}

// 200 characters become one level of 127 and a second one of 73 below it. Value names are not
// split: they are cut at 127, so two names that differ later are the same value.
TEST_F(RegistryTest, LongNamesKeep127Characters) {
  const std::string long_name(200, 'n');
  const u32 k = create(kHKCU, long_name.c_str());
  // A longer component becomes levels of at most 127 characters.
  const tov_reg_key* top = g_roots[1].first_child;
  ASSERT_NE(top, nullptr);
  EXPECT_EQ(std::strlen(top->name), 127u);
  ASSERT_NE(top->first_child, nullptr);
  EXPECT_EQ(std::strlen(top->first_child->name), 73u);
  EXPECT_EQ(hle_reg_key(k), top->first_child);
  ASSERT_EQ(set_dword(k, long_name.c_str(), 1), 0u);
  ASSERT_EQ(set_dword(k, (long_name + "x").c_str(), 2), 0u);  // the same value once cut
  EXPECT_EQ(hle_reg_key(k)->first_value->next, nullptr);
  r_RegCloseKey(k);
}

TEST_F(RegistryTest, SetValueRefusesDataThatIsNotThere) {
  const u32 k = create(kHKCU, "N");
  // 998 is ERROR_NOACCESS. A null address with 16 bytes is refused, and so is a range that wraps:
  // 0xFFFFFFF0 plus 0x20 passes the end of the 32-bit space. Neither try may leave a value node
  // behind.
  EXPECT_EQ(r_RegSetValueExA(k, gs("v"), 0, kRegBinary, 0, 16), 998u);
  EXPECT_EQ(r_RegSetValueExA(k, gs("v"), 0, kRegBinary, 0xFFFFFFF0u, 0x20), 998u);
  EXPECT_EQ(hle_reg_key(k)->first_value, nullptr);
  EXPECT_EQ(r_RegSetValueExA(k, gs("v"), 0, kRegBinary, 0, 0), 0u);  // an empty value
  ASSERT_NE(hle_reg_key(k)->first_value, nullptr);
  EXPECT_EQ(hle_reg_key(k)->first_value->length, 0u);
  r_RegCloseKey(k);
}

TEST_F(RegistryTest, FullHandleTableIsAFailureNotAZeroHandle) {
  std::vector<u32> held;
  // Takes handles until the table gives 0, so the calls below find no free slot.
  for (;;) {
    const u32 h = hle_handle_alloc(TOV_HANDLE_EVENT, this);
    if (!h) break;
    held.push_back(h);
  }
  const u32 out = alloc(4);
  // 4 is ERROR_TOO_MANY_OPEN_FILES. The key itself is created although no handle could be given,
  // which is why the plain open succeeds once the slots are free again.
  EXPECT_EQ(r_RegCreateKeyA(kHKCU, gs("Full"), out), 4u);
  EXPECT_EQ(rd32(out), 0u);
  EXPECT_EQ(r_RegOpenKeyA(kHKCU, gs("Full"), out), 4u);
  for (u32 h : held) hle_handle_close(h);
  EXPECT_EQ(r_RegOpenKeyA(kHKCU, gs("Full"), out), 0u);
  EXPECT_NE(rd32(out), 0u);
  r_RegCloseKey(rd32(out));
}

TEST_F(RegistryTest, TraceLinesWhenAskedFor) {
  setenv("HLE_REGTRACE", "", 1);
  testing::internal::CaptureStderr();
  const u32 out = alloc(4);
  r_RegOpenKeyA(kHKCU, gs("Software\\T"), out);
  // A null path gives a handle to the root itself, and the trace prints it as "(null)".
  r_RegCreateKeyA(kHKCU, 0, out);
  r_RegQueryValueExA(rd32(out), 0, 0, 0, 0, 0);
  // Setting a value adds no trace line, so the expected text goes straight from the first query to
  // the second. That one prints the name as asked for, "v", not as stored.
  set_dword(rd32(out), "V", 1);
  r_RegQueryValueExA(rd32(out), gs("v"), 0, 0, 0, 0);
  const std::string err = testing::internal::GetCapturedStderr();
  unsetenv("HLE_REGTRACE");
  EXPECT_EQ(err,
            "[reg] open key \"Software\\T\"\n"
            "[reg] create key \"(null)\"\n"
            "[reg] query \"(default)\" -> MISSING\n"
            "[reg] query \"v\" -> found\n");
  r_RegCloseKey(rd32(out));
}

TEST_F(RegistryTest, TableRowsTakeTheirArgumentsFromTheGuestStack) {
  // Calls by name go through the registered table, so it has to be filled first.
  win32hle_register(win32hle_advapi32);
  const u32 out = alloc(4), data = alloc(4), size = alloc(4);
  ASSERT_EQ(win32_call_from_host<"RegCreateKeyA">(kHKCU, gs("Software\\Stack"), out), 0u);
  wr32(data, 0x1234);
  ASSERT_EQ(win32_call_from_host<"RegSetValueExA">(rd32(out), gs("v"), 0, kRegDword, data, 4), 0u);
  // Cleared, so the 0x1234 read back can only have come from the registry.
  wr32(data, 0);
  wr32(size, 4);
  EXPECT_EQ(win32_call_from_host<"RegQueryValueExA">(rd32(out), gs("V"), 0, 0, data, size), 0u);
  EXPECT_EQ(rd32(data), 0x1234u);
  EXPECT_EQ(win32_call_from_host<"RegCloseKey">(rd32(out)), 0u);
}

}  // namespace
