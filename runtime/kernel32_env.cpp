// Emulated kernel32: environment block, date and time pictures, system folders, drives, computer
// name and standard handles of the emulated machine (C:\WINDOWS, drives C: and Z:).
#include "runtime/kernel32_env.h"

#include <cstdio>
#include <cstring>

#include "platform/runtime.h"
#include "runtime/guest_string.h"
#include "runtime/hle.h"
#include "runtime/kernel32_locale.h"
#include "runtime/kernel32_time.h"
#include "runtime/memory.h"
#include "runtime/reset.h"
#include "runtime/win32_errors.h"

namespace {

constexpr u32 kEnvSize = 4096;
constexpr char kEnvInitial[] = "PATH=C:\\WINDOWS\\SYSTEM32;C:\\WINDOWS\0WINDIR=C:\\WINDOWS\0";

u32 g_env = 0;          // guest address of the environment block, made on first use
u32 g_temp_number = 0;  // advanced by GetTempFileNameA without a number of its own

u32 fail(u32 code) {
  hle_set_last_error(code);
  return 0;
}

u32 env_block() {
  if (!g_env) {
    void* p = hle_alloc(kEnvSize);
    if (!p) return 0;
    std::memcpy(p, kEnvInitial, sizeof kEnvInitial);  // with the final empty entry
    g_env = guest_addr(p);
  }
  return g_env;
}

// An entry matches a name of length n when its first n characters equal the name (A-Z folded)
// and its character n is "=".
bool env_match(const char* entry, const char* name, size_t n) {
  return tov_string_compare_case_n(entry, name, n) == 0 && entry[n] == '=';
}

// Calls f(entry, length) for each entry in order until f returns true; the walk never leaves
// the block, whatever the guest wrote into it.
template <class F>
void env_walk(u32 block, F f) {
  const char* p = guest_str(block);
  const char* end = p + kEnvSize;
  while (p < end && *p) {
    const size_t len = strnlen(p, static_cast<size_t>(end - p));
    if (f(p, len)) return;
    p += len + 1;
  }
}

// Writes `text` cut to size - 1 characters plus a NUL; returns the text's whole length.
u32 write_cut(u32 buffer, u32 size, const char* text) {
  const u32 len = static_cast<u32>(std::strlen(text));
  if (buffer && size > 0) {
    const u32 n = len < size - 1 ? len : size - 1;
    guest_copy_in(buffer, text, n);
    wr8(buffer + n, 0);
  }
  return len;
}

// --- date and time pictures -------------------------------------------------------------------

SYSTEMTIME read_time(u32 record) { return record ? guest_read<SYSTEMTIME>(record) : hle_local_now(); }

// Text of at most 255 characters; what does not fit is dropped.
struct picture_text {
  char s[256];
  u32 n = 0;
  void add(const char* t, size_t len) {
    while (len-- > 0 && n < 255) s[n++] = *t++;
  }
  void add(const char* t) { add(t, std::strlen(t)); }
  void number(u32 v, bool two_digits) {
    char b[16];
    std::snprintf(b, sizeof b, two_digits ? "%02u" : "%u", v);
    add(b);
  }
  void name(const char* full, size_t run) { add(full, run == 3 ? 3 : std::strlen(full)); }
};

void format_picture(const char* pic, const SYSTEMTIME& t, picture_text& out) {
  size_t i = 0;
  while (pic[i]) {
    const char c = pic[i];
    if (c == '\'') {
      const char* close = std::strchr(pic + i + 1, '\'');
      const size_t len = close ? static_cast<size_t>(close - (pic + i + 1)) : std::strlen(pic + i + 1);
      out.add(pic + i + 1, len);
      i += 1 + len + (close ? 1 : 0);
      continue;
    }
    size_t run = 1;
    while (pic[i + run] == c) ++run;
    const u32 hour12 = t.wHour % 12 == 0 ? 12 : t.wHour % 12;
    switch (c) {
      case 'd':
        if (run <= 2) {
          out.number(t.wDay, run == 2);
        } else {
          out.name(g_day[(t.wDayOfWeek + 6) % 7], run);
        }
        break;
      case 'M':
        if (run <= 2) {
          out.number(t.wMonth, run == 2);
        } else {
          out.name(g_mon[(t.wMonth + 11) % 12], run);
        }
        break;
      case 'y':
        if (run <= 2) {
          out.number(t.wYear % 100, true);
        } else {
          char b[16];
          std::snprintf(b, sizeof b, "%04u", t.wYear);
          out.add(b);
        }
        break;
      case 'h':
      case 'H':
      case 'm':
      case 's': {
        const u32 v = c == 'h' ? hour12 : c == 'H' ? t.wHour : c == 'm' ? t.wMinute : t.wSecond;
        out.number(v, run == 2);
        break;
      }
      case 't':
        out.add(t.wHour < 12 ? "AM" : "PM", run == 1 ? 1 : 2);
        break;
      default:
        out.add(pic + i, run);
        break;
    }
    i += run;
  }
  out.s[out.n] = 0;
}

u32 format_time(u32 record, u32 picture, const char* default_picture, u32 buffer, i32 size) {
  const SYSTEMTIME t = read_time(record);
  picture_text out;
  format_picture(picture ? guest_str(picture) : default_picture, t, out);
  const i32 needed = static_cast<i32>(out.n) + 1;
  if (size == 0) return static_cast<u32>(needed);
  if (size < needed) return fail(kErrorInsufficientBuffer);
  if (!buffer) return fail(kErrorInvalidParameter);
  guest_copy_in(buffer, out.s, static_cast<size_t>(needed));
  return static_cast<u32>(needed);
}

}  // namespace

