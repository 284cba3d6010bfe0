// kernel32: classic INI profile files read and written directly on the text file the guest
// names, found through the guest path mapping.
#pragma once

#include "runtime/types.h"

u32 k_GetPrivateProfileStringA(u32 section, u32 key, u32 default_value, u32 buffer, u32 size, u32 file);
u32 k_GetPrivateProfileIntA(u32 section, u32 key, i32 default_value, u32 file);
u32 k_WritePrivateProfileStringA(u32 section, u32 key, u32 value, u32 file);
