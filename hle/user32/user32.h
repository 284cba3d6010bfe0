// The emulated window system's host-facing interface: window records and classes, the one
// message queue and its pump hook, host input injection and read-only window queries.
//
// Windows are host records behind integer handles (0x10000 + 16 x slot); there is no real
// host window behind them. All state is guarded by the machine lock: every function here that
// host code may call from outside the machine enters the machine itself (re-entrant), so the
// screen, host menus and harness may call it from their own threads.
#pragma once

#include "runtime/types.h"

// --- handles and limits --------------------------------------------------------------------
inline constexpr u32 kUserWindows = 2048;  // slots of g_win; slot 0 is never used
inline constexpr u32 kUserClasses = 64;    // entries of g_cls
inline constexpr u32 kUserQueue = 1024;    // entries of g_q
inline constexpr u32 kUserSentSlots = 32;  // cross-thread send slots of g_sent
inline constexpr u32 kUserTimers = 64;     // slots of g_timer
inline constexpr u32 kUserHooks = 16;      // slots of g_hook (hook type + 1)
inline constexpr u32 kUserWindowBase = 0x10000;
inline constexpr u32 kUserDesktop = 0xFFF0;
inline constexpr u32 kUserClassAtomBase = 0xC000;
inline constexpr u32 kUserHookBase = 0x484B0000;
inline constexpr u32 kUserTextMax = 511;  // characters of window text kept

// Built-in window kinds (0 = a class of the game).
enum tov_user_kind : u32 {
  TOV_KIND_GAME = 0,
  TOV_KIND_MDICLIENT = 1,
  TOV_KIND_DIALOG = 2,
  TOV_KIND_BUTTON = 3,
  TOV_KIND_STATIC = 4,
  TOV_KIND_EDIT = 5,
  TOV_KIND_LISTBOX = 6,
  TOV_KIND_COMBOBOX = 7,
  TOV_KIND_SCROLLBAR = 8,
  TOV_KIND_TRACKBAR = 9,
  TOV_KIND_PROGRESS = 10,
  TOV_KIND_HOTKEY = 11,
  TOV_KIND_LISTVIEW = 12,
};

// State of built-in controls (64 bytes); the controls themselves give the words their use.
struct tov_user_control {
  i32 item_height;  // list item height (13 at creation)
  i32 selection;    // current selection (-1 at creation)
  i32 top_index;
  i32 range_min;
  i32 range_max;  // 100 at creation
  i32 position;
  u32 text_limit;  // 0x7FFFFFFE at creation
  u32 check;
  u32 words[8];
};
static_assert(sizeof(tov_user_control) == 64);

// One window (host record in g_win).
struct tov_user_window {
  u32 used;
  u32 cls;  // index into g_cls
  u32 kind;
  u32 destroying;
  u32 hwnd;
  u32 proc;  // GWL_WNDPROC
  u32 parent;
  u32 owner;
  u32 style;
  u32 exstyle;
  u32 id;
  u32 user_data;
  u32 instance;
  u32 font;
  u32 menu;
  u32 thread;  // guest thread id of the creating thread
  i32 x, y, w, h;
  u32 dialog_proc, dialog_result, dialog_user;
  u32 dialog_ended, dialog_code;
  u8 extra[128];
  char text[kUserTextMax + 1];
  u32 update_pending;
  i32 update_rect[4];  // left, top, right, bottom
  u32 created_seq;
  i32 z;  // smaller is nearer the top among siblings
  tov_user_control control;
  i32 combo_field_h, combo_drop_h;
  void* items;
  u32 item_count, item_capacity;
};

// One window class (g_cls).
struct tov_user_class {
  char name[64];
  u32 proc;
  u32 style;
  u32 wnd_extra;
  u32 instance;
  u32 kind;
  // The class menu a top-level window without its own loads: a resource id below 0x10000 in
  // menu_id, else the name in menu_text (copied, as the guest's string may not outlive the call).
  u32 menu_id;
  char menu_text[64];
};

// One queue entry: the first 28 bytes are the guest MSG.
struct tov_user_message {
  u32 hwnd;
  u32 message;  // 0xFFFFFFFF marks a dead entry
  u32 wParam;
  u32 lParam;
  u32 time;
  i32 pt_x, pt_y;
  u32 thread;  // guest thread allowed to retrieve it; 0 = any
};
static_assert(sizeof(tov_user_message) == 32);

