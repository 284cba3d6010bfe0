/*
 * Converts between FILETIME counts (100 ns units since 1601), calendar fields, DOS dates and Unix
 * seconds, and answers guest queries about clocks, file times, volumes and processes. Guest times
 * are read into one 64-bit count, changed there and written back, with hle_filetime_to_fields and
 * hle_fields_to_filetime as the two directions of the calendar step. Both rest on a pair of
 * day-number functions counting from 1970. Clock, time zone, file and disk figures come from the
 * platform layer, while several volume and process queries give fixed answers. Failures are mostly
 * reported through a zero result and the last error.
 */
#include "runtime/kernel32_time.h"

#include <algorithm>
#include <cstring>

#include "platform/file_io.h"
#include "platform/filesystem.h"
#include "platform/runtime.h"
#include "runtime/guest_mem.h"
#include "runtime/hle.h"
#include "runtime/hle_path.h"
#include "runtime/kernel32_file.h"
#include "runtime/win32_errors.h"

namespace {

constexpr i64 kSecondsPerDay = 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr i64 kDays1601To1970 = 134774;
// 134774 * 86400 = 11644473600, the offset between Unix seconds and seconds since 1601.
constexpr i64 kSeconds1601To1970 = kDays1601To1970 * kSecondsPerDay;

// Proleptic Gregorian calendar in plain integer arithmetic, valid for every year a FILETIME
// can hold: no guest value reaches the host calendar (which may refuse times before 1970).
i64 days_from_civil(i64 y, u32 m, u32 d) {
  // The year is taken to begin in March, so that a leap day is its last day; January and February
  // belong to the year before.
  y -= m <= 2;
  // Division rounds toward zero, so a negative year is shifted first to get the 400-year era below
  // it.
  const i64 era = (y >= 0 ? y : y - 399) / 400;
  const i64 yoe = y - era * 400;
  // Day of the March-based year: 1 March gives 0 and 1 January gives (153 * 10 + 2) / 5 = 306.
  const i64 doy = (153 * (m > 2 ? m - 3 : m + 9) + 2) / 5 + d - 1;
  const i64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // An era has 146097 days, and 719468 moves day 0 to 1970-01-01. For that date y is 1969, era 4,
  // yoe 369 and doe 135080, and 4 * 146097 + 135080 - 719468 = 0.
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil. Day 0 becomes 719468, which gives era 4, doe 135080, yoe 369,
// doy 306 and mp 10, and so 1 January 1970.
void civil_from_days(i64 z, i64* y, u32* m, u32* d) {
  z += 719468;
  const i64 era = (z >= 0 ? z : z - 146096) / 146097;
  const i64 doe = z - era * 146097;
  // The corrections take out leap days before dividing by 365; without them the last days of a
  // long run of years would fall into the next year.
  const i64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const i64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const i64 mp = (5 * doy + 2) / 153;
  *d = static_cast<u32>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<u32>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

u64 read_filetime(u32 a) {
  // A null pointer reads as time 0, the start of 1601, so callers need no test of their own.
  if (!a) return 0;
  const FILETIME t = guest_read<FILETIME>(a);
  return (static_cast<u64>(t.dwHighDateTime) << 32) | t.dwLowDateTime;
}

void write_filetime(u32 a, u64 v) {
  guest_write(a, FILETIME{static_cast<u32>(v), static_cast<u32>(v >> 32)});
}

u64 now_filetime() {
  u64 seconds = 0;
  i32 nanoseconds = 0;
  tov_runtime_realtime(&seconds, &nanoseconds);
  return hle_filetime_from_unix(static_cast<i64>(seconds), static_cast<u64>(nanoseconds));
}

// The platform gives the offset in seconds to add to UTC for local time; this is the same in 100
// ns units and may be negative.
i64 host_offset_units() { return static_cast<i64>(tov_runtime_timezone_bias()) * 10000000ll; }

void copy_cut(u32 dst, u32 size, const char* text) {
  if (!dst || size == 0) return;
  // Leaves one byte for the terminator, so a text that is too long is cut: "NTFS" in a buffer of 3
  // becomes "NT".
  const u32 n = std::min<u32>(static_cast<u32>(std::strlen(text)), size - 1);
  guest_copy_in(dst, text, n);
  wr8(dst + n, 0);
}

}  // namespace

int hle_filetime_to_fields(u64 units, SYSTEMTIME* out) {
  // Out-of-range counts are refused before anything is stored, so *out is untouched when the
  // result is 0.
  if (units > kFileTimeMax) return 0;
  const i64 seconds = static_cast<i64>(units / kFileTimeUnitsPerSecond);
  const i64 days = seconds / kSecondsPerDay;
  const i64 rest = seconds % kSecondsPerDay;
  i64 year;
  u32 month, day;
  civil_from_days(days - kDays1601To1970, &year, &month, &day);
  out->wYear = static_cast<u16>(year);
  out->wMonth = static_cast<u16>(month);
  out->wDay = static_cast<u16>(day);
  // For 1970-01-01, days is 134774 and 134775 % 7 = 4, a Thursday, counting from Sunday as 0.
  out->wDayOfWeek = static_cast<u16>((days + 1) % 7);  // 1601-01-01 was a Monday
  out->wHour = static_cast<u16>(rest / 3600);
  out->wMinute = static_cast<u16>(rest / 60 % 60);
  out->wSecond = static_cast<u16>(rest % 60);
  out->wMilliseconds = static_cast<u16>(units % kFileTimeUnitsPerSecond / 10000);
  return 1;
}

int hle_fields_to_filetime(const SYSTEMTIME* in, u64* units) {
  // Months first (as the C library's timegm does), then everything else as a count.
  const i64 m0 = static_cast<i64>(in->wMonth) - 1;
  // Months outside 1 to 12 carry into the year, rounding down: month 13 is January of the next
  // year, and month 0 gives m0 = -1 and so December of the year before.
  const i64 year = static_cast<i64>(in->wYear) + (m0 >= 0 ? m0 / 12 : (m0 - 11) / 12);
  const u32 month = static_cast<u32>(m0 - (year - in->wYear) * 12) + 1;
  // The day is added as a plain count from the first of the month, so day 0 is the last day of the
  // previous month and a day past the end runs into the next.
  const i64 days = days_from_civil(year, month, 1) + static_cast<i64>(in->wDay) - 1;
  const i64 seconds = (days * kSecondsPerDay + static_cast<i64>(in->wHour) * 3600 +
                       static_cast<i64>(in->wMinute) * 60 + in->wSecond) +
                      kSeconds1601To1970;
  const u64 fraction = static_cast<u64>(in->wMilliseconds) * 10000;
  // The limit is divided instead of multiplying the seconds, so the product below cannot overflow;
  // *units is written only when the time fits.
  if (seconds < 0 || static_cast<u64>(seconds) > (kFileTimeMax - fraction) / kFileTimeUnitsPerSecond)
    return 0;
  *units = static_cast<u64>(seconds) * kFileTimeUnitsPerSecond + fraction;
  return 1;
}

u64 hle_filetime_from_unix(i64 seconds, u64 nanoseconds) {
  const i64 since_1601 = seconds + kSeconds1601To1970;
  // Times before 1601 have no FILETIME and become 0. Unix second 0 gives 11644473600 seconds, or
  // 116444736000000000 units.
  if (since_1601 < 0) return 0;
  return static_cast<u64>(since_1601) * kFileTimeUnitsPerSecond + nanoseconds / 100;
}

// --- clock and calendar ----------------------------------------------------------------------

u32 k_GetSystemTimeAsFileTime(u32 time) {
  if (time) write_filetime(time, now_filetime());
  return 0;
}

SYSTEMTIME hle_local_now() {
  u64 seconds = 0;
  i32 nanoseconds = 0;
  tov_runtime_realtime(&seconds, &nanoseconds);
  tov_calendar c;
  tov_runtime_calendar(static_cast<i64>(seconds), 1, &c);
  // SYSTEMTIME has the day of the week between the month and the day, hence this order. The
  // fraction is cut to whole milliseconds.
  return {static_cast<u16>(c.year),        static_cast<u16>(c.month),
          static_cast<u16>(c.day_of_week), static_cast<u16>(c.day),
          static_cast<u16>(c.hour),        static_cast<u16>(c.minute),
          static_cast<u16>(c.second),      static_cast<u16>(nanoseconds / 1000000)};
}

u32 k_GetSystemTime(u32 time) {
  SYSTEMTIME f;
  if (time && hle_filetime_to_fields(now_filetime(), &f)) guest_write(time, f);
  return 0;
}

u32 k_GetLocalTime(u32 time) {
  if (time) guest_write(time, hle_local_now());
  return 0;
}

u32 k_FileTimeToSystemTime(u32 file_time, u32 system_time) {
  SYSTEMTIME f;
  // A null file_time is read as 0 and so converts to 1601-01-01; only a null output or a count
  // beyond the range fails.
  if (!system_time || !hle_filetime_to_fields(read_filetime(file_time), &f)) {
    hle_set_last_error(kErrorInvalidParameter);
    return 0;
  }
  guest_write(system_time, f);
  return 1;
}

u32 k_SystemTimeToFileTime(u32 system_time, u32 file_time) {
  u64 units = 0;
  if (!system_time) {
    hle_set_last_error(kErrorInvalidParameter);
    return 0;
  }
  const SYSTEMTIME f = guest_read<SYSTEMTIME>(system_time);
  // Fields past their usual range are carried over and not refused; the call fails only when the
  // resulting time lies outside the FILETIME range.
  if (!hle_fields_to_filetime(&f, &units)) {
    hle_set_last_error(kErrorInvalidParameter);
    return 0;
  }
  if (file_time) write_filetime(file_time, units);
  return 1;
}

u32 k_FileTimeToLocalFileTime(u32 in, u32 out) {
  // A negative offset becomes a large unsigned number, and the wrapping sum still subtracts it
  // correctly. The offset is the one the host reports at the time of the call, not one looked up
  // for the given date.
  if (out) write_filetime(out, read_filetime(in) + static_cast<u64>(host_offset_units()));
  return 1;
}

u32 k_LocalFileTimeToFileTime(u32 in, u32 out) {
  if (out) write_filetime(out, read_filetime(in) - static_cast<u64>(host_offset_units()));
  return 1;
}

i32 k_CompareFileTime(u32 a, u32 b) {
  // Compared as whole 64-bit counts; a null pointer counts as time 0.
  const u64 x = read_filetime(a);
  const u64 y = read_filetime(b);
  return x < y ? -1 : x > y ? 1 : 0;
}

u32 k_DosDateTimeToFileTime(u32 date, u32 time, u32 file_time) {
  // The date holds years since 1980 in bits 9 to 15, the month in bits 5 to 8 and the day below;
  // seconds are stored halved. Date 0x2A21 gives 21, 1 and 1, that is 2001-01-01.
  const SYSTEMTIME f{static_cast<u16>(((date >> 9) & 0x7F) + 1980),
                     static_cast<u16>((date >> 5) & 0x0F),
                     0,
                     static_cast<u16>(date & 0x1F),
                     static_cast<u16>((time >> 11) & 0x1F),
                     static_cast<u16>((time >> 5) & 0x3F),
                     static_cast<u16>((time & 0x1F) * 2),
                     0};
  // A month or day of 0 is carried like any other: date 0 becomes 1979-11-30.
  u64 units = 0;
  hle_fields_to_filetime(&f, &units);  // DOS fields always land inside the FILETIME range
  if (file_time) write_filetime(file_time, units);
  return 1;
}

u32 k_FileTimeToDosDateTime(u32 file_time, u32 date, u32 time) {
  SYSTEMTIME f;
  // DOS dates cover 1980 to 2107; anything else has no DOS form.
  if (!hle_filetime_to_fields(read_filetime(file_time), &f) || f.wYear < 1980 || f.wYear > 2107) {
    hle_set_last_error(kErrorInvalidParameter);
    return 0;
  }
  // The range test above keeps the year within 7 bits: 2107 gives 127, and the packed date fits 16
  // bits.
  if (date) wr16(date, static_cast<u16>(((f.wYear - 1980) << 9) + (f.wMonth << 5) + f.wDay));
  // Seconds lose their lowest bit: 59 is stored as 29 and reads back as 58.
  if (time) wr16(time, static_cast<u16>((f.wHour << 11) + (f.wMinute << 5) + f.wSecond / 2));
  return 1;
}

u32 k_GetTimeZoneInformation(u32 info) {
  if (!info) {
    hle_set_last_error(kErrorInvalidParameter);
    return 0xFFFFFFFFu;  // TIME_ZONE_ID_INVALID
  }
  // 172 bytes is the size of TIME_ZONE_INFORMATION. The zeros leave both zone names empty and give
  // no daylight-saving dates.
  guest_fill(info, 0, 172);
  // Windows counts the bias in minutes to add to local time to get UTC, the opposite sign of the
  // host offset: 7200 seconds gives -120.
  wr32(info, static_cast<u32>(-(tov_runtime_timezone_bias() / 60)));
  return 0;  // TIME_ZONE_ID_UNKNOWN
}

// --- file times ------------------------------------------------------------------------------

u32 k_GetFileTime(u32 file, u32 creation, u32 access, u32 write) {
  const int fd = hle_file_fd(file);
  tov_file_status st;
  if (fd < 0 || tov_file_stat(fd, &st) != 0) {
    hle_set_last_error(kErrorInvalidHandle);
    return 0;
  }
  const u64 modified = hle_filetime_from_unix(st.write_seconds, st.write_nanoseconds);
  // The last write time is reported as the creation time too.
  if (creation) write_filetime(creation, modified);
  if (access) write_filetime(access, hle_filetime_from_unix(st.access_seconds, st.access_nanoseconds));
  if (write) write_filetime(write, modified);
  return 1;
}

u32 k_SetFileTime(u32 file, u32, u32 access, u32 write) {
  const int fd = hle_file_fd(file);
  if (fd < 0) return 0;
  // A time whose pointer is null keeps these starting values. The creation time passed by the
  // guest is not used.
  tov_file_times t{0, -1, 0, -1};
  if (access) {
    const u64 v = read_filetime(access);
    // Splits the count into Unix seconds and a remainder in 100 ns units; the factor 100 below
    // turns the remainder into nanoseconds.
    t.access_seconds = static_cast<i64>(v / kFileTimeUnitsPerSecond) - kSeconds1601To1970;
    t.access_nanoseconds = static_cast<int>(v % kFileTimeUnitsPerSecond * 100);
  }
  if (write) {
    const u64 v = read_filetime(write);
    t.write_seconds = static_cast<i64>(v / kFileTimeUnitsPerSecond) - kSeconds1601To1970;
    t.write_nanoseconds = static_cast<int>(v % kFileTimeUnitsPerSecond * 100);
  }
  return tov_file_set_times(fd, &t) == 0 ? 1 : 0;
}

// --- drives and volumes ----------------------------------------------------------------------

u32 k_GetDriveTypeA(u32 root) {
  const char* r = guest_str(root);
  if (!r || !r[0]) return 3;  // DRIVE_FIXED
  // Only the first character of the path counts: the test is made on the root of that drive.
  const char guest[4] = {r[0], ':', '\\', 0};
  char host[kHlePathMax];
  return hle_host_path(guest, host, sizeof host) && host[0] ? 3 : 1;  // else DRIVE_NO_ROOT_DIR
}

u32 k_GetVolumeInformationA(u32, u32 name, u32 name_size, u32 serial, u32 longest_component, u32 flags,
                            u32 file_system, u32 file_system_size) {
  // The volume data is the same for every root; null outputs are skipped.
  copy_cut(name, name_size, "HLE");
  if (serial) wr32(serial, 0x1234ABCD);
  if (longest_component) wr32(longest_component, 255);
  if (flags) wr32(flags, 3);  // case-sensitive search, case-preserved names
  copy_cut(file_system, file_system_size, "NTFS");
  return 1;
}

u32 k_GetDiskFreeSpaceA(u32, u32 sectors_per_cluster, u32 bytes_per_sector, u32 free_clusters, u32 clusters) {
  // Fixed figures: 8 * 512 gives clusters of 4096 bytes. The total of 0xFFFFF clusters is
  // 4294963200 bytes and the free part 2147479552, so both products fit an unsigned 32-bit number.
  if (sectors_per_cluster) wr32(sectors_per_cluster, 8);
  if (bytes_per_sector) wr32(bytes_per_sector, 512);
  if (free_clusters) wr32(free_clusters, 0x7FFFF);
  if (clusters) wr32(clusters, 0xFFFFF);
  return 1;
}

u32 k_GetDiskFreeSpaceExA(u32 folder, u32 free_to_caller, u32 total, u32 total_free) {
  for (u32 p : {free_to_caller, total, total_free}) {
    // Each output takes 8 bytes, and 0xFFFFFFF8 is the last address where they fit in the 32-bit
    // space. Null passes, as an output may be left out.
    if (p > 0xFFFFFFF8u) {
      hle_set_last_error(kErrorInvalidParameter);
      return 0;
    }
  }
  char guest_root[4];
  const char* name = guest_str(folder);
  // Without a folder name, the question is about the root of the drive that holds the current
  // directory.
  if (!name) {
    char cwd[kHlePathMax];
    char guest[kHlePathMax];
    if (!tov_fs_current_directory(cwd, sizeof cwd)) {
      hle_set_last_error(hle_file_error_code());
      return 0;
    }
    hle_guest_path(cwd, guest, sizeof guest);
    const char c = guest[0];
    // The guest form of the directory must start with a drive letter and a colon, since the root
    // is built from them.
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) || guest[1] != ':') {
      hle_set_last_error(kErrorCallNotImplemented);
      return 0;
    }
    guest_root[0] = c;
    guest_root[1] = ':';
    guest_root[2] = '\\';
    guest_root[3] = 0;
    name = guest_root;
  }
  const auto is_sep = [](char c) { return c == '\\' || c == '/'; };
  if (is_sep(name[0]) && is_sep(name[1])) {
    hle_set_last_error(kErrorCallNotImplemented);  // network path
    return 0;
  }
  char host[kHlePathMax];
  if (!hle_host_path_base(name, host, sizeof host)) {
    hle_set_last_error(kErrorPathNotFound);
    return 0;
  }
  tov_file_status st;
  if (tov_path_stat(host, &st) != 0) {
    hle_set_last_error(hle_file_error_code());
    return 0;
  }
  // A path that exists but is a file is refused, as the call asks for a folder.
  if (!st.directory) {
    hle_set_last_error(kErrorDirectory);
    return 0;
  }
  tov_disk_info d;
  if (tov_fs_disk_info(host, &d) != 0) {
    hle_set_last_error(hle_file_error_code());
    return 0;
  }
  // The largest count whose product with the unit still fits 64 bits; for a unit of 4096 it is
  // 2^52 - 1. A unit of 0 must not be divided by and is refused below.
  const u64 limit = d.unit ? ~0ull / d.unit : 0;
  if (d.unit == 0 || d.free_to_caller > limit || d.total > limit || d.total_free > limit) {
    hle_set_last_error(kErrorArithmeticOverflow);
    return 0;
  }
  // Written only after every check has passed, so a failing call leaves the guest's outputs alone.
  if (free_to_caller) guest_write<u64>(free_to_caller, d.unit * d.free_to_caller);
  if (total) guest_write<u64>(total, d.unit * d.total);
  if (total_free) guest_write<u64>(total_free, d.unit * d.total_free);
  return 1;
}

// --- process queries -------------------------------------------------------------------------

u32 k_GetProcessAffinityMask(u32, u32 process_mask, u32 system_mask) {
  // Bit 0 alone is set in both masks: the guest sees a single processor.
  if (process_mask) wr32(process_mask, 1);
  if (system_mask) wr32(system_mask, 1);
  return 1;
}

u32 k_SetProcessAffinityMask(u32, u32) { return 1; }

u32 k_OpenProcess(u32, u32, u32) {
  hle_set_last_error(kErrorAccessDenied);
  return 0;
}

u32 k_CreateToolhelp32Snapshot(u32, u32) {
  hle_set_last_error(kErrorAccessDenied);
  // This call reports failure as INVALID_HANDLE_VALUE and not as 0.
  return 0xFFFFFFFFu;
}

u32 k_Process32First(u32, u32) {
  // The code that ends a process listing, so a guest loop sees an empty list.
  hle_set_last_error(kErrorNoMoreFiles);
  return 0;
}

u32 k_Process32Next(u32, u32) {
  hle_set_last_error(kErrorNoMoreFiles);
  return 0;
}
