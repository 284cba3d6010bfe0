// Import-shim rows of lz32, in table order: a row's place fixes its index and
// pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"
#include "runtime/lz32.h"

// clang-format off
HLE_TABLE(win32hle_lz32) = {
    HLE_EXPORT("LZOpenFileA", 12, z_LZOpenFileA),
    HLE_EXPORT("LZRead", 12, z_LZRead),
    HLE_EXPORT("LZSeek", 12, z_LZSeek),
    HLE_EXPORT("LZClose", 4, z_LZClose),
    HLE_TABLE_END,
};
// clang-format on
