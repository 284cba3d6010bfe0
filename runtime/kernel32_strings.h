// Emulated kernel32: lstr strings, global atoms, version and system information, time and
// sleeping, debug output and messages, start-up information and the command line, the
// console, and the fixed-result stubs.
#pragma once

#include "runtime/types.h"

// Strings.
u32 k_lstrlenA(u32 string);
u32 k_lstrlenW(u32 string);
u32 k_lstrcpyA(u32 destination, u32 source);
u32 k_lstrcpynA(u32 destination, u32 source, u32 count);
u32 k_lstrcatA(u32 destination, u32 source);
i32 k_lstrcmpA(u32 string1, u32 string2);
i32 k_lstrcmpiA(u32 string1, u32 string2);

// Atoms.
u32 k_GlobalAddAtomA(u32 name);
u32 k_GlobalFindAtomA(u32 name);
u32 k_GlobalDeleteAtom(u32 atom);
u32 k_GlobalGetAtomNameA(u32 atom, u32 buffer, u32 size);

// Version and system information.
u32 k_GetVersion();
u32 k_GetVersionExA(u32 record);
u32 k_GetProcessVersion(u32 process_id);
void k_GetSystemInfo(u32 record);
u32 k_IsProcessorFeaturePresent(u32 feature);

// Time and sleeping.
u32 k_GetTickCount();
u32 k_QueryPerformanceFrequency(u32 pointer);
u32 k_QueryPerformanceCounter(u32 pointer);
u32 k_Sleep(u32 milliseconds);
u32 k_SleepEx(u32 milliseconds, u32 alertable);
i32 k_MulDiv(i32 number, i32 numerator, i32 denominator);

// Diagnostics, process start and handles.
void k_OutputDebugStringA(u32 text);
u32 k_FormatMessageA(u32 flags, u32 source, u32 id, u32 language, u32 buffer, u32 size, u32 arguments);
u32 k_CreateProcessA(u32 application, u32 command_line, u32 process_attributes, u32 thread_attributes,
                     u32 inherit, u32 creation_flags, u32 environment, u32 directory, u32 startup_info,
                     u32 process_info);
void k_GetStartupInfoA(u32 record);
u32 k_GetCommandLineA();
u32 k_DuplicateHandle(u32 source_process, u32 source, u32 target_process, u32 target, u32 access, u32 inherit,
                      u32 options);
u32 k_LockFile(u32 file, u32 offset_low, u32 offset_high, u32 length_low, u32 length_high);
u32 k_UnlockFile(u32 file, u32 offset_low, u32 offset_high, u32 length_low, u32 length_high);

// Console.
u32 k_WriteConsoleA(u32 console, u32 buffer, u32 count, u32 written, u32 reserved);
u32 k_GetConsoleMode(u32 console, u32 mode);
u32 k_GetNumberOfConsoleInputEvents(u32 console, u32 count);

// Fixed-result stubs, named after their result and the number of arguments they remove.
u32 k_ret1_0();
u32 k_ret1_1(u32);
u32 k_ret1_2(u32, u32);
u32 k_fail_1(u32);
u32 k_fail_2(u32, u32);
u32 k_fail_3(u32, u32, u32);
u32 k_fail_4(u32, u32, u32, u32);
u32 k_fail_8(u32, u32, u32, u32, u32, u32, u32, u32);
u32 k_not_implemented_4(u32, u32, u32, u32);
u32 k_not_implemented_6(u32, u32, u32, u32, u32, u32);

// Host operations.
// Milliseconds of the host monotonic clock (wraps at 32 bits).
u32 hle_ticks_ms();
// GetCommandLineA reports `line` from now on; it is not copied and must stay valid.
void hle_set_command_line(const char* line);
int hle_exe_path(char* buffer, u64 size);
