// Shared state and helpers of the emulated user32 modules (windows, queue, timers and
// painting, input). Everything here runs inside the machine.
#pragma once

#include "hle/user32/user32.h"
#include "runtime/guest_mem.h"
#include "runtime/types.h"
#include "runtime/win32_constants.h"
#include "runtime/win32_records.h"

inline constexpr u32 kDeadMessage = 0xFFFFFFFF;  // a queue entry taken out

// --- module state ---------------------------------------------------------------------------
extern tov_user_window g_win[kUserWindows];
extern tov_user_class g_cls[kUserClasses];
extern u32 g_ncls;
extern u32 g_focus, g_capture, g_active;
extern u32 g_seq;
extern int g_screen_w, g_screen_h;

extern tov_user_message g_q[kUserQueue];
extern u32 g_qn;
extern u32 g_quit, g_quit_code;
extern tov_user_sent_message g_sent[kUserSentSlots];
extern void (*g_pump)();

extern tov_user_timer g_timer[kUserTimers];
extern u32 g_hook[kUserHooks];

extern u8 g_keys[256];
extern u8 g_pressed[256];
extern u32 hle_lbutton_reads;
extern i32 g_cursor_x, g_cursor_y;
extern i32 g_cursor_shown;
extern u32 g_current_cursor;
extern tov_user_cursor g_cursors[kUserCursors];
extern u32 g_ncursors;

// --- helpers ---------------------------------------------------------------------------------
u32 user_now();

// The live record of a handle, or null.
tov_user_window* user_window(u32 hwnd);
inline u32 user_slot_handle(u32 slot) { return kUserWindowBase + 16 * slot; }
// hwnd is `ancestor` or lies below it (through parents).
bool user_is_self_or_descendant(u32 hwnd, u32 ancestor);
// WS_VISIBLE on the window and every ancestor.
bool user_visible_chain(const tov_user_window* w);
// Sum of x and y over the window and its live ancestors.
void user_screen_origin(const tov_user_window* w, i32* x, i32* y);

// Copies s cut to a guest buffer of `size` bytes (terminator included); the characters copied,
// 0 for a size of 0 or a buffer outside guest memory.
u32 user_copy_cut(u32 buffer, u32 size, const char* s);

// Window management (windows module).
u32 user_create_window(u32 exstyle, u32 cls, u32 title, u32 style, i32 x, i32 y, i32 w, i32 h, u32 parent,
                       u32 menu, u32 instance, u32 param);
void user_destroy_window(u32 hwnd);
u32 user_def_proc(u32 hwnd, u32 message, u32 wParam, u32 lParam);
void user_set_focus(u32 hwnd);
void user_free_items(tov_user_window* w);

// Queue (queue module).
u32 user_queue_push(u32 hwnd, u32 message, u32 wParam, u32 lParam);
// Releases the machine until a wake-up after `seen` (hle_wake_seen), a timer's due time or
// longest_us, whichever comes first.
void user_wait_for_messages(u64 seen, u64 longest_us);
u32 user_call_proc(u32 proc, u32 hwnd, u32 message, u32 wParam, u32 lParam);
void user_deliver_sent();
void user_queue_kill_window(u32 hwnd);

// Timers and painting (paint module).
void user_timers_free_window(u32 hwnd);
void user_invalidate_rect(tov_user_window* w, i32 left, i32 top, i32 right, i32 bottom);
void user_invalidate(tov_user_window* w);
void user_uncover(tov_user_window* w);
void user_flag_whole(tov_user_window* w);
// After a WM_PAINT: a built-in class's update is done; a game window ends its own through
// BeginPaint or ValidateRect.
void user_paint_done(u32 hwnd);
