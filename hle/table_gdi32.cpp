// Import-shim rows of gdi32 device capabilities and DIB sections, in table order: a row's place fixes its
// index and pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"

// clang-format off
HLE_TABLE(win32hle_gdi32) = {
    HLE_PENDING("GetDeviceCaps"),
    HLE_PENDING("CreateDIBSection"),
    HLE_PENDING("StretchDIBits"),
    HLE_TABLE_END,
};
// clang-format on
