// Import-shim rows of DirectSound, in table order: a row's place fixes its index and
// pseudo address, so rows are replaced in place and never moved.
#include "hle/dsound/dsound.h"
#include "runtime/hle.h"

// clang-format off
HLE_TABLE(win32hle_dsound) = {
    HLE_EXPORT("dsound.dll#1", 12, s_DirectSoundCreate),
    HLE_EXPORT("DirectSoundCreate", 12, s_DirectSoundCreate),
    HLE_EXPORT("dsound.dll#2", 8, s_DirectSoundEnumerateA),
    HLE_EXPORT("DirectSoundEnumerateA", 8, s_DirectSoundEnumerateA),
    HLE_TABLE_END,
};
// clang-format on
