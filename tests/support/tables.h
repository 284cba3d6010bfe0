// The library tables by their symbols, for tests that look at their rows. The program itself
// finds them by name (hle_table) in the order its start-up fixes.
#pragma once

#include "runtime/hle.h"

extern const tov_hle_export win32hle_kernel32[];
extern const tov_hle_export win32hle_kernel32_ext[];
extern const tov_hle_export win32hle_kernel32_crt[];
extern const tov_hle_export win32hle_module[];
extern const tov_hle_export win32hle_gdidc[];
extern const tov_hle_export win32hle_gdi32[];
extern const tov_hle_export win32hle_user32[];
extern const tov_hle_export win32hle_winmm[];
extern const tov_hle_export win32hle_lz32[];
extern const tov_hle_export win32hle_ole32[];
extern const tov_hle_export win32hle_storage[];
extern const tov_hle_export win32hle_advapi32[];
extern const tov_hle_export win32hle_dsound[];
