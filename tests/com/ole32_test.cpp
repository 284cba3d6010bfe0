// GUID text, BSTRs, the class registry and reference counts of the COM core.
#include <cstring>

#include "fixture.h"
#include "runtime/memory.h"

namespace com_test {
namespace {

using Ole32 = ComTest;

// Copies a host GUID into guest memory, since the tested functions take guest addresses. The block
// is not freed here.
u32 guest_guid(const GUID& g) {
  const u32 a = hle_alloc_guest(16);
  guest_write(a, g);
  return a;
}

TEST_F(Ole32, GuidTextRoundTrips) {
  const GUID cases[] = {
      {0x47D4D946, 0x62E8, 0x11CF, {0x93, 0xBC, 0x44, 0x45, 0x53, 0x54, 0x00, 0x00}},
      {0x00000000, 0x0000, 0x0000, {0, 0, 0, 0, 0, 0, 0, 0}},
      {0xFFFFFFFF, 0xFFFF, 0xFFFF, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0x0000000B, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}},
  };
  const char* kFirstText = "{47D4D946-62E8-11CF-93BC-444553540000}";
  for (const GUID& g : cases) {
    const u32 text = cells(80);
    // The limit and the result count characters, not bytes: 38 for the text and 1 for the
    // terminator, 78 bytes of the 80 reserved.
    ASSERT_EQ(o_StringFromGUID2(guest_guid(g), text, 39), 39u);
    char expect[39];
    hle_guid_string(&g, expect);
    EXPECT_EQ(narrow(text), expect);
    // The other comparisons rest on hle_guid_string; the literal pins one text independently. The
    // address test works because the loop takes g by reference.
    if (&g == &cases[0]) {
      EXPECT_STREQ(expect, kFirstText);
    }
    EXPECT_EQ(rd16(text + 76), 0) << "terminator";
    const u32 back = cells(16);
    ASSERT_EQ(o_CLSIDFromString(text, back), kS_OK) << expect;
    EXPECT_EQ(std::memcmp(guest_host(back), &g, 16), 0) << expect;
  }
}

TEST_F(Ole32, GuidTextEdgeCases) {
  const u32 g = guest_guid({0x12345678, 0x9ABC, 0xDEF0, {1, 2, 3, 4, 5, 6, 7, 8}});
  const u32 text = cells(80);
  // The marker shows whether a refused call touched the buffer. 38 is one character short, as the
  // terminator needs the 39th.
  wr16(text, 0x7777);
  EXPECT_EQ(o_StringFromGUID2(g, text, 38), 0u);
  EXPECT_EQ(rd16(text), 0x7777) << "nothing written for a short buffer";

  // The failures are, in order: no braces, a last group of 10 digits in place of 12, no closing
  // brace, and no text.
  struct {
    const char* text;
    u32 result;
  } parse[] = {
      {"{12345678-9abc-def0-0102-030405060708}", kS_OK},  // lower case accepted
      {"12345678-9ABC-DEF0-0102-030405060708", kCO_E_CLASSSTRING},
      {"{12345678-9ABC-DEF0-0102-0304050607}", kCO_E_CLASSSTRING},
      {"{12345678-9ABC-DEF0-0102-030405060708", kCO_E_CLASSSTRING},
      {"", kCO_E_CLASSSTRING},
  };
  for (const auto& c : parse) {
    // A fresh target for each case, with a known first word that a failed parse must leave alone.
    const u32 out = guest_guid({0xAAAAAAAA, 0, 0, {}});
    EXPECT_EQ(o_CLSIDFromString(wide(c.text), out), c.result) << c.text;
    if (c.result == kS_OK)
      EXPECT_EQ(std::memcmp(guest_host(out), guest_host(g), 16), 0);
    else
      EXPECT_EQ(rd32(out), 0xAAAAAAAAu) << "unchanged after a failure";
  }

  const u32 cell = cells(4);
  // This variant allocates the text itself and stores its guest address in the cell.
  ASSERT_EQ(o_StringFromCLSID(g, cell), kS_OK);
  EXPECT_EQ(narrow(rd32(cell)), "{12345678-9ABC-DEF0-0102-030405060708}");
}

TEST_F(Ole32, AllocatingCallsAnswerOutOfMemoryOnAnExhaustedHeap) {
  // All inputs are allocated before the heap is used up; afterwards these helpers could get no
  // memory either.
  const u32 g = guest_guid({1, 2, 3, {4}});
  const u32 cell = cells(4);
  const u32 text = wide("abc");
  // Exhaust the guest heap without touching the pages.
  while (hle_heap_alloc(0x10000000, 0)) {
  }
  // The sizes shrink from 256 MB to 64 KB to 64 bytes, so each loop takes what the one before was
  // too coarse to use.
  while (hle_heap_alloc(0x10000, 0)) {
  }
  while (hle_heap_alloc(64, 0)) {
  }
  // The nonzero marker proves that the failed call clears the out cell.
  wr32(cell, 0x55);
  EXPECT_EQ(o_StringFromCLSID(g, cell), kE_OUTOFMEMORY);
  EXPECT_EQ(rd32(cell), 0u);
  EXPECT_EQ(a_SysAllocString(text), 0u);
}

TEST_F(Ole32, BstrLengthsAndTerminators) {
  for (const std::string s : {"", "a", "sound effects"}) {
    const u32 b = a_SysAllocString(wide(s));
    ASSERT_NE(b, 0u);
    // A BSTR points past a 4-byte length that counts bytes without the terminator: "a" gives 2 and
    // "sound effects" gives 26.
    EXPECT_EQ(rd32(b - 4), 2 * s.size()) << s;
    EXPECT_EQ(narrow(b), s);
    EXPECT_EQ(rd16(b + 2 * static_cast<u32>(s.size())), 0) << "terminator";
    a_SysFreeString(b);
    // The heap block starts at the length prefix, so the check has to go 4 bytes back from the
    // string.
    EXPECT_FALSE(hle_heap_ok(guest_host(b - 4))) << "freed";
  }
  EXPECT_EQ(a_SysAllocString(0), 0u);
  EXPECT_EQ(a_SysFreeString(0), 0u);
}

TEST_F(Ole32, SmallFunctions) {
  const u32 v = cells(16);
  guest_fill(v, 0xCC, 16);
  a_VariantInit(v);
  // The OR is zero only if both the first and the last word of the 16 were cleared.
  EXPECT_EQ(rd32(v) | rd32(v + 12), 0u);
  guest_fill(v, 0xCC, 16);
  EXPECT_EQ(a_VariantClear(v), kS_OK);
  EXPECT_EQ(rd32(v + 8), 0u);

  const u32 g = cells(16);
  EXPECT_EQ(o_CoCreateGuid(0), kE_INVALIDARG);
  ASSERT_EQ(o_CoCreateGuid(g), kS_OK);
  // The third GUID field is little-endian, so its top digit, the version, sits in byte 7. The
  // variant is the top two bits of byte 8, which must be 10.
  EXPECT_EQ(rd8(g + 7) & 0xF0, 0x40) << "version 4";
  EXPECT_EQ(rd8(g + 8) & 0xC0, 0x80) << "standard variant";

  const u32 ft = cells(8);
  EXPECT_EQ(o_CoFileTimeNow(ft), kS_OK);
  const u64 t = guest_read<u64>(ft);
  EXPECT_GT(t, 133000000000000000ull) << "after 2022";  // 100 ns since 1601

  EXPECT_EQ(o_OleRun(0), kE_FAIL);
  EXPECT_EQ(o_OleRun(v), kS_OK);
  // A nonzero word first, so that the 0 read below shows that the call cleared it while reporting
  // no error object.
  wr32(v, 7);
  EXPECT_EQ(a_GetErrorInfo(0, v), kS_FALSE);
  EXPECT_EQ(rd32(v), 0u);
}

// --- reference counts and classes ------------------------------------------------------------

const tov_hle_export kTestRows[] = {
    HLE_EXPORT("ITest::QueryInterface", 12, hle_com_QueryInterface),
    HLE_EXPORT("ITest::AddRef", 4, hle_com_AddRef),
    HLE_EXPORT("ITest::Release", 4, hle_com_Release),
    HLE_TABLE_END,
};

TEST_F(Ole32, ReferenceCountsFreeTheObjectAtZero) {
  const u32 vt = hle_com_vtable(kTestRows);
  ASSERT_NE(vt, 0u);
  EXPECT_EQ(rd32(vt), hle_resolve("ITest::QueryInterface"));
  EXPECT_EQ(rd32(vt + 12), 0u) << "spare zero word";
  // Counted after the first table, which registered the rows; making a second one must not add to
  // the count.
  const u32 rows = g_shim_n;
  EXPECT_NE(hle_com_vtable(kTestRows), 0u);
  EXPECT_EQ(g_shim_n, rows) << "a second table reuses the registered rows";

  // A new object starts with one reference, which the counts below build on.
  const u32 o = hle_com_new(vt, 12);
  const u32 out = cells(4);
  struct step {
    u32 slot;
    u32 arg2;  // ppv for QueryInterface
    u32 result;
  };
  const step steps[] = {
      {0, 0, kS_OK},    // QueryInterface with a null out pointer still adds a reference: 2
      {0, out, kS_OK},  // 3, and writes the object
      {1, 0, 4},        // AddRef
      {2, 0, 3},        // Release
      {2, 0, 2},       {2, 0, 1},
  };
  for (const step& s : steps) {
    // Slot 0 takes an interface id and an out pointer and answers a result code; the other slots
    // take no arguments and answer the new count.
    const u32 r = s.slot == 0 ? call(o, 0, {cells(16), s.arg2}) : call(o, s.slot);
    EXPECT_EQ(r, s.result) << "slot " << s.slot;
  }
  EXPECT_EQ(rd32(out), o);
  EXPECT_TRUE(hle_heap_ok(guest_host(o)));
  EXPECT_EQ(call(o, 2), 0u);
  EXPECT_FALSE(hle_heap_ok(guest_host(o))) << "the last release frees the object";
}

// A guest class factory written as game code would be.
int g_factory_refs = 0, g_factory_creates = 0;
GUID g_factory_iid{};

// Accepts any interface id and hands out itself with one more reference. The id is kept so that
// the test can see what was asked for.
u32 gf_QueryInterface(u32 self, u32 iid, u32 out) {
  g_factory_iid = guest_read<GUID>(iid);
  ++g_factory_refs;
  wr32(out, self);
  return 0;
}
u32 gf_AddRef(u32) { return ++g_factory_refs; }
u32 gf_Release(u32) { return --g_factory_refs; }
u32 gf_CreateInstance(u32, u32 outer, u32 /*riid*/, u32 ppv) {
  ++g_factory_creates;
  // Not a real object: the value carries the outer argument back, so 7 becomes 0x5EED0007.
  wr32(ppv, 0x5EED0000u + outer);
  return 0;
}
// These addresses must equal the ones make_guest_factory writes into the method table, or calls on
// the factory would miss these functions.
RECOMP_STDCALL(0x431000, gf_QueryInterface);
RECOMP_STDCALL(0x431010, gf_AddRef);
RECOMP_STDCALL(0x431020, gf_Release);
RECOMP_STDCALL(0x431030, gf_CreateInstance);

// Starts the counters anew for each test, with 1 for the caller's own reference. The object's
// first word points to its method table, as COM requires.
u32 make_guest_factory() {
  const u32 vt = hle_alloc_guest(16);
  wr32(vt, 0x431000);
  wr32(vt + 4, 0x431010);
  wr32(vt + 8, 0x431020);
  wr32(vt + 12, 0x431030);
  const u32 f = hle_alloc_guest(8);
  wr32(f, vt);
  g_factory_refs = 1;
  g_factory_creates = 0;
  return f;
}

TEST_F(Ole32, ClassRegistry) {
  const u32 factory = make_guest_factory();
  const u32 clsid = guest_guid({0xC1A55, 1, 2, {3}});
  const u32 cookie = cells(4);
  ASSERT_EQ(o_CoRegisterClassObject(clsid, factory, 4, 0, cookie), kS_OK);
  EXPECT_EQ(rd32(cookie), 256u);
  EXPECT_EQ(g_factory_refs, 2) << "registration adds a reference";

  const u32 ppv = cells(4);
  EXPECT_EQ(o_CoCreateInstance(clsid, 7, 1, cells(16), ppv), kS_OK);
  EXPECT_EQ(rd32(ppv), 0x5EED0007u);
  EXPECT_EQ(g_factory_creates, 1);
  EXPECT_EQ(g_factory_refs, 2) << "the factory interface is released after CreateInstance";
  const GUID cf = {1, 0, 0, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};
  EXPECT_TRUE(hle_guid_equal(&g_factory_iid, &cf)) << "asked for IClassFactory";

  // The same class may be registered twice. Each registration has its own cookie and its own
  // reference, so the count goes from 2 to 3 and the two revocations bring it back to 1.
  ASSERT_EQ(o_CoRegisterClassObject(clsid, factory, 4, 0, cookie), kS_OK);
  EXPECT_EQ(rd32(cookie), 257u);
  EXPECT_EQ(o_CoRevokeClassObject(256), kS_OK);
  // A cookie is good for one revocation only.
  EXPECT_EQ(o_CoRevokeClassObject(256), kCO_E_OBJNOTREG);
  EXPECT_EQ(o_CoRevokeClassObject(257), kS_OK);
  EXPECT_EQ(g_factory_refs, 1) << "revoking releases";

  wr32(ppv, 0x99);
  EXPECT_EQ(o_CoCreateInstance(clsid, 0, 1, 0, ppv), kREGDB_E_CLASSNOTREG);
  EXPECT_EQ(rd32(ppv), 0u);
  EXPECT_EQ(o_CoCreateInstance(0, 0, 1, 0, ppv), kREGDB_E_CLASSNOTREG);
}

TEST_F(Ole32, HostClassWinsOverAGuestClassOfTheSameId) {
  // CLSID_DirectSound is a host class from start-up on.
  const u32 clsid = guest_guid({0x47D4D946, 0x62E8, 0x11CF, {0x93, 0xBC, 0x44, 0x45, 0x53, 0x54, 0, 0}});
  // The cookie pointer may be null.
  ASSERT_EQ(o_CoRegisterClassObject(clsid, make_guest_factory(), 4, 0, 0), kS_OK);
  const u32 ppv = cells(4);
  ASSERT_EQ(o_CoCreateInstance(clsid, 0, 1, 0, ppv), kS_OK);
  EXPECT_EQ(g_factory_creates, 0);
  const u32 ds = rd32(ppv);
  ASSERT_NE(ds, 0u);
  // Checks the object by its method table: slot 3 must be the host's CreateSoundBuffer.
  EXPECT_EQ(hle_com_method(ds, 3), hle_resolve("IDirectSound::CreateSoundBuffer"));
  EXPECT_EQ(call(ds, 2), 0u);
}

}  // namespace
}  // namespace com_test
