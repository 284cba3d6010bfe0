// Emulated kernel32: code pages, the one locale (English (United States), code page 1252) and
// character classification.
#pragma once

#include "runtime/types.h"

// English day names Monday..Sunday and month names January..December.
extern const char* const g_day[7];
extern const char* const g_mon[12];

// Unicode values of the Windows-1252 bytes 0x80-0x9F (unassigned bytes map to themselves).
extern const u16 g_cp1252_hi[32];

// Byte case maps of code page 1252.
u8 hle_cp1252_lower(u8 c);
u8 hle_cp1252_upper(u8 c);
// CT_CTYPE1 class bits of a code page 1252 byte.
u16 hle_cp1252_ctype1(u8 c);

u32 k_GetACP();
u32 k_GetOEMCP();
u32 k_IsValidCodePage(u32 code_page);
u32 k_GetCPInfo(u32 code_page, u32 record);
u32 k_MultiByteToWideChar(u32 code_page, u32 flags, u32 source, i32 source_length, u32 destination,
                          i32 destination_length);
u32 k_WideCharToMultiByte(u32 code_page, u32 flags, u32 source, i32 source_length, u32 destination,
                          i32 destination_size, u32 default_char, u32 used_default);
u32 k_GetStringTypeA(u32 locale, u32 type, u32 source, i32 count, u32 output);
u32 k_GetStringTypeExA(u32 locale, u32 type, u32 source, i32 count, u32 output);
u32 k_LCMapStringA(u32 locale, u32 flags, u32 source, i32 source_length, u32 destination,
                   i32 destination_size);
u32 k_CompareStringA(u32 locale, u32 flags, u32 string1, i32 length1, u32 string2, i32 length2);
u32 k_GetLocaleInfoA(u32 locale, u32 lctype, u32 buffer, i32 size);
u32 k_GetUserDefaultLCID();
u32 k_GetSystemDefaultLCID();
u32 k_GetThreadLocale();
u32 k_GetUserDefaultLangID();
u32 k_IsValidLocale(u32 locale, u32 flags);
u32 k_EnumSystemLocalesA(u32 callback, u32 flags);

// The answer of GetLocaleInfoA for an LCTYPE (top four bits ignored), or null.
const char* hle_locale_answer(u32 lctype);
