// kernel32: clock and calendar conversions (FILETIME, SYSTEMTIME, DOS date and time), the time
// zone, file times, drives, volumes, free space and a few process queries with fixed answers.
#pragma once

#include "runtime/types.h"
#include "runtime/win32_records.h"

// 100 ns units between 1601-01-01 and 1970-01-01 (UTC).
inline constexpr u64 kFileTimeUnixEpoch = 116444736000000000ull;
inline constexpr u64 kFileTimeUnitsPerSecond = 10000000ull;
// The largest FILETIME the calendar functions accept (Windows refuses the top bit).
inline constexpr u64 kFileTimeMax = 0x7FFFFFFFFFFFFFFFull;

// FILETIME units to UTC calendar fields; 0 when the value is above kFileTimeMax.
int hle_filetime_to_fields(u64 units, SYSTEMTIME* out);
// UTC fields to FILETIME units; out-of-range fields are normalised (month 13 is January of the
// next year, day 0 the last day of the month before, ...). wDayOfWeek is ignored. 0 when the
// normalised time lies outside 1601 .. kFileTimeMax.
int hle_fields_to_filetime(const SYSTEMTIME* in, u64* units);
// The host's local time now, as GetLocalTime answers it.
SYSTEMTIME hle_local_now();
// Unix seconds and nanoseconds to FILETIME units (0 before 1601).
u64 hle_filetime_from_unix(i64 seconds, u64 nanoseconds);

u32 k_GetSystemTimeAsFileTime(u32 time);
u32 k_GetSystemTime(u32 time);
u32 k_GetLocalTime(u32 time);
u32 k_FileTimeToSystemTime(u32 file_time, u32 system_time);
u32 k_SystemTimeToFileTime(u32 system_time, u32 file_time);
u32 k_FileTimeToLocalFileTime(u32 in, u32 out);
u32 k_LocalFileTimeToFileTime(u32 in, u32 out);
i32 k_CompareFileTime(u32 a, u32 b);
u32 k_DosDateTimeToFileTime(u32 date, u32 time, u32 file_time);
u32 k_FileTimeToDosDateTime(u32 file_time, u32 date, u32 time);
u32 k_GetTimeZoneInformation(u32 info);

u32 k_GetFileTime(u32 file, u32 creation, u32 access, u32 write);
u32 k_SetFileTime(u32 file, u32 creation, u32 access, u32 write);

u32 k_GetDriveTypeA(u32 root);
u32 k_GetVolumeInformationA(u32 root, u32 name, u32 name_size, u32 serial, u32 longest_component, u32 flags,
                            u32 file_system, u32 file_system_size);
u32 k_GetDiskFreeSpaceA(u32 root, u32 sectors_per_cluster, u32 bytes_per_sector, u32 free_clusters,
                        u32 clusters);
u32 k_GetDiskFreeSpaceExA(u32 folder, u32 free_to_caller, u32 total, u32 total_free);

u32 k_GetProcessAffinityMask(u32 process, u32 process_mask, u32 system_mask);
u32 k_SetProcessAffinityMask(u32 process, u32 mask);
u32 k_OpenProcess(u32 access, u32 inherit, u32 id);
u32 k_CreateToolhelp32Snapshot(u32 flags, u32 id);
u32 k_Process32First(u32 snapshot, u32 entry);
u32 k_Process32Next(u32 snapshot, u32 entry);
