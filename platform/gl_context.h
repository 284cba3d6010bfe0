// OpenGL windows and contexts through SDL, for the packet-GPU devices that draw with GL on
// the machine's thread. Windows and contexts are opaque pointers; null means none.
#pragma once

#include "platform/types.h"

struct tov_glwin_request {
  int major, minor;
  int core;  // 1: core profile, 0: no profile mask
  int depth_bits, stencil_bits;
};

// What is current on this thread.
void* tov_glwin_current_window();
void* tov_glwin_current_context();
// Makes context current on window; a null context releases the thread's context. 0 or -1.
int tov_glwin_make_current(void* window, void* context);

// A window for GL (made with tov_app_window, so it carries the icon); x, y < 0 centre it.
void* tov_glwin_open(const char* title, int x, int y, int width, int height, int hidden, int resizable);
void tov_glwin_destroy(void* window);
// Creates a context of the requested kind on window (current afterwards on success); the
// attributes are set back to SDL's defaults so later windows are not affected.
void* tov_glwin_create_context(void* window, const tov_glwin_request& request);
void tov_glwin_delete_context(void* context);

int tov_glwin_swap_interval(int interval);
void tov_glwin_swap(void* window);
void tov_glwin_drawable_size(void* window, int* width, int* height);
void* tov_glwin_proc(const char* name);

// Starts and stops SDL video for a device that needs it on its own; 0 or -1.
int tov_glwin_video_init();
void tov_glwin_video_quit();

// SDL's last error text.
const char* tov_glwin_error();
