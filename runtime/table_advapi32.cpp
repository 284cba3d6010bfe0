// Import-shim rows of advapi32 (registry) with the comctl32, version and shell32 functions, in table order: a
// row's place fixes its index and pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"

// clang-format off
const tov_hle_export win32hle_advapi32[] = {
    HLE_PENDING("RegOpenKeyExA"),
    HLE_PENDING("RegOpenKeyA"),
    HLE_PENDING("RegCreateKeyA"),
    HLE_PENDING("RegCreateKeyExA"),
    HLE_PENDING("RegCloseKey"),
    HLE_PENDING("RegQueryValueExA"),
    HLE_PENDING("RegSetValueExA"),
    HLE_PENDING("RegDeleteValueA"),
    HLE_PENDING("RegDeleteKeyA"),
    HLE_PENDING("RegEnumKeyExA"),
    HLE_PENDING("RegEnumKeyA"),
    HLE_PENDING("RegQueryInfoKeyA"),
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
