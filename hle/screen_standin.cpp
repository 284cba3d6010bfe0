// Stand-ins until the window system lands (weak: its definitions win); they do nothing.
#include "hle/screen_standin.h"

__attribute__((weak)) void (*hle_cursor_hook)(int x, int y) = nullptr;

__attribute__((weak)) void hle_set_pump_hook(void (*)()) {}
__attribute__((weak)) u32 hle_post_message(u32, u32, u32, u32) { return 0; }
__attribute__((weak)) void hle_set_screen_size(int, int) {}
__attribute__((weak)) int hle_input_key(int, u32, u32) { return 0; }
__attribute__((weak)) u32 hle_input_mouse(u32, int, int) { return 0; }
__attribute__((weak)) u32 hle_current_cursor() { return 0; }
__attribute__((weak)) const tov_user_cursor* hle_cursor_image(u32) { return nullptr; }
__attribute__((weak)) u32 hle_first_hwnd() { return 0; }
