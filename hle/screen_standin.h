// Stand-in until the cursor functions of user32 land: SetCursorPos calls this hook (the screen
// installs its pointer warp). The weak definition gives way to the real one. Remove with it.
#pragma once

extern void (*hle_cursor_hook)(int x, int y);
