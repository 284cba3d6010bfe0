// Import-shim rows of advapi32 (registry) with the comctl32, version and shell32 functions, in table order: a
// row's place fixes its index and pseudo address, so rows are replaced in place and never moved.
#include "runtime/advapi32.h"
#include "runtime/hle.h"
#include "runtime/shell_version.h"

// clang-format off
HLE_TABLE(win32hle_advapi32) = {
    HLE_EXPORT("RegOpenKeyExA", 20, r_RegOpenKeyExA),
    HLE_EXPORT("RegOpenKeyA", 12, r_RegOpenKeyA),
    HLE_EXPORT("RegCreateKeyA", 12, r_RegCreateKeyA),
    HLE_EXPORT("RegCreateKeyExA", 36, r_RegCreateKeyExA),
    HLE_EXPORT("RegCloseKey", 4, r_RegCloseKey),
    HLE_EXPORT("RegQueryValueExA", 24, r_RegQueryValueExA),
    HLE_EXPORT("RegSetValueExA", 24, r_RegSetValueExA),
    HLE_EXPORT("RegDeleteValueA", 8, r_RegDeleteValueA),
    HLE_EXPORT("RegDeleteKeyA", 8, r_RegDeleteKeyA),
    HLE_EXPORT("RegEnumKeyExA", 32, r_RegEnumKeyExA),
    HLE_EXPORT("RegEnumKeyA", 16, r_RegEnumKeyA),
    HLE_EXPORT("RegQueryInfoKeyA", 48, r_RegQueryInfoKeyA),
    HLE_EXPORT("GetUserNameA", 8, r_GetUserNameA),
    HLE_EXPORT("comctl32.dll#17", 0, c_InitCommonControls),
    HLE_EXPORT("InitCommonControls", 0, c_InitCommonControls),
    HLE_EXPORT("InitCommonControlsEx", 4, c_InitCommonControlsEx),
    HLE_EXPORT("DllGetVersion", 4, c_DllGetVersion),
    HLE_EXPORT("ImageList_BeginDrag", 16, c_ret0_4),
    HLE_EXPORT("ImageList_Destroy", 4, c_ret0_1),
    HLE_EXPORT("ImageList_DragEnter", 12, c_ret0_3),
    HLE_EXPORT("ImageList_DragMove", 8, c_ret0_2),
    HLE_EXPORT("ImageList_DragShowNolock", 4, c_ret0_1),
    HLE_EXPORT("ImageList_EndDrag", 0, c_ret0_0),
    HLE_EXPORT("GetFileVersionInfoSizeA", 8, v_GetFileVersionInfoSizeA),
    HLE_EXPORT("GetFileVersionInfoA", 16, v_GetFileVersionInfoA),
    HLE_EXPORT("VerQueryValueA", 16, v_VerQueryValueA),
    HLE_EXPORT("FindExecutableA", 12, s_FindExecutableA),
    HLE_EXPORT("ShellExecuteA", 24, s_ShellExecuteA),
    HLE_TABLE_END,
};
// clang-format on
