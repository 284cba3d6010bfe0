// Emulated kernel32: code page 1252 conversions, the en-US locale answers and string types.
#include "runtime/kernel32_locale.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "runtime/guest_string.h"
#include "runtime/hle.h"
#include "runtime/recomp.h"
#include "runtime/reset.h"
#include "runtime/win32_errors.h"
#include "runtime/win32_records.h"

// Answers the guest's code page and locale questions with fixed US English values and converts
// text between code page 1252 and UTF-16. The two case maps are the base for character classes,
// string mapping and case-blind comparison, and one table serves both conversion directions. The
// conversions and the mapping share a protocol: a negative length includes the NUL, a destination
// size of 0 asks for the size needed, and too small a buffer fails with a last error. The only
// changing state is the guest copy of the locale name, which a reset forgets.
const char* const g_day[7] = {"Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday", "Sunday"};
const char* const g_mon[12] = {"January", "February", "March",     "April",   "May",      "June",
                               "July",    "August",   "September", "October", "November", "December"};

// Indexed by byte minus 0x80, because only 0x80 to 0x9F differ from their Unicode values. Bytes
// without a character of their own, such as 0x81, map to themselves and so survive a round trip.
const u16 g_cp1252_hi[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

namespace {

u32 fail(u32 code) {
  hle_set_last_error(code);
  return 0;
}

// A negative length means the NUL-terminated length plus the NUL itself.
i32 source_length(u32 source, i32 length) {
  return length < 0 ? static_cast<i32>(std::strlen(guest_str(source)) + 1) : length;
}

}  // namespace

// Most capitals lie 0x20 below their small letters, but 0xD7 is a sign inside that range and is
// left out. The 0x8A group lies 0x10 below, and 0x9F pairs with 0xFF.
u8 hle_cp1252_lower(u8 c) {
  if ((c >= 0x41 && c <= 0x5A) || (c >= 0xC0 && c <= 0xDE && c != 0xD7)) return c + 0x20;
  if (c == 0x8A || c == 0x8C || c == 0x8E) return c + 0x10;
  if (c == 0x9F) return 0xFF;
  return c;
}

// The inverse of hle_cp1252_lower for every pair. Small letters whose capital is not in the code
// page, such as 0xDF, come back unchanged.
u8 hle_cp1252_upper(u8 c) {
  if ((c >= 0x61 && c <= 0x7A) || (c >= 0xE0 && c <= 0xFE && c != 0xF7)) return c - 0x20;
  if (c == 0x9A || c == 0x9C || c == 0x9E) return c - 0x10;
  if (c == 0xFF) return 0x9F;
  return c;
}

// The tests run from special to general, and the order matters: hexadecimal letters must be caught
// before the letter test, and unassigned bytes before the final punctuation answer.
u16 hle_cp1252_ctype1(u8 c) {
  constexpr u16 kUpper = 0x001, kLower = 0x002, kDigit = 0x004, kSpace = 0x008, kPunct = 0x010,
                kControl = 0x020, kBlank = 0x040, kXdigit = 0x080, kAlpha = 0x100;
  if (c <= 0x08 || (c >= 0x0E && c <= 0x1F) || c == 0x7F) return kControl;
  if (c == 0x09) return kControl | kSpace | kBlank;
  if (c >= 0x0A && c <= 0x0D) return kControl | kSpace;
  if (c == 0x20 || c == 0xA0) return kSpace | kBlank;
  if (c >= 0x30 && c <= 0x39) return kDigit | kXdigit;
  if (c >= 0x41 && c <= 0x46) return kAlpha | kXdigit | kUpper;
  if (c >= 0x61 && c <= 0x66) return kAlpha | kXdigit | kLower;
  if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) return 0;
  // Letters are what the case maps move, plus the caseless lower-case letters.
  if (hle_cp1252_lower(c) != c) return kAlpha | kUpper;
  if (hle_cp1252_upper(c) != c || c == 0x83 || c == 0xAA || c == 0xB5 || c == 0xBA || c == 0xDF)
    return kAlpha | kLower;
  return kPunct;
}

// --- code pages -------------------------------------------------------------------------------

u32 k_GetACP() { return 1252; }
u32 k_GetOEMCP() { return 437; }
// Besides the two real numbers, 0 and 1 are the Windows aliases for the default ANSI and OEM
// pages.
u32 k_IsValidCodePage(u32 code_page) {
  return code_page == 1252 || code_page == 437 || code_page == 0 || code_page == 1;
}

// The page asked for is ignored: one byte per character, '?' as the default character and no lead
// bytes.
u32 k_GetCPInfo(u32, u32 record) {
  if (record) guest_write(record, CPINFO{1, {'?', 0}, {}});
  return 1;
}

