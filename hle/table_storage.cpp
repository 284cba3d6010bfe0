// Import-shim rows of compound-file storage, in table order: a row's place fixes its index and
// pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"

// clang-format off
HLE_TABLE(win32hle_storage) = {
    HLE_PENDING("StgCreateDocfile"),
    HLE_PENDING("StgOpenStorage"),
    HLE_PENDING("OleSaveToStream"),
    HLE_PENDING("OleLoadFromStream"),
    HLE_TABLE_END,
};
// clang-format on
