// Import-shim rows of modules and resources, in table order: a row's place fixes its index and
// pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"
#include "runtime/module.h"

// clang-format off
HLE_TABLE(win32hle_module) = {
    HLE_EXPORT("GetModuleHandleA", 4, k_GetModuleHandleA),
    HLE_EXPORT("GetModuleFileNameA", 12, k_GetModuleFileNameA),
    HLE_EXPORT("LoadLibraryA", 4, k_LoadLibraryA),
    HLE_EXPORT("FreeLibrary", 4, k_FreeLibrary),
    HLE_EXPORT("GetProcAddress", 8, k_GetProcAddress),
    HLE_EXPORT("FindResourceA", 12, k_FindResourceA),
    HLE_EXPORT("LoadResource", 8, k_LoadResource),
    HLE_EXPORT("LockResource", 4, k_LockResource),
    HLE_EXPORT("FreeResource", 4, k_FreeResource),
    HLE_EXPORT("SizeofResource", 8, k_SizeofResource),
    HLE_EXPORT("LoadStringA", 16, k_LoadStringA),
    HLE_EXPORT("GetCurrentDirectoryA", 8, k_GetCurrentDirectoryA),
    HLE_EXPORT("SetCurrentDirectoryA", 4, k_SetCurrentDirectoryA),
    HLE_TABLE_END,
};
// clang-format on
