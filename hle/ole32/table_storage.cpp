// Import-shim rows of compound-file storage, in table order: a row's place fixes its index and
// pseudo address, so rows are replaced in place and never moved.
#include "hle/ole32/storage.h"
#include "runtime/hle.h"

// clang-format off
HLE_TABLE(win32hle_storage) = {
    HLE_EXPORT("StgCreateDocfile", 16, s_StgCreateDocfile),
    HLE_EXPORT("StgOpenStorage", 24, s_StgOpenStorage),
    HLE_EXPORT("OleSaveToStream", 8, s_OleSaveToStream),
    HLE_EXPORT("OleLoadFromStream", 12, s_OleLoadFromStream),
    HLE_TABLE_END,
};
// clang-format on
