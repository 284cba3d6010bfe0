// The Windows constants that the emulation and the game's Windows side share: window
// messages, styles, show commands, virtual keys and the like, declared once each under their
// Windows names. Constants that one module alone uses stay with it.
#pragma once

#include "runtime/types.h"

// --- window messages -------------------------------------------------------------------------

inline constexpr u32 WM_CREATE = 0x0001;
// Arrives while the child windows still exist; WM_NCDESTROY follows once they are gone.
inline constexpr u32 WM_DESTROY = 0x0002;
inline constexpr u32 WM_MOVE = 0x0003;
// The new client size is packed in lParam: width in the low word, height in the high word.
inline constexpr u32 WM_SIZE = 0x0005;
inline constexpr u32 WM_ACTIVATE = 0x0006;
inline constexpr u32 WM_SETFOCUS = 0x0007;
inline constexpr u32 WM_KILLFOCUS = 0x0008;
inline constexpr u32 WM_ENABLE = 0x000A;
inline constexpr u32 WM_SETTEXT = 0x000C;
inline constexpr u32 WM_GETTEXT = 0x000D;
inline constexpr u32 WM_GETTEXTLENGTH = 0x000E;
// Produced while a window has an invalid region, so a handler that never validates it gets the
// message again and again.
inline constexpr u32 WM_PAINT = 0x000F;
// A request only: the window lives on unless the handler, or the default procedure, destroys it.
inline constexpr u32 WM_CLOSE = 0x0010;
// Ends the message loop by making GetMessage return 0; it is not dispatched to a window procedure.
inline constexpr u32 WM_QUIT = 0x0012;
inline constexpr u32 WM_ERASEBKGND = 0x0014;
inline constexpr u32 WM_SHOWWINDOW = 0x0018;
inline constexpr u32 WM_ACTIVATEAPP = 0x001C;
inline constexpr u32 WM_SETCURSOR = 0x0020;
inline constexpr u32 WM_MOUSEACTIVATE = 0x0021;
inline constexpr u32 WM_GETMINMAXINFO = 0x0024;
inline constexpr u32 WM_DRAWITEM = 0x002B;
inline constexpr u32 WM_MEASUREITEM = 0x002C;
inline constexpr u32 WM_SETFONT = 0x0030;
inline constexpr u32 WM_GETFONT = 0x0031;
inline constexpr u32 WM_WINDOWPOSCHANGING = 0x0046;
inline constexpr u32 WM_NOTIFY = 0x004E;
inline constexpr u32 WM_HELP = 0x0053;
// Comes before WM_CREATE; a zero result makes window creation fail.
inline constexpr u32 WM_NCCREATE = 0x0081;
inline constexpr u32 WM_NCDESTROY = 0x0082;
inline constexpr u32 WM_NCHITTEST = 0x0084;
inline constexpr u32 WM_NCACTIVATE = 0x0086;
inline constexpr u32 WM_GETDLGCODE = 0x0087;
// wParam holds a virtual key, whereas WM_CHAR carries the character that TranslateMessage derives
// from it.
inline constexpr u32 WM_KEYDOWN = 0x0100;
inline constexpr u32 WM_KEYUP = 0x0101;
inline constexpr u32 WM_CHAR = 0x0102;
// Replaces WM_KEYDOWN for keys pressed with Alt held, and for F10 even without Alt.
inline constexpr u32 WM_SYSKEYDOWN = 0x0104;
inline constexpr u32 WM_SYSKEYUP = 0x0105;
inline constexpr u32 WM_SYSCHAR = 0x0106;
inline constexpr u32 WM_INITDIALOG = 0x0110;
// The low word of wParam is the item or control id, the high word the notification code; lParam is
// the control's window, or 0 for a menu.
inline constexpr u32 WM_COMMAND = 0x0111;
inline constexpr u32 WM_SYSCOMMAND = 0x0112;
inline constexpr u32 WM_TIMER = 0x0113;
inline constexpr u32 WM_HSCROLL = 0x0114;
inline constexpr u32 WM_VSCROLL = 0x0115;
inline constexpr u32 WM_MOUSEMOVE = 0x0200;
inline constexpr u32 WM_LBUTTONDOWN = 0x0201;
inline constexpr u32 WM_LBUTTONUP = 0x0202;
// Sent in place of the second WM_LBUTTONDOWN, and only to windows whose class has CS_DBLCLKS.
inline constexpr u32 WM_LBUTTONDBLCLK = 0x0203;
inline constexpr u32 WM_PARENTNOTIFY = 0x0210;
inline constexpr u32 WM_ENTERMENULOOP = 0x0211;
inline constexpr u32 WM_EXITMENULOOP = 0x0212;
inline constexpr u32 WM_CAPTURECHANGED = 0x0215;
inline constexpr u32 WM_MDICREATE = 0x0220;
inline constexpr u32 WM_MDIGETACTIVE = 0x0229;
inline constexpr u32 WM_QUERYNEWPALETTE = 0x030F;
inline constexpr u32 WM_PALETTECHANGED = 0x0311;
inline constexpr u32 MM_MCINOTIFY = 0x03B9;

