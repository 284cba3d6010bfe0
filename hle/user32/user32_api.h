// The emulated user32 functions the guest calls (through the user32 shim table).
#pragma once

#include "runtime/types.h"

// Windows and classes.
u32 u_RegisterClassA(u32 wndclass);
u32 u_RegisterClassExA(u32 wndclass);
u32 u_GetClassInfoA(u32 instance, u32 cls, u32 wndclass);
u32 u_GetClassNameA(u32 hwnd, u32 buffer, i32 size);
// Takes the same twelve arguments in the same order as hle_create_window, which is the entry for
// host code. As in Windows, cls may be a class atom instead of the address of a name.
u32 u_CreateWindowExA(u32 exstyle, u32 cls, u32 title, u32 style, i32 x, i32 y, i32 w, i32 h, u32 parent,
                      u32 menu, u32 instance, u32 param);
u32 u_DestroyWindow(u32 hwnd);
u32 u_CloseWindow(u32 hwnd);
u32 u_IsWindow(u32 hwnd);
u32 u_IsWindowEnabled(u32 hwnd);
u32 u_IsWindowVisible(u32 hwnd);
u32 u_GetParent(u32 hwnd);
u32 u_GetWindow(u32 hwnd, u32 cmd);
u32 u_GetTopWindow(u32 hwnd);
u32 u_BringWindowToTop(u32 hwnd);
// Windows passes the POINT by value, which takes two argument words; x and y must therefore stay
// two separate parameters.
u32 u_ChildWindowFromPoint(u32 hwnd, i32 x, i32 y);
u32 u_ChildWindowFromPointEx(u32 hwnd, i32 x, i32 y, u32 flags);
u32 u_EnumChildWindows(u32 parent, u32 proc, u32 lParam);
u32 u_FindWindowA(u32 cls, u32 title);
// The index is signed because the GWL_ values are negative (GWL_WNDPROC is -4), while values from
// 0 up are byte offsets into the window's extra bytes.
u32 u_GetWindowLongA(u32 hwnd, i32 index);
u32 u_SetWindowLongA(u32 hwnd, i32 index, u32 value);
u32 u_GetWindowTextA(u32 hwnd, u32 buffer, i32 size);
u32 u_SetWindowTextA(u32 hwnd, u32 text);
u32 u_GetWindowTextLengthA(u32 hwnd);
u32 u_ShowWindow(u32 hwnd, i32 cmd);
u32 u_EnableWindow(u32 hwnd, u32 enable);
u32 u_UpdateWindow(u32 hwnd);
u32 u_RedrawWindow(u32 hwnd, u32 rect, u32 region, u32 flags);
u32 u_SetWindowPos(u32 hwnd, u32 after, i32 x, i32 y, i32 cx, i32 cy, u32 flags);
u32 u_MoveWindow(u32 hwnd, i32 x, i32 y, i32 w, i32 h, u32 repaint);
u32 u_BeginDeferWindowPos(i32 count);
// In the Windows protocol the returned handle replaces info in the next call, and the last one
// goes to u_EndDeferWindowPos.
u32 u_DeferWindowPos(u32 info, u32 hwnd, u32 after, i32 x, i32 y, i32 cx, i32 cy, u32 flags);
u32 u_EndDeferWindowPos(u32 info);
u32 u_DefWindowProcA(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 u_DefMDIChildProcA(u32 hwnd, u32 message, u32 wParam, u32 lParam);
// Has the client window as an extra second argument, so it does not have the four-argument shape
// of a window procedure.
u32 u_DefFrameProcA(u32 hwnd, u32 client, u32 message, u32 wParam, u32 lParam);
// Has the same four arguments as the p_ procedures of the built-in controls.
u32 p_DefWindowProc(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 u_GetWindowContextHelpId(u32 hwnd);

// Messages.
u32 u_PostMessageA(u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 u_PostThreadMessageA(u32 thread, u32 message, u32 wParam, u32 lParam);
void u_PostQuitMessage(u32 code);
u32 u_SendMessageA(u32 hwnd, u32 message, u32 wParam, u32 lParam);
// msg is the guest address of a MSG, the first 28 bytes of tov_user_message. In Windows, first and
// last both 0 mean no message filter.
u32 u_GetMessageA(u32 msg, u32 hwnd, u32 first, u32 last);
u32 u_PeekMessageA(u32 msg, u32 hwnd, u32 first, u32 last, u32 remove);
u32 u_WaitMessage();
u32 u_MsgWaitForMultipleObjects(u32 count, u32 handles, u32 wait_all, u32 timeout, u32 wake_mask);
u32 u_DispatchMessageA(u32 msg);
// The procedure comes first, followed by the four arguments it is to receive.
u32 u_CallWindowProcA(u32 proc, u32 hwnd, u32 message, u32 wParam, u32 lParam);
u32 u_TranslateMessage(u32 msg);
u32 u_ToAscii(u32 vk, u32 scan, u32 key_state, u32 out, u32 flags);
u32 u_MapVirtualKeyA(u32 code, u32 type);
u32 u_SetMessageQueue(i32 size);
// Takes a host bool, unlike the guest-facing functions around it, whose arguments are 32-bit
// words.
u32 user_vk_char(u32 vk, bool shift);

// Timers, hooks, painting and coordinates.
u32 u_SetTimer(u32 hwnd, u32 id, u32 elapse, u32 proc);
u32 u_KillTimer(u32 hwnd, u32 id);
// The type is signed because WH_MSGFILTER is -1; the hook table is indexed by type + 1, which puts
// that hook in slot 0.
u32 u_SetWindowsHookExA(i32 type, u32 proc, u32 module, u32 thread);
u32 u_UnhookWindowsHookEx(u32 hook);
u32 u_CallNextHookEx(u32 hook, i32 code, u32 wParam, u32 lParam);
u32 u_InvalidateRect(u32 hwnd, u32 rect, u32 erase);
u32 u_ValidateRect(u32 hwnd, u32 rect);
u32 u_GetUpdateRect(u32 hwnd, u32 rect, u32 erase);
u32 u_BeginPaint(u32 hwnd, u32 paint);
u32 u_EndPaint(u32 hwnd, u32 paint);
u32 u_GetClientRect(u32 hwnd, u32 rect);
u32 u_GetWindowRect(u32 hwnd, u32 rect);
u32 u_ClientToScreen(u32 hwnd, u32 point);
u32 u_ScreenToClient(u32 hwnd, u32 point);
// points is the address of count consecutive POINT records of 8 bytes each.
u32 u_MapWindowPoints(u32 from, u32 to, u32 points, u32 count);

// Input state and other services.
u32 u_GetFocus();
u32 u_SetFocus(u32 hwnd);
u32 u_GetCapture();
// The button and trackbar procedures call this on a press, so that the button-up reaches them even
// when the pointer has left the control.
u32 u_SetCapture(u32 hwnd);
// The controls clear their pushed state before they call this, and look their window up again
// afterwards.
u32 u_ReleaseCapture();
u32 u_GetActiveWindow();
u32 u_GetForegroundWindow();
u32 u_SetActiveWindow(u32 hwnd);
u32 u_SetForegroundWindow(u32 hwnd);
u32 u_GetDesktopWindow();
u32 u_GetKeyState(i32 vk);
u32 u_GetAsyncKeyState(i32 vk);
// As in Windows, the buffer must hold 256 bytes, one for each virtual key.
u32 u_GetKeyboardState(u32 buffer);
u32 u_GetKeyNameTextA(u32 lParam, u32 buffer, i32 size);
u32 u_GetSysColor(i32 index);
u32 u_GetSystemMetrics(i32 index);
u32 u_MessageBoxA(u32 hwnd, u32 text, u32 caption, u32 type);
u32 u_MessageBoxIndirectA(u32 params);
// The POINT arrives by value as two words, as in u_ChildWindowFromPoint.
u32 u_WindowFromPoint(i32 x, i32 y);

// Answered with a constant.
u32 u_TranslateAcceleratorA(u32 hwnd, u32 table, u32 msg);
u32 u_WaitForInputIdle(u32 process, u32 ms);
u32 u_TrackPopupMenu(u32 menu, u32 flags, i32 x, i32 y, i32 reserved, u32 hwnd, u32 rect);
u32 u_WinHelpA(u32 hwnd, u32 file, u32 command, u32 data);
u32 u_ImmGetContext(u32 hwnd);
u32 u_ImmAssociateContext(u32 hwnd, u32 context);
u32 u_ImmNotifyIME(u32 context, u32 action, u32 index, u32 value);
u32 u_ImmGetCompositionStringA(u32 context, u32 index, u32 buffer, u32 length);
u32 u_ImmGetCandidateListA(u32 context, u32 index, u32 list, u32 length);
u32 u_CloseClipboard();
u32 u_OpenClipboard(u32 hwnd);
u32 u_RegisterHotKey(u32 hwnd, i32 id, u32 modifiers, u32 vk);
u32 u_UnregisterHotKey(u32 hwnd, i32 id);
u32 u_AdjustWindowRect(u32 rect, u32 style, u32 menu);
u32 u_AdjustWindowRectEx(u32 rect, u32 style, u32 menu, u32 exstyle);
u32 u_HiliteMenuItem(u32 hwnd, u32 menu, u32 item, u32 flags);
u32 u_ClipCursor(u32 rect);
u32 u_MessageBeep(u32 type);
u32 u_LockWindowUpdate(u32 hwnd);
u32 u_DrawMenuBar(u32 hwnd);
u32 u_ImmSetOpenStatus(u32 context, u32 open);
u32 u_ImmReleaseContext(u32 hwnd, u32 context);
u32 u_LoadIconA(u32 instance, u32 name);
u32 u_LoadAcceleratorsA(u32 instance, u32 name);
