// Import-shim rows of lz32, in table order: a row's place fixes its index and
// pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"

// clang-format off
const tov_hle_export win32hle_lz32[] = {
    HLE_PENDING("LZOpenFileA"),
    HLE_PENDING("LZRead"),
    HLE_PENDING("LZSeek"),
    HLE_PENDING("LZClose"),
    HLE_TABLE_END,
};
// clang-format on
