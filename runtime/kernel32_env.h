// Emulated kernel32: the process environment, date and time pictures, the fixed system folders,
// drives and computer name, and the standard handles.
#pragma once

#include "runtime/types.h"

u32 k_GetEnvironmentStrings();
u32 k_GetEnvironmentStringsW();
u32 k_FreeEnvironmentStringsA(u32 block);
u32 k_GetEnvironmentVariableA(u32 name, u32 buffer, u32 size);
u32 k_SetEnvironmentVariableA(u32 name, u32 value);

u32 k_GetDateFormatA(u32 locale, u32 flags, u32 date, u32 picture, u32 buffer, i32 size);
u32 k_GetTimeFormatA(u32 locale, u32 flags, u32 time, u32 picture, u32 buffer, i32 size);

u32 k_GetWindowsDirectoryA(u32 buffer, u32 size);
u32 k_GetSystemDirectoryA(u32 buffer, u32 size);
u32 k_GetTempPathA(u32 size, u32 buffer);
u32 k_GetTempFileNameA(u32 path, u32 prefix, u32 number, u32 buffer);
u32 k_GetLogicalDrives();
u32 k_GetLogicalDriveStringsA(u32 size, u32 buffer);
u32 k_GetComputerNameA(u32 buffer, u32 size);

u32 k_GetStdHandle(u32 which);
u32 k_SetStdHandle(u32 which, u32 handle);
u32 k_SetHandleCount(u32 count);

// The guest's standard handles (not entries of the kernel handle table).
inline constexpr u32 kStdInputHandle = 17;
inline constexpr u32 kStdOutputHandle = 18;
inline constexpr u32 kStdErrorHandle = 19;
