// The device-context calls the window manager makes (BeginPaint and EndPaint).
#pragma once

#include "runtime/types.h"

// A DC on the window surface (every window DC covers the whole window framebuffer); 0 when
// the table is full.
u32 hle_gdi_window_dc();
// Frees a DC's slot.
void hle_gdi_release_dc(u32 hdc);
