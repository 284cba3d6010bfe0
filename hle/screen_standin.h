// Stand-ins until the window system lands its host interface: the declarations match its own,
// the weak definitions in screen_standin.cpp give way to the real ones. Remove with them.
#pragma once

#include "runtime/types.h"

struct tov_user_cursor {
  u32 handle;
  i32 hot_x, hot_y;
  u8 and_mask[128];
  u8 xor_mask[128];
};

void hle_set_pump_hook(void (*pump)());
u32 hle_post_message(u32 hwnd, u32 message, u32 wParam, u32 lParam);
void hle_set_screen_size(int width, int height);
int hle_input_key(int down, u32 virtual_key, u32 scan_code);
u32 hle_input_mouse(u32 message, int x, int y);
u32 hle_current_cursor();
const tov_user_cursor* hle_cursor_image(u32 handle);
u32 hle_first_hwnd();
extern void (*hle_cursor_hook)(int x, int y);
