// COM machinery in guest memory and the small ole32 and oleaut32 functions.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "hle/ole32/com.h"
#include "platform/file_io.h"
#include "platform/runtime.h"
#include "runtime/memory.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"

namespace {

struct tov_com_class {
  GUID clsid;
  tov_com_create create;
};

struct tov_guest_class {
  GUID clsid;
  u32 factory;  // 0: entry free
  u32 cookie;
};

constexpr int kHostClasses = 16;
constexpr int kGuestClasses = 512;
constexpr u32 kFirstCookie = 256;

// Filled from the front: entries below g_nclass are in use and nothing reads the ones above it, so
// a reset only has to zero the count.
tov_com_class g_class[kHostClasses];
int g_nclass = 0;
// A sparse table: revoking leaves a hole with factory 0, and the next registration takes the first
// hole. If one clsid is registered twice, the entry with the lower index answers.
tov_guest_class g_guest_class[kGuestClasses];
u32 g_next_cookie = kFirstCookie;

constexpr GUID kIID_IClassFactory = {0x00000001, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

const char kGuidFormat[] = "{%08X-%04X-%04X-%02X%02X-%02X%02X%02X%02X%02X%02X}";
constexpr u32 kGuidChars = 38;

GUID read_guid(u32 a) { return guest_read<GUID>(a); }

}  // namespace

// --- objects and method tables ------------------------------------------------------------

u32 hle_com_vtable(const tov_hle_export* rows) {
  // Counts rows up to the one with a null name, which ends the list. Three rows give a table of 16
  // bytes: three addresses and the closing zero word.
  u32 n = 0;
  while (rows[n].name) ++n;
  // The rows join the shim table once; a table built again (a fresh guest heap) reuses them.
  if (n > 0 && hle_resolve(rows[0].name) == 0) win32hle_register(rows);
  const u32 table = hle_alloc_guest(4 * n + 4);
  if (table == 0) return 0;
  for (u32 i = 0; i < n; ++i) wr32(table + 4 * i, hle_resolve(rows[i].name));
  return table;
}

// The minimum of 8 bytes covers the table address and the reference count. An owner that uses the
// data field must ask for at least 12.
u32 hle_com_new(u32 vtable, u32 size) {
  const u32 object = hle_alloc_guest(size < 8 ? 8 : size);
  if (object == 0) return 0;
  tov_com_object* o = hle_com(object);
  o->vtable = vtable;
  o->refs = 1;
  return object;
}

void hle_com_free(u32 object) { hle_free_guest(object); }

// Every riid is answered with the object itself, and a reference is taken even when ppv is null.
// Objects that must refuse an interface need a method of their own in slot 0.
u32 hle_com_QueryInterface(u32 self, u32 /*riid*/, u32 ppv) {
  if (ppv) wr32(ppv, self);
  ++hle_com(self)->refs;
  return kS_OK;
}

u32 hle_com_AddRef(u32 self) { return ++hle_com(self)->refs; }

u32 hle_com_Release(u32 self) {
  // The count is kept in a local because the object's memory is gone once hle_com_free has run.
  const u32 refs = --hle_com(self)->refs;
  if (refs == 0) hle_com_free(self);
  return refs;
}

int hle_com_register_class(const GUID* clsid, tov_com_create create) {
  if (g_nclass < kHostClasses) g_class[g_nclass++] = tov_com_class{*clsid, create};
  return g_nclass;
}

void hle_guid_string(const GUID* g, char* out) {
  std::snprintf(out, kGuidChars + 1, kGuidFormat, g->Data1, g->Data2, g->Data3, g->Data4[0], g->Data4[1],
                g->Data4[2], g->Data4[3], g->Data4[4], g->Data4[5], g->Data4[6], g->Data4[7]);
}

bool hle_guid_equal(const GUID* a, const GUID* b) { return std::memcmp(a, b, sizeof *a) == 0; }

// --- classes ----------------------------------------------------------------------------

u32 o_CoCreateInstance(u32 rclsid, u32 outer, u32 /*context*/, u32 riid, u32 ppv) {
  // Cleared before any lookup, so a caller that ignores the result finds null and not a stale
  // pointer.
  if (ppv) wr32(ppv, 0);
  if (rclsid == 0) {
    std::fprintf(stderr, "[ole32] CoCreateInstance(%s): no such class on this host\n", "(null)");
    return kREGDB_E_CLASSNOTREG;
  }
  const GUID clsid = read_guid(rclsid);
  // Host classes are searched before guest classes, so a host class hides a guest registration
  // with the same clsid.
  for (int i = 0; i < g_nclass; ++i) {
    if (!hle_guid_equal(&g_class[i].clsid, &clsid)) continue;
    return g_class[i].create(riid ? guest_rec<GUID>(riid) : nullptr,
                             ppv ? reinterpret_cast<u32*>(guest_host(ppv)) : nullptr);
  }
  for (const tov_guest_class& c : g_guest_class) {
    if (c.factory == 0 || !hle_guid_equal(&c.clsid, &clsid)) continue;
    const u32 factory = c.factory;
    const u32 mark = hle_scratch_mark();
    const u32 iid = hle_scratch_copy(&kIID_IClassFactory, sizeof kIID_IClassFactory);
    const u32 cell = hle_scratch(4);
    // Slots 0, 2 and 3 of a class factory are QueryInterface, Release and CreateInstance. The
    // class object is first asked for its factory interface, and the answer arrives in the scratch
    // cell.
    u32 hr = hle_call_guest(hle_com_method(factory, 0), {factory, iid, cell});
    if (hr == kS_OK) {
      const u32 cf = rd32(cell);
      hr = hle_call_guest(hle_com_method(cf, 3), {cf, outer, riid, ppv});
      // The factory reference from QueryInterface is given back whether or not the creation
      // succeeded; hr keeps the result of the creation.
      hle_call_guest(hle_com_method(cf, 2), {cf});
    }
    hle_scratch_release(mark);
    return hr;
  }
  char text[kGuidChars + 1];
  hle_guid_string(&clsid, text);
  std::fprintf(stderr, "[ole32] CoCreateInstance(%s): no such class on this host\n", text);
  return kREGDB_E_CLASSNOTREG;
}

u32 o_CoRegisterClassObject(u32 rclsid, u32 unknown, u32 /*context*/, u32 /*flags*/, u32 cookie_out) {
  if (rclsid == 0 || unknown == 0) return kE_INVALIDARG;
  for (tov_guest_class& c : g_guest_class) {
    if (c.factory != 0) continue;
    c.clsid = read_guid(rclsid);
    c.factory = unknown;
    // Cookies count up from 256 and do not follow the table index. If the first entry is revoked
    // and its place reused, the new entry has a new cookie and the old one no longer matches.
    c.cookie = g_next_cookie++;
    // AddRef, slot 1: the table holds its own reference on the factory until o_CoRevokeClassObject
    // gives it back.
    hle_call_guest(hle_com_method(unknown, 1), {unknown});
    if (cookie_out) wr32(cookie_out, c.cookie);
    return kS_OK;
  }
  std::fprintf(stderr, "[ole32] CoRegisterClassObject: more than %d classes\n", kGuestClasses);
  return kE_OUTOFMEMORY;
}

u32 o_CoRevokeClassObject(u32 cookie) {
  for (tov_guest_class& c : g_guest_class) {
    if (c.factory == 0 || c.cookie != cookie) continue;
    const u32 factory = c.factory;
    // The entry is freed before Release runs guest code, so a call that comes back in from there
    // no longer finds the class. The local copy keeps the address for the call.
    c.factory = 0;
    hle_call_guest(hle_com_method(factory, 2), {factory});
    return kS_OK;
  }
  return kCO_E_OBJNOTREG;
}

// --- initialisation and small functions ------------------------------------------------------

u32 o_OleInitialize(u32) { return kS_OK; }
u32 o_OleUninitialize() { return 0; }
u32 o_CoInitialize(u32) { return kS_OK; }
u32 o_CoUninitialize() { return 0; }
u32 o_CoDisconnectObject(u32, u32) { return kS_OK; }
u32 o_OleRun(u32 unknown) { return unknown ? kS_OK : kE_FAIL; }

u32 o_CoFileTimeNow(u32 filetime) {
  u64 seconds = 0;
  i32 nanoseconds = 0;
  tov_runtime_realtime(&seconds, &nanoseconds);
  // FILETIME counts units of 100 ns from 1601. Seconds are scaled by ten million, nanoseconds
  // divided by 100, and the constant moves the start from 1970 to 1601.
  const u64 t = seconds * 10000000ull + static_cast<u64>(nanoseconds) / 100 + 116444736000000000ull;
  if (filetime) {
    guest_write(filetime, FILETIME{static_cast<u32>(t), static_cast<u32>(t >> 32)});
  }
  return kS_OK;
}

u32 o_CoCreateGuid(u32 pguid) {
  if (pguid == 0) return kE_INVALIDARG;
  u8 b[16];
  bool have = false;
  const int fd = tov_file_open("/dev/urandom", TOV_OPEN_READ);
  if (fd >= 0) {
    // A short read counts as a failure, so the 16 bytes are never a mix of file data and
    // uninitialised stack.
    have = tov_file_read(fd, b, sizeof b) == static_cast<i64>(sizeof b);
    tov_file_close(fd);
  }
  if (!have)
    for (u8& x : b) x = static_cast<u8>(std::rand());
  // Marks the GUID as version 4, variant 1. Data3 is stored low byte first, so its top digit is in
  // b[7]: 0xAB becomes 0x4B, and in b[8] 0xFF becomes 0xBF.
  b[7] = static_cast<u8>((b[7] & 0x0F) | 0x40);
  b[8] = static_cast<u8>((b[8] & 0x3F) | 0x80);
  guest_copy_in(pguid, b, sizeof b);
  return kS_OK;
}

// --- GUID text -----------------------------------------------------------------------------

u32 o_CLSIDFromString(u32 text, u32 pclsid) {
  // Holds at most 63 units and a terminator; a GUID in braces needs 38. A null text leaves the
  // buffer empty, which fails the match below.
  char narrow[64];
  u32 n = 0;
  if (text)
    for (; n < sizeof narrow - 1; ++n) {
      const u16 unit = rd16(text + 2 * n);
      if (unit == 0) break;
      narrow[n] = static_cast<char>(unit & 0xFF);
    }
  narrow[n] = 0;
  unsigned d1, d2, d3, b[8];
  int used = 0;
  // %n after the closing brace proves the whole pattern matched.
  if (std::sscanf(narrow, "{%8x-%4x-%4x-%2x%2x-%2x%2x%2x%2x%2x%2x}%n", &d1, &d2, &d3, &b[0], &b[1], &b[2],
                  &b[3], &b[4], &b[5], &b[6], &b[7], &used) != 11 ||
      used == 0)
    return kCO_E_CLASSSTRING;
  GUID g{d1, static_cast<u16>(d2), static_cast<u16>(d3), {}};
  for (int i = 0; i < 8; ++i) g.Data4[i] = static_cast<u8>(b[i]);
  if (pclsid) guest_write(pclsid, g);
  return kS_OK;
}

namespace {
// Writes 39 units, 78 bytes with the terminator, and checks no size. The callers must provide the
// room.
void write_guid_text(u32 rguid, u32 out) {
  char text[kGuidChars + 1];
  const GUID g = read_guid(rguid);
  hle_guid_string(&g, text);
  for (u32 i = 0; i <= kGuidChars; ++i) wr16(out + 2 * i, static_cast<u8>(text[i]));
}
}  // namespace

u32 o_StringFromGUID2(u32 rguid, u32 text, u32 capacity) {
  // The capacity is in units and includes the terminator: 38 is refused and 39 accepted. The
  // signed comparison also turns away a negative capacity.
  if (static_cast<i32>(capacity) < static_cast<i32>(kGuidChars + 1)) return 0;
  write_guid_text(rguid, text);
  return kGuidChars + 1;
}

u32 o_StringFromCLSID(u32 rclsid, u32 out) {
  const u32 block = hle_alloc_guest(80);
  if (block == 0) {
    if (out) wr32(out, 0);
    return kE_OUTOFMEMORY;
  }
  write_guid_text(rclsid, block);
  if (out) wr32(out, block);
  return kS_OK;
}

// --- oleaut32 ------------------------------------------------------------------------------

u32 a_SysAllocString(u32 text) {
  if (text == 0) return 0;
  u32 n = 0;
  while (rd16(text + 2 * n) != 0) ++n;
  // Four bytes of length, the text and a two-byte terminator. For "ab" that is 10 bytes, with 4 in
  // the length word and the text at block + 4. The sum is 64-bit so that it cannot wrap before the
  // limit is tested.
  const u64 bytes = 2ull * n + 6;
  if (bytes > 0x7FFFFFFFull) return 0;
  const u32 block = hle_alloc_guest(static_cast<u32>(bytes));
  if (block == 0) return 0;
  wr32(block, 2 * n);
  std::memmove(guest_host(block + 4), guest_host(text), 2ull * n);
  return block + 4;
}

u32 a_SysFreeString(u32 bstr) {
  // The guest holds the address of the text; the block begins 4 bytes earlier, at the length word.
  if (bstr) hle_free_guest(bstr - 4);
  return 0;
}

u32 a_VariantInit(u32 variant) {
  if (variant) guest_fill(variant, 0, 16);
  return 0;
}

u32 a_VariantClear(u32 variant) {
  if (variant) guest_fill(variant, 0, 16);
  return kS_OK;
}

u32 a_VariantChangeType(u32, u32, u32, u32) { return kE_NOTIMPL; }

u32 a_GetErrorInfo(u32, u32 out) {
  if (out) wr32(out, 0);
  return kS_FALSE;
}

u32 o_notimpl_1(u32) { return kE_NOTIMPL; }
u32 o_notimpl_2(u32, u32) { return kE_NOTIMPL; }
u32 o_notimpl_4(u32, u32, u32, u32) { return kE_NOTIMPL; }

namespace {
void ole32_reset() {
  g_nclass = 0;
  // Factories are dropped without calling Release: their addresses belong to the guest memory of
  // the run that has ended. Host classes must be registered again after a reset.
  std::memset(g_guest_class, 0, sizeof g_guest_class);
  g_next_cookie = kFirstCookie;
}
}  // namespace
TOV_ON_RESET(ole32_reset);
