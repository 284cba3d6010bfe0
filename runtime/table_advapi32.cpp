// Import-shim rows of advapi32 (registry) with the comctl32, version and shell32 functions, in table order: a
// row's place fixes its index and pseudo address, so rows are replaced in place and never moved.
#include "runtime/advapi32.h"
#include "runtime/hle.h"

// clang-format off
const tov_hle_export win32hle_advapi32[] = {
    HLE_EXPORT("RegOpenKeyExA", r_RegOpenKeyExA),
    HLE_EXPORT("RegOpenKeyA", r_RegOpenKeyA),
    HLE_EXPORT("RegCreateKeyA", r_RegCreateKeyA),
    HLE_EXPORT("RegCreateKeyExA", r_RegCreateKeyExA),
    HLE_EXPORT("RegCloseKey", r_RegCloseKey),
    HLE_EXPORT("RegQueryValueExA", r_RegQueryValueExA),
    HLE_EXPORT("RegSetValueExA", r_RegSetValueExA),
    HLE_EXPORT("RegDeleteValueA", r_RegDeleteValueA),
    HLE_EXPORT("RegDeleteKeyA", r_RegDeleteKeyA),
    HLE_EXPORT("RegEnumKeyExA", r_RegEnumKeyExA),
    HLE_EXPORT("RegEnumKeyA", r_RegEnumKeyA),
    HLE_EXPORT("RegQueryInfoKeyA", r_RegQueryInfoKeyA),
    HLE_PENDING("GetUserNameA"),
    HLE_PENDING("comctl32.dll#17"),
    HLE_PENDING("InitCommonControls"),
    HLE_PENDING("InitCommonControlsEx"),
    HLE_PENDING("DllGetVersion"),
    HLE_PENDING("ImageList_BeginDrag"),
    HLE_PENDING("ImageList_Destroy"),
    HLE_PENDING("ImageList_DragEnter"),
    HLE_PENDING("ImageList_DragMove"),
    HLE_PENDING("ImageList_DragShowNolock"),
    HLE_PENDING("ImageList_EndDrag"),
    HLE_PENDING("GetFileVersionInfoSizeA"),
    HLE_PENDING("GetFileVersionInfoA"),
    HLE_PENDING("VerQueryValueA"),
    HLE_PENDING("FindExecutableA"),
    HLE_PENDING("ShellExecuteA"),
    HLE_TABLE_END,
};
// clang-format on
