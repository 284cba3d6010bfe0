// COM objects in guest memory: the object header, method tables built from shim rows, the
// generic IUnknown methods and the registry of host classes behind CoCreateInstance.
#pragma once

#include "runtime/hle.h"
#include "runtime/types.h"
#include "runtime/win32_records.h"

inline constexpr u32 kS_OK = 0;
inline constexpr u32 kS_FALSE = 1;
inline constexpr u32 kE_NOTIMPL = 0x80004001u;
inline constexpr u32 kE_NOINTERFACE = 0x80004002u;
inline constexpr u32 kE_FAIL = 0x80004005u;
inline constexpr u32 kE_OUTOFMEMORY = 0x8007000Eu;
inline constexpr u32 kE_INVALIDARG = 0x80070057u;
inline constexpr u32 kREGDB_E_CLASSNOTREG = 0x80040154u;
inline constexpr u32 kCO_E_CLASSSTRING = 0x800401F3u;
inline constexpr u32 kCO_E_OBJNOTREG = 0x80040011u;

// A COM object in guest memory: its method table, its reference count, then the owner's data.
struct __attribute__((packed)) tov_com_object {
  u32 vtable;
  u32 refs;
  u32 data;
};
static_assert(sizeof(tov_com_object) == 12);

// Registers the rows (once per process) and builds a method table of their pseudo addresses
// in row order followed by one zero word; its guest address, 0 when the heap is exhausted.
u32 hle_com_vtable(const tov_hle_export* rows);
// A zero-filled object of max(size, 8) bytes with the table and one reference; 0 when the
// heap is exhausted.
u32 hle_com_new(u32 vtable, u32 size);
void hle_com_free(u32 object);

inline tov_com_object* hle_com(u32 object) { return guest_rec<tov_com_object>(object); }

// Method slot `slot` of a guest object's table.
inline u32 hle_com_method(u32 object, u32 slot) { return rd32(hle_com(object)->vtable + 4 * slot); }

u32 hle_com_QueryInterface(u32 self, u32 riid, u32 ppv);
u32 hle_com_AddRef(u32 self);
u32 hle_com_Release(u32 self);

// Host class: create(riid or null, ppv or null) -> HRESULT, both host pointers into guest memory.
using tov_com_create = u32 (*)(const GUID* riid, u32* ppv);
// Appends while fewer than 16 are registered; the count afterwards.
int hle_com_register_class(const GUID* clsid, tov_com_create create);

// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" into out (at least 39 bytes).
void hle_guid_string(const GUID* guid, char* out);
bool hle_guid_equal(const GUID* a, const GUID* b);

// ole32 and oleaut32.
u32 o_CoCreateGuid(u32 pguid);
u32 o_CoCreateInstance(u32 rclsid, u32 outer, u32 context, u32 riid, u32 ppv);
u32 o_OleInitialize(u32 reserved);
u32 o_OleUninitialize();
u32 o_CoInitialize(u32 reserved);
u32 o_CoUninitialize();
u32 o_CoRegisterClassObject(u32 rclsid, u32 unknown, u32 context, u32 flags, u32 cookie_out);
u32 o_CoRevokeClassObject(u32 cookie);
u32 o_CoDisconnectObject(u32 unknown, u32 reserved);
u32 o_CoFileTimeNow(u32 filetime);
u32 o_CLSIDFromString(u32 text, u32 pclsid);
u32 o_StringFromGUID2(u32 rguid, u32 text, u32 capacity);
u32 o_StringFromCLSID(u32 rclsid, u32 out);
u32 o_OleRun(u32 unknown);
u32 a_SysAllocString(u32 text);
u32 a_SysFreeString(u32 bstr);
u32 a_VariantInit(u32 variant);
u32 a_VariantClear(u32 variant);
u32 a_VariantChangeType(u32 dest, u32 source, u32 flags, u32 type);
u32 a_GetErrorInfo(u32 reserved, u32 out);
u32 o_notimpl_1(u32);
u32 o_notimpl_2(u32, u32);
u32 o_notimpl_4(u32, u32, u32, u32);
