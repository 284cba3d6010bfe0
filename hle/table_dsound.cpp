// Import-shim rows of DirectSound, in table order: a row's place fixes its index and
// pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"

// clang-format off
HLE_TABLE(win32hle_dsound) = {
    HLE_PENDING("dsound.dll#1"),
    HLE_PENDING("DirectSoundCreate"),
    HLE_PENDING("dsound.dll#2"),
    HLE_PENDING("DirectSoundEnumerateA"),
    HLE_TABLE_END,
};
// clang-format on
