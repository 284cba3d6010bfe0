// Import-shim rows of kernel32: code pages, locale, environment, system information and threads, in table
// order: a row's place fixes its index and pseudo address, so rows are replaced in place and never moved.
#include "runtime/hle.h"
#include "runtime/kernel32_env.h"
#include "runtime/kernel32_locale.h"
#include "runtime/kernel32_memory.h"
#include "runtime/kernel32_strings.h"
#include "runtime/kernel32_thread.h"

// clang-format off
HLE_TABLE(win32hle_kernel32_crt) = {
    HLE_EXPORT("GetStdHandle", 4, k_GetStdHandle),
    HLE_EXPORT("SetStdHandle", 8, k_SetStdHandle),
    HLE_EXPORT("SetHandleCount", 4, k_SetHandleCount),
    HLE_EXPORT("GetACP", 0, k_GetACP),
    HLE_EXPORT("GetOEMCP", 0, k_GetOEMCP),
    HLE_EXPORT("IsValidCodePage", 4, k_IsValidCodePage),
    HLE_EXPORT("GetCPInfo", 8, k_GetCPInfo),
    HLE_EXPORT("GetStringTypeA", 20, k_GetStringTypeA),
    HLE_EXPORT("GetStringTypeExA", 20, k_GetStringTypeExA),
    HLE_EXPORT("GetStringTypeW", 16, k_not_implemented_4),
    HLE_EXPORT("LCMapStringA", 24, k_LCMapStringA),
    HLE_EXPORT("LCMapStringW", 24, k_not_implemented_6),
    HLE_EXPORT("CompareStringA", 24, k_CompareStringA),
    HLE_EXPORT("CompareStringW", 24, k_not_implemented_6),
    HLE_EXPORT("GetLocaleInfoA", 16, k_GetLocaleInfoA),
    HLE_EXPORT("GetLocaleInfoW", 16, k_not_implemented_4),
    HLE_EXPORT("GetUserDefaultLCID", 0, k_GetUserDefaultLCID),
    HLE_EXPORT("GetSystemDefaultLCID", 0, k_GetSystemDefaultLCID),
    HLE_EXPORT("GetUserDefaultLangID", 0, k_GetUserDefaultLangID),
    HLE_EXPORT("GetThreadLocale", 0, k_GetThreadLocale),
    HLE_EXPORT("IsValidLocale", 8, k_IsValidLocale),
    HLE_EXPORT("EnumSystemLocalesA", 8, k_EnumSystemLocalesA),
    HLE_EXPORT("GetDateFormatA", 24, k_GetDateFormatA),
    HLE_EXPORT("GetTimeFormatA", 24, k_GetTimeFormatA),
    HLE_EXPORT("GetEnvironmentStrings", 0, k_GetEnvironmentStrings),
    HLE_EXPORT("GetEnvironmentStringsA", 0, k_GetEnvironmentStrings),
    HLE_EXPORT("GetEnvironmentStringsW", 0, k_GetEnvironmentStringsW),
    HLE_EXPORT("FreeEnvironmentStringsA", 4, k_FreeEnvironmentStringsA),
    HLE_EXPORT("FreeEnvironmentStringsW", 4, k_FreeEnvironmentStringsA),
    HLE_EXPORT("GetEnvironmentVariableA", 12, k_GetEnvironmentVariableA),
    HLE_EXPORT("SetEnvironmentVariableA", 8, k_SetEnvironmentVariableA),
    HLE_EXPORT("MultiByteToWideChar", 24, k_MultiByteToWideChar),
    HLE_EXPORT("WideCharToMultiByte", 32, k_WideCharToMultiByte),
    HLE_EXPORT("GlobalMemoryStatus", 4, k_GlobalMemoryStatus),
    HLE_EXPORT("GetSystemInfo", 4, k_GetSystemInfo),
    HLE_EXPORT("GetLogicalDrives", 0, k_GetLogicalDrives),
    HLE_EXPORT("GetLogicalDriveStringsA", 8, k_GetLogicalDriveStringsA),
    HLE_EXPORT("GetTempFileNameA", 16, k_GetTempFileNameA),
    HLE_EXPORT("GetWindowsDirectoryA", 8, k_GetWindowsDirectoryA),
    HLE_EXPORT("GetSystemDirectoryA", 8, k_GetSystemDirectoryA),
    HLE_EXPORT("GetTempPathA", 8, k_GetTempPathA),
    HLE_EXPORT("GetComputerNameA", 8, k_GetComputerNameA),
    HLE_EXPORT("SetUnhandledExceptionFilter", 4, k_SetUnhandledExceptionFilter),
    HLE_EXPORT("UnhandledExceptionFilter", 4, k_UnhandledExceptionFilter),
    HLE_EXPORT("RtlUnwind", 16, k_RtlUnwind),
    HLE_EXPORT("RaiseException", 16, k_RaiseException),
    HLE_EXPORT("LoadModule", 8, k_LoadModule),
    HLE_EXPORT("CreateThread", 24, k_CreateThread),
    HLE_EXPORT("ResumeThread", 4, k_ResumeThread),
    HLE_EXPORT("ExitThread", 4, k_ExitThread),
    HLE_EXPORT("GetExitCodeThread", 8, k_GetExitCodeThread),
    HLE_EXPORT("SetThreadPriority", 8, k_SetThreadPriority),
    HLE_EXPORT("GetThreadPriority", 4, k_GetThreadPriority),
    HLE_EXPORT("GetCurrentThread", 0, k_GetCurrentThread),
    HLE_TABLE_END,
};
// clang-format on