// Button messages and states.
inline constexpr u32 BM_GETCHECK = 0x00F0;
inline constexpr u32 BM_SETCHECK = 0x00F1;
// Being 0, it leaves the high word of WM_COMMAND's wParam empty: a click on control 5 gives wParam
// 5.
inline constexpr u32 BN_CLICKED = 0;
inline constexpr u32 BST_CHECKED = 1;

// --- window styles, show commands, window longs ---------------------------------------------

inline constexpr u32 WS_TABSTOP = 0x00010000;
inline constexpr u32 WS_CLIPCHILDREN = 0x02000000;
inline constexpr u32 WS_DISABLED = 0x08000000;
inline constexpr u32 WS_VISIBLE = 0x10000000;
inline constexpr u32 WS_MINIMIZE = 0x20000000;
inline constexpr u32 WS_CHILD = 0x40000000;
// Extended styles form a separate word, read through GWL_EXSTYLE, so they must not be mixed with
// the WS_ bits above.
inline constexpr u32 WS_EX_NOPARENTNOTIFY = 0x00000004;
inline constexpr u32 WS_EX_CONTEXTHELP = 0x00000400;

inline constexpr u32 SW_HIDE = 0;
inline constexpr u32 SW_SHOWNORMAL = 1;
inline constexpr u32 SW_SHOWMINIMIZED = 2;
inline constexpr u32 SW_SHOW = 5;
inline constexpr u32 SW_SHOWMINNOACTIVE = 7;
inline constexpr u32 SW_RESTORE = 9;
inline constexpr u32 SW_SHOWDEFAULT = 10;

// Window-long indexes are negative offsets held as u32: -4 becomes 0xFFFFFFFC, so a signed index
// must be cast before it is compared.
inline constexpr u32 GWL_WNDPROC = static_cast<u32>(-4);
inline constexpr u32 GWL_STYLE = static_cast<u32>(-16);
inline constexpr u32 GWL_EXSTYLE = static_cast<u32>(-20);
inline constexpr u32 GWL_USERDATA = static_cast<u32>(-21);

inline constexpr u32 SM_CXSCREEN = 0;
inline constexpr u32 SM_CYSCREEN = 1;
inline constexpr u32 SM_CYMENU = 15;

inline constexpr u32 HTCAPTION = 2;
// The system uses the low four bits of WM_SYSCOMMAND's wParam, so mask with 0xFFF0 first: 0xF142
// then matches 0xF140.
inline constexpr u32 SC_SCREENSAVE = 0xF140;
inline constexpr u32 SC_MONITORPOWER = 0xF170;

// --- menus ----------------------------------------------------------------------------------

inline constexpr u32 MF_BYCOMMAND = 0x0000;
// Zero flags cannot be tested with a bitwise and; an item is enabled or unchecked when MF_GRAYED
// or MF_CHECKED is absent.
inline constexpr u32 MF_ENABLED = 0x0000;
inline constexpr u32 MF_UNCHECKED = 0x0000;
inline constexpr u32 MF_GRAYED = 0x0001;
inline constexpr u32 MF_CHECKED = 0x0008;
inline constexpr u32 MF_POPUP = 0x0010;
inline constexpr u32 MF_END = 0x0080;
// Makes the item argument a zero-based position; without this bit it is a command id.
inline constexpr u32 MF_BYPOSITION = 0x0400;
inline constexpr u32 MF_SEPARATOR = 0x0800;

// --- virtual keys ----------------------------------------------------------------------------

inline constexpr u32 VK_TAB = 0x09;
inline constexpr u32 VK_RETURN = 0x0D;
inline constexpr u32 VK_SHIFT = 0x10;
inline constexpr u32 VK_CONTROL = 0x11;
// The Alt key, despite the name.
inline constexpr u32 VK_MENU = 0x12;
inline constexpr u32 VK_CAPITAL = 0x14;
inline constexpr u32 VK_ESCAPE = 0x1B;
inline constexpr u32 VK_SPACE = 0x20;
inline constexpr u32 VK_END = 0x23;
inline constexpr u32 VK_HOME = 0x24;
inline constexpr u32 VK_LEFT = 0x25;
inline constexpr u32 VK_UP = 0x26;
inline constexpr u32 VK_RIGHT = 0x27;
inline constexpr u32 VK_DOWN = 0x28;
inline constexpr u32 VK_DELETE = 0x2E;
inline constexpr u32 VK_F10 = 0x79;
