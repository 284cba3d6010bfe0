// Import-shim rows of advapi32 (registry) with the comctl32, version and shell32 functions, in table order: a
// row's place fixes its index and pseudo address, so rows are replaced in place and never moved.
#include "runtime/advapi32.h"
#include "runtime/hle.h"
#include "runtime/shell_version.h"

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
    HLE_EXPORT("GetUserNameA", r_GetUserNameA),
    HLE_EXPORT("comctl32.dll#17", c_InitCommonControls),
    HLE_EXPORT("InitCommonControls", c_InitCommonControls),
    HLE_EXPORT("InitCommonControlsEx", c_InitCommonControlsEx),
    HLE_EXPORT("DllGetVersion", c_DllGetVersion),
    HLE_EXPORT("ImageList_BeginDrag", c_ret0_4),
    HLE_EXPORT("ImageList_Destroy", c_ret0_1),
    HLE_EXPORT("ImageList_DragEnter", c_ret0_3),
    HLE_EXPORT("ImageList_DragMove", c_ret0_2),
    HLE_EXPORT("ImageList_DragShowNolock", c_ret0_1),
    HLE_EXPORT("ImageList_EndDrag", c_ret0_0),
    HLE_EXPORT("GetFileVersionInfoSizeA", v_GetFileVersionInfoSizeA),
    HLE_EXPORT("GetFileVersionInfoA", v_GetFileVersionInfoA),
    HLE_EXPORT("VerQueryValueA", v_VerQueryValueA),
    HLE_EXPORT("FindExecutableA", s_FindExecutableA),
    HLE_EXPORT("ShellExecuteA", s_ShellExecuteA),
    HLE_TABLE_END,
};
// clang-format on
