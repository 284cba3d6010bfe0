// Stand-in until the device-context layer lands: no DCs exist, so BeginPaint hands out 0.
// Weak, so the real definitions replace these without a change here; delete this file then.
#include "hle/gdi_window.h"

__attribute__((weak)) u32 hle_gdi_window_dc() { return 0; }
__attribute__((weak)) void hle_gdi_release_dc(u32 hdc) {}
