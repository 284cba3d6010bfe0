// Modal message boxes of the desktop, with standard error in their place where none can be
// shown (no display).
#pragma once

// An error box with an OK button.
void tov_message_box_error(const char* title, const char* text);
// An information box with OK and Cancel: 1 for OK, 0 for Cancel or a closed box; where no box
// can be shown the text goes to standard error and the answer is 1.
int tov_message_box_ok_cancel(const char* title, const char* text);
