// Import-shim rows of kernel32: code pages, locale, environment, system information and threads, in table
// order: a row's place fixes its index and pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"
#include "runtime/kernel32_env.h"
#include "runtime/kernel32_locale.h"
#include "runtime/kernel32_memory.h"
#include "runtime/kernel32_strings.h"
#include "runtime/kernel32_thread.h"

// clang-format off
const tov_hle_export win32hle_kernel32_crt[] = {
    HLE_EXPORT("GetStdHandle", k_GetStdHandle),
    HLE_EXPORT("SetStdHandle", k_SetStdHandle),
    HLE_EXPORT("SetHandleCount", k_SetHandleCount),
    HLE_EXPORT("GetACP", k_GetACP),
    HLE_EXPORT("GetOEMCP", k_GetOEMCP),
    HLE_EXPORT("IsValidCodePage", k_IsValidCodePage),
    HLE_EXPORT("GetCPInfo", k_GetCPInfo),
    HLE_EXPORT("GetStringTypeA", k_GetStringTypeA),
    HLE_EXPORT("GetStringTypeExA", k_GetStringTypeExA),
    HLE_EXPORT("GetStringTypeW", k_not_implemented_4),
    HLE_EXPORT("LCMapStringA", k_LCMapStringA),
    HLE_EXPORT("LCMapStringW", k_not_implemented_6),
    HLE_EXPORT("CompareStringA", k_CompareStringA),
    HLE_EXPORT("CompareStringW", k_not_implemented_6),
    HLE_EXPORT("GetLocaleInfoA", k_GetLocaleInfoA),
    HLE_EXPORT("GetLocaleInfoW", k_not_implemented_4),
    HLE_EXPORT("GetUserDefaultLCID", k_GetUserDefaultLCID),
    HLE_EXPORT("GetSystemDefaultLCID", k_GetSystemDefaultLCID),
    HLE_EXPORT("GetUserDefaultLangID", k_GetUserDefaultLangID),
    HLE_EXPORT("GetThreadLocale", k_GetThreadLocale),
    HLE_EXPORT("IsValidLocale", k_IsValidLocale),
    HLE_EXPORT("EnumSystemLocalesA", k_EnumSystemLocalesA),
    HLE_EXPORT("GetDateFormatA", k_GetDateFormatA),
    HLE_EXPORT("GetTimeFormatA", k_GetTimeFormatA),
    HLE_EXPORT("GetEnvironmentStrings", k_GetEnvironmentStrings),
    HLE_EXPORT("GetEnvironmentStringsA", k_GetEnvironmentStrings),
    HLE_EXPORT("GetEnvironmentStringsW", k_GetEnvironmentStringsW),
    HLE_EXPORT("FreeEnvironmentStringsA", k_FreeEnvironmentStringsA),
    HLE_EXPORT("FreeEnvironmentStringsW", k_FreeEnvironmentStringsA),
    HLE_EXPORT("GetEnvironmentVariableA", k_GetEnvironmentVariableA),
    HLE_EXPORT("SetEnvironmentVariableA", k_SetEnvironmentVariableA),
    HLE_EXPORT("MultiByteToWideChar", k_MultiByteToWideChar),
    HLE_EXPORT("WideCharToMultiByte", k_WideCharToMultiByte),
    HLE_EXPORT("GlobalMemoryStatus", k_GlobalMemoryStatus),
    HLE_EXPORT("GetSystemInfo", k_GetSystemInfo),
    HLE_EXPORT("GetLogicalDrives", k_GetLogicalDrives),
    HLE_EXPORT("GetLogicalDriveStringsA", k_GetLogicalDriveStringsA),
    HLE_EXPORT("GetTempFileNameA", k_GetTempFileNameA),
    HLE_EXPORT("GetWindowsDirectoryA", k_GetWindowsDirectoryA),
    HLE_EXPORT("GetSystemDirectoryA", k_GetSystemDirectoryA),
    HLE_EXPORT("GetTempPathA", k_GetTempPathA),
    HLE_EXPORT("GetComputerNameA", k_GetComputerNameA),
    HLE_EXPORT("SetUnhandledExceptionFilter", k_SetUnhandledExceptionFilter),
    HLE_EXPORT("UnhandledExceptionFilter", k_UnhandledExceptionFilter),
    HLE_EXPORT("RtlUnwind", k_RtlUnwind),
    HLE_EXPORT("RaiseException", k_RaiseException),
    HLE_EXPORT("LoadModule", k_LoadModule),
    HLE_EXPORT("CreateThread", k_CreateThread),
    HLE_EXPORT("ResumeThread", k_ResumeThread),
    HLE_EXPORT("ExitThread", k_ExitThread),
    HLE_EXPORT("GetExitCodeThread", k_GetExitCodeThread),
    HLE_EXPORT("SetThreadPriority", k_SetThreadPriority),
    HLE_EXPORT("GetThreadPriority", k_GetThreadPriority),
    HLE_EXPORT("GetCurrentThread", k_GetCurrentThread),
    HLE_TABLE_END,
};
// clang-format on
