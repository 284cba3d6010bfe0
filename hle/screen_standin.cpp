// Stand-in until the cursor functions of user32 land (weak: theirs wins).
#include "hle/screen_standin.h"

__attribute__((weak)) void (*hle_cursor_hook)(int x, int y) = nullptr;
