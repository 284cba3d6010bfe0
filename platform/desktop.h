// Desktop settings the program changes while it runs.
#pragma once

// 1 when the desktop's screen saver may start.
int tov_screensaver_enabled();
void tov_screensaver_enable(int on);
