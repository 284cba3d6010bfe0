// Import-shim rows of modules and resources, in table order: a row's place fixes its index and
// pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"

// clang-format off
const tov_hle_export win32hle_module[] = {
    HLE_PENDING("GetModuleHandleA"),
    HLE_PENDING("GetModuleFileNameA"),
    HLE_PENDING("LoadLibraryA"),
    HLE_PENDING("FreeLibrary"),
    HLE_PENDING("GetProcAddress"),
    HLE_PENDING("FindResourceA"),
    HLE_PENDING("LoadResource"),
    HLE_PENDING("LockResource"),
    HLE_PENDING("FreeResource"),
    HLE_PENDING("SizeofResource"),
    HLE_PENDING("LoadStringA"),
    HLE_PENDING("GetCurrentDirectoryA"),
    HLE_PENDING("SetCurrentDirectoryA"),
    HLE_TABLE_END,
};
// clang-format on