u32 k_MultiByteToWideChar(u32, u32, u32 source, i32 length, u32 destination, i32 destination_length) {
  if (!source) return fail(kErrorInvalidParameter);
  const i32 n = source_length(source, length);
  // The size query is answered before the destination is checked, since such a call may pass a
  // null one. "AB" with length -1 gives 3.
  if (destination_length == 0) return static_cast<u32>(n);
  if (destination_length < n) return fail(kErrorInsufficientBuffer);
  if (!destination) return fail(kErrorInvalidParameter);
  for (i32 i = 0; i < n; ++i) {
    const u8 c = rd8(source + static_cast<u32>(i));
    // Outside 0x80 to 0x9F the byte value is already the Unicode value.
    wr16(destination + 2 * static_cast<u32>(i), c >= 0x80 && c <= 0x9F ? g_cp1252_hi[c - 0x80] : c);
  }
  return static_cast<u32>(n);
}

u32 k_WideCharToMultiByte(u32, u32, u32 source, i32 length, u32 destination, i32 destination_size,
                          u32 default_char, u32 used_default) {
  if (!source) return fail(kErrorInvalidParameter);
  i32 n = length;
  if (n < 0) {
    n = 0;
    while (rd16(source + 2 * static_cast<u32>(n)) != 0) ++n;
    // Counts the NUL too, so the converted text is terminated as well.
    ++n;
  }
  if (destination_size == 0) return static_cast<u32>(n);
  if (destination_size < n) return fail(kErrorInsufficientBuffer);
  if (!destination) return fail(kErrorInvalidParameter);
  const u8 fallback = default_char ? rd8(default_char) : '?';
  u32 used = 0;
  for (i32 i = 0; i < n; ++i) {
    const u16 w = rd16(source + 2 * static_cast<u32>(i));
    u8 b = fallback;
    // Units that equal their byte are taken directly; the rest are searched in the table. 0x2122
    // is found at index 25 and becomes 0x99.
    if (w < 0x80 || (w >= 0xA0 && w <= 0xFF)) {
      b = static_cast<u8>(w);
    } else {
      const u16* hit = std::find(g_cp1252_hi, g_cp1252_hi + 32, w);
      if (hit != g_cp1252_hi + 32) {
        b = static_cast<u8>(0x80 + (hit - g_cp1252_hi));
      } else {
        // Set only when a unit has no byte and the fallback was written in its place, which the
        // guest can learn through used_default.
        used = 1;
      }
    }
    wr8(destination + static_cast<u32>(i), b);
  }
  if (used_default) wr32(used_default, used);
  return static_cast<u32>(n);
}

// --- string types, mapping and comparison -----------------------------------------------------

u32 k_GetStringTypeA(u32, u32 type, u32 source, i32 count, u32 output) {
  if (!source || !output) return fail(kErrorInvalidParameter);
  const i32 n = source_length(source, count);
  for (i32 i = 0; i < n; ++i) {
    const u32 at = static_cast<u32>(i);
    // One 16-bit class is written per source byte, so output needs twice the count in bytes. Types
    // other than 1 get zeros.
    wr16(output + 2 * at, type == 1 ? hle_cp1252_ctype1(rd8(source + at)) : 0);
  }
  return 1;
}

u32 k_GetStringTypeExA(u32 locale, u32 type, u32 source, i32 count, u32 output) {
  return k_GetStringTypeA(locale, type, source, count, output);
}

// Each byte is read before the same position is written, so source and destination may be the same
// buffer. The lower-case flag wins if several are set, and a sort key is the upper-case text,
// which gives strings differing only in case equal keys.
u32 k_LCMapStringA(u32, u32 flags, u32 source, i32 length, u32 destination, i32 destination_size) {
  constexpr u32 kLowerCase = 0x100, kUpperCase = 0x200, kSortKey = 0x400;
  if (!source) return fail(kErrorInvalidParameter);
  const i32 n = source_length(source, length);
  if (destination_size == 0) return static_cast<u32>(n);
  if (destination_size < n) return fail(kErrorInsufficientBuffer);
  if (!destination) return fail(kErrorInvalidParameter);
  for (i32 i = 0; i < n; ++i) {
    const u32 at = static_cast<u32>(i);
    u8 c = rd8(source + at);
    if (flags & kLowerCase) {
      c = hle_cp1252_lower(c);
    } else if (flags & (kUpperCase | kSortKey)) {
      c = hle_cp1252_upper(c);
    }
    wr8(destination + at, c);
  }
  return static_cast<u32>(n);
}

// Returns 1, 2 or 3 for less, equal or greater, ordered by byte value. 'a' against 'B' gives 3 as
// 0x61 exceeds 0x42, but 1 when case is ignored, as 0x61 is below 0x62.
u32 k_CompareStringA(u32, u32 flags, u32 string1, i32 length1, u32 string2, i32 length2) {
  constexpr u32 kIgnoreCase = 1;
  // A null string compares as the empty string.
  if (!string1) length1 = 0;
  if (!string2) length2 = 0;
  // Here a negative length leaves the NUL out, unlike source_length. Null strings already have
  // length 0, so strlen is not reached for them.
  if (length1 < 0) length1 = static_cast<i32>(std::strlen(guest_str(string1)));
  if (length2 < 0) length2 = static_cast<i32>(std::strlen(guest_str(string2)));
  const i32 n = length1 < length2 ? length1 : length2;
  for (i32 i = 0; i < n; ++i) {
    u8 a = rd8(string1 + static_cast<u32>(i));
    u8 b = rd8(string2 + static_cast<u32>(i));
    if (flags & kIgnoreCase) {
      a = hle_cp1252_lower(a);
      b = hle_cp1252_lower(b);
    }
    if (a != b) return a < b ? 1 : 3;
  }
  // With the common part equal the shorter string sorts first: "AB" against "ABC" gives 1.
  return length1 < length2 ? 1 : length1 > length2 ? 3 : 2;
}

