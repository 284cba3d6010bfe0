// The window manager's return to its start state, for tests that reset it alone.
#include "hle/user32/user32.h"

void user_windows_reset();
void user_queue_reset();
void user_paint_reset();
void user_input_reset();

void hle_user32_reset() {
  user_windows_reset();
  user_queue_reset();
  user_paint_reset();
  user_input_reset();
}
