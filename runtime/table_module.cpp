// Import-shim rows of modules and resources, in table order: a row's place fixes its index and
// pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"
#include "runtime/module.h"

// clang-format off
const tov_hle_export win32hle_module[] = {
    HLE_EXPORT("GetModuleHandleA", k_GetModuleHandleA),
    HLE_EXPORT("GetModuleFileNameA", k_GetModuleFileNameA),
    HLE_EXPORT("LoadLibraryA", k_LoadLibraryA),
    HLE_EXPORT("FreeLibrary", k_FreeLibrary),
    HLE_EXPORT("GetProcAddress", k_GetProcAddress),
    HLE_EXPORT("FindResourceA", k_FindResourceA),
    HLE_EXPORT("LoadResource", k_LoadResource),
    HLE_EXPORT("LockResource", k_LockResource),
    HLE_EXPORT("FreeResource", k_FreeResource),
    HLE_EXPORT("SizeofResource", k_SizeofResource),
    HLE_EXPORT("LoadStringA", k_LoadStringA),
    HLE_EXPORT("GetCurrentDirectoryA", k_GetCurrentDirectoryA),
    HLE_EXPORT("SetCurrentDirectoryA", k_SetCurrentDirectoryA),
    HLE_TABLE_END,
};
// clang-format on