// One cross-thread send slot.
struct tov_user_sent_message {
  u32 hwnd, message, wParam, lParam;
  u32 result;
  u32 target_thread;
  i32 state;  // 0 free, 1 pending, 3 being delivered, 2 done
};

// One window timer.
struct tov_user_timer {
  u32 hwnd;
  u32 id;
  u32 interval;  // ms, at least 1
  u32 due;       // hle_ticks_ms, compared as a signed difference
  u32 proc;      // guest timer procedure or 0
  u32 used;
};
static_assert(sizeof(tov_user_timer) == 24);

// One loaded cursor image: 32 rows of 4 bytes per mask, most significant bit leftmost.
struct tov_user_cursor {
  u32 handle;
  i32 hot_x, hot_y;
  u8 and_mask[128];
  u8 xor_mask[128];
};
static_assert(sizeof(tov_user_cursor) == 268);
inline constexpr u32 kUserCursors = 16;

// --- the pump and the message hooks --------------------------------------------------------
// The pump hook runs (inside the machine) whenever a retrieval finds the queue empty; null
// removes it.
void hle_set_pump_hook(void (*pump)());
// Optional observer of every window-procedure call; nothing in the program sets it.
extern void (*hle_proc_hook)(u32 hwnd, u32 message, u32 wParam, u32 lParam);
// SetCursorPos calls this hook with the new position (the screen installs its pointer warp).
extern void (*hle_cursor_hook)(int x, int y);

// --- host calls into the window manager -----------------------------------------------------
// Sends a message to a window (cross-thread sends wait for its thread); 0 for no window.
u32 hle_send(u32 hwnd, u32 message, u32 wParam, u32 lParam);
// Posts into the guest queue; WM_QUIT sets the quit state instead. 1, or 0 when the queue is full.
u32 hle_post_message(u32 hwnd, u32 message, u32 wParam, u32 lParam);
// The oldest queued message (removed), else a pending quit (consumed); 1, or 0 for nothing.
int hle_msg_pop(u32* message, u32* wParam, u32* lParam);
// CreateWindowExA from host code; the new handle or 0.
u32 hle_create_window(u32 exstyle, u32 cls, u32 title, u32 style, i32 x, i32 y, i32 w, i32 h, u32 parent,
                      u32 menu, u32 instance, u32 param);
// Moves every top-level window that covered the old screen onto the new one.
void hle_set_screen_size(int width, int height);
void hle_screen_size(int* width, int* height);

// --- host input injection -------------------------------------------------------------------
// One key transition: key state, latches, WM_(SYS)KEYDOWN/UP to the focus or active window.
int hle_input_key(int down, u32 virtual_key, u32 scan_code);
// Sets or clears a key's down bit only; the address of the 256 key-state bytes.
u8* hle_input_key_state(u32 virtual_key, int down);
// Mouse message (0x200-0x202, 0x204, 0x205, 0x207, 0x208) at screen pixels; 0 when no window
// was hit (nothing posted), else the target window.
u32 hle_input_mouse(u32 message, int x, int y);
void hle_input_cursor(int x, int y);
// The guest's cursor: shown while ShowCursor's counter is 0 or more; the handle SetCursor
// selected last (0 = none); the loaded image with that handle, or null.
int hle_cursor_shown();
u32 hle_current_cursor();
const tov_user_cursor* hle_cursor_image(u32 handle);

// --- read-only window queries ---------------------------------------------------------------
u32 hle_window_at(int x, int y, int* local_x, int* local_y);
u32 hle_focus_window();
int hle_is_window(u32 hwnd);
int hle_window_screen_rect(u32 hwnd, int* left, int* top, int* right, int* bottom);
const char* hle_window_class(u32 hwnd);
u32 hle_window_parent(u32 hwnd);
u32 hle_dialog_item(u32 dialog, u32 id);
u32 hle_window_style(u32 hwnd);
u32 hle_first_hwnd();
void hle_queue_dump();

// --- tests ---------------------------------------------------------------------------------
// The clock of message times and timers (hle_ticks_ms unless a test installs its own).
void hle_user_set_clock(u32 (*ticks_ms)());
// Returns every window-manager table to its start state.
void hle_user32_reset();
