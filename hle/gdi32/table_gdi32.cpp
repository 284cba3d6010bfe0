// Import-shim rows of gdi32 device capabilities and DIB sections, in table order: a row's place fixes its
// index and pseudo address, so rows are replaced in place and never moved.
#include "hle/gdi32/gdi.h"
#include "runtime/hle.h"

// clang-format off
HLE_TABLE(win32hle_gdi32) = {
    HLE_EXPORT("GetDeviceCaps", 8, g_GetDeviceCaps),
    HLE_EXPORT("CreateDIBSection", 24, g_CreateDIBSection),
    HLE_EXPORT("StretchDIBits", 52, g_StretchDIBits),
    HLE_TABLE_END,
};
// clang-format on