namespace {
void env_reset() {
  g_env = 0;
  g_temp_number = 0;
}
}  // namespace
TOV_ON_RESET(env_reset);

// --- environment ------------------------------------------------------------------------------

u32 k_GetEnvironmentStrings() { return env_block(); }

u32 k_GetEnvironmentStringsW() { return fail(kErrorCallNotImplemented); }

u32 k_FreeEnvironmentStringsA(u32) { return 1; }

u32 k_GetEnvironmentVariableA(u32 name, u32 buffer, u32 size) {
  const u32 block = name ? env_block() : 0;
  if (!block) return fail(kErrorEnvVarNotFound);
  const char* key = guest_str(name);
  const size_t n = std::strlen(key);
  const char* value = nullptr;
  env_walk(block, [&](const char* entry, size_t) {
    if (env_match(entry, key, n)) value = entry + n + 1;
    return value != nullptr;
  });
  if (!value) return fail(kErrorEnvVarNotFound);
  const u32 v = static_cast<u32>(std::strlen(value));
  if (!buffer || size < v + 1) return v + 1;
  guest_copy_in(buffer, value, v + 1);
  return v;
}

u32 k_SetEnvironmentVariableA(u32 name, u32 value) {
  const u32 block = env_block();
  if (!block) return fail(kErrorNotEnoughMemory);
  if (!name) return 1;  // the block stays as it is
  char rebuilt[kEnvSize] = {};
  size_t pos = 0;
  const char* key = guest_str(name);
  const size_t n = std::strlen(key);
  env_walk(block, [&](const char* entry, size_t len) {
    if (!env_match(entry, key, n) && pos + len + 2 <= kEnvSize - 1) {
      std::memcpy(rebuilt + pos, entry, len + 1);
      pos += len + 1;
    }
    return false;
  });
  if (value) {
    const char* v = guest_str(value);
    const size_t vlen = std::strlen(v);
    const size_t len = n + 1 + vlen;
    // The entry, its NUL and the final NUL must fit within 4,095 bytes; otherwise the variable
    // ends up removed.
    if (pos + len + 2 <= kEnvSize - 1) {
      std::memcpy(rebuilt + pos, key, n);
      rebuilt[pos + n] = '=';
      std::memcpy(rebuilt + pos + n + 1, v, vlen + 1);
      pos += len + 1;
    }
  }
  rebuilt[pos] = 0;
  guest_copy_in(block, rebuilt, kEnvSize);
  return 1;
}

// --- dates and times --------------------------------------------------------------------------

u32 k_GetDateFormatA(u32, u32 flags, u32 date, u32 picture, u32 buffer, i32 size) {
  constexpr u32 kLongDate = 2;
  return format_time(date, picture, flags & kLongDate ? "dddd, MMMM dd, yyyy" : "M/d/yyyy", buffer, size);
}

u32 k_GetTimeFormatA(u32, u32, u32 time, u32 picture, u32 buffer, i32 size) {
  return format_time(time, picture, "h:mm:ss tt", buffer, size);
}

// --- system folders, drives, computer name ----------------------------------------------------

u32 k_GetWindowsDirectoryA(u32 buffer, u32 size) { return write_cut(buffer, size, "C:\\WINDOWS"); }
u32 k_GetSystemDirectoryA(u32 buffer, u32 size) { return write_cut(buffer, size, "C:\\WINDOWS\\SYSTEM32"); }
u32 k_GetTempPathA(u32 size, u32 buffer) { return write_cut(buffer, size, "C:\\WINDOWS\\TEMP\\"); }

u32 k_GetTempFileNameA(u32 path, u32 prefix, u32 number, u32 buffer) {
  const u32 used = number ? number : (++g_temp_number & 0xFFFF);
  char name[260];
  std::snprintf(name, sizeof name, "%s\\%.3s%04X.TMP", path ? guest_str(path) : ".",
                prefix ? guest_str(prefix) : "", used);
  if (buffer) guest_copy_in(buffer, name, std::strlen(name) + 1);
  return used;
}

u32 k_GetLogicalDrives() { return 0x02000004; }

u32 k_GetLogicalDriveStringsA(u32 size, u32 buffer) {
  static const char kDrives[9] = {'C', ':', '\\', 0, 'Z', ':', '\\', 0, 0};
  if (size < sizeof kDrives || !buffer) return sizeof kDrives;
  guest_copy_in(buffer, kDrives, sizeof kDrives);
  return 8;
}

u32 k_GetComputerNameA(u32 buffer, u32 size) {
  if (!buffer || !size || rd32(size) <= 5) return 0;
  guest_copy_in(buffer, "HLEPC", 6);
  wr32(size, 5);
  return 1;
}

// --- standard handles -------------------------------------------------------------------------

u32 k_GetStdHandle(u32 which) {
  if (which == static_cast<u32>(-10)) return kStdInputHandle;
  if (which == static_cast<u32>(-11)) return kStdOutputHandle;
  return kStdErrorHandle;
}

u32 k_SetStdHandle(u32, u32) { return 1; }
u32 k_SetHandleCount(u32 count) { return count; }