// --- locale -----------------------------------------------------------------------------------

const char* hle_locale_answer(u32 lctype) {
  static const char* const kAbbrevDay[7] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
  static const char* const kAbbrevMon[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  // Drops the option bits at the top, so 0x20001004 and 0x1004 find the same answer.
  const u32 t = lctype & 0x0FFFFFFF;
  // The name items are consecutive and start with Monday and January, so the offset is the array
  // index: 44 gives g_day[2], Wednesday.
  if (t >= 42 && t <= 48) return g_day[t - 42];
  if (t >= 49 && t <= 55) return kAbbrevDay[t - 49];
  if (t >= 56 && t <= 67) return g_mon[t - 56];
  if (t >= 68 && t <= 79) return kAbbrevMon[t - 68];
  if (t >= 33 && t <= 39) return "0";
  switch (t) {
    case 1:
    case 9:
      return "0409";
    case 2:
    case 4:
    case 0x1001:
      return "English";
    case 3:
      return "ENU";
    case 5:
    case 10:
    case 13:
    case 18:
    case 0x1009:
      return "1";
    case 6:
    case 8:
    case 0x1002:
      return "United States";
    case 7:
      return "USA";
    case 11:
      return "437";
    case 12:
    case 15:
    case 23:
      return ",";
    case 14:
    case 22:
      return ".";
    case 16:
    case 24:
      return "3;0";
    case 17:
    case 25:
    case 26:
      return "2";
    case 20:
      return "$";
    case 21:
      return "USD";
    case 27:
    case 28:
    case 0x100C:
      return "0";
    case 29:
      return "/";
    case 30:
      return ":";
    case 31:
      return "M/d/yyyy";
    case 32:
      return "dddd, MMMM dd, yyyy";
    case 40:
      return "AM";
    case 41:
      return "PM";
    case 80:
      return "";
    case 81:
      return "-";
    case 89:
      return "en";
    case 90:
      return "US";
    case 0x1003:
      return "h:mm:ss tt";
    case 0x1004:
      return "1252";
    default:
      return nullptr;
  }
}

u32 k_GetLocaleInfoA(u32, u32 lctype, u32 buffer, i32 size) {
  constexpr u32 kReturnNumber = 0x20000000;
  const char* answer = hle_locale_answer(lctype);
  if (!answer) return fail(kErrorInvalidParameter);
  if (lctype & kReturnNumber) {
    if (size <= 3) return 2;
    if (!buffer) return fail(kErrorInvalidParameter);
    // The text answer is parsed as decimal and stored as 32 bits, so item 0x1004 writes the number
    // 1252 instead of its digits.
    wr32(buffer, static_cast<u32>(std::strtoul(answer, nullptr, 10)));
    return 2;
  }
  // Counts the NUL: "USD" needs 4, so a size of 0 returns 4 and a size of 3 fails.
  const i32 needed = static_cast<i32>(std::strlen(answer)) + 1;
  if (size == 0) return static_cast<u32>(needed);
  if (size < needed) return fail(kErrorInsufficientBuffer);
  if (!buffer) return fail(kErrorInvalidParameter);
  guest_copy_in(buffer, answer, static_cast<size_t>(needed));
  return static_cast<u32>(needed);
}

u32 k_GetUserDefaultLCID() { return 0x0409; }
u32 k_GetSystemDefaultLCID() { return 0x0409; }
u32 k_GetThreadLocale() { return 0x0409; }
u32 k_GetUserDefaultLangID() { return 0x0409; }
// 0x0400 and 0x0800 are the Windows identifiers for the user and system default locales.
u32 k_IsValidLocale(u32 locale, u32) { return locale == 0x0409 || locale == 0x0400 || locale == 0x0800; }

namespace {
u32 g_locale_name = 0;  // made once and kept: the guest may hold on to it
}

// Reports a single locale, so the callback's result is not needed to decide whether to go on.
u32 k_EnumSystemLocalesA(u32 callback, u32) {
  if (!g_locale_name) g_locale_name = hle_guest_strdup("00000409");
  if (callback) hle_call_guest(callback, {g_locale_name});
  return 1;
}

namespace {
// After a reset the next enumeration makes a new copy instead of passing on a guest address from
// before it.
void locale_reset() { g_locale_name = 0; }
}  // namespace
TOV_ON_RESET(locale_reset);
