// comctl32, version and shell32 functions and advapi32's GetUserNameA: none has real work to do
// here, so each answers with a fixed value that keeps the game's code paths going.
#pragma once

#include "runtime/types.h"

// comctl32
u32 c_InitCommonControls();
u32 c_InitCommonControlsEx(u32 init);
u32 c_DllGetVersion(u32 info);
// The ImageList drag functions, one per argument count.
u32 c_ret0_0();
u32 c_ret0_1(u32);
u32 c_ret0_2(u32, u32);
u32 c_ret0_3(u32, u32, u32);
u32 c_ret0_4(u32, u32, u32, u32);

// version
u32 v_GetFileVersionInfoSizeA(u32 file, u32 handle);
u32 v_GetFileVersionInfoA(u32 file, u32 handle, u32 size, u32 data);
u32 v_VerQueryValueA(u32 block, u32 sub_block, u32 buffer, u32 length);

// shell32
u32 s_FindExecutableA(u32 file, u32 folder, u32 result);
u32 s_ShellExecuteA(u32 window, u32 operation, u32 file, u32 parameters, u32 folder, u32 show);

// advapi32
u32 r_GetUserNameA(u32 buffer, u32 size);
