/*
 * Wraps SDL's window, context and swap calls so that callers need no SDL types. A device starts
 * video if it needs to, opens a window, creates a context on it, then draws and swaps; window and
 * context are destroyed by separate calls. The calls that return an int give 0 or -1, and the
 * reason for an SDL failure is read from SDL's error text.
 */
#include "platform/gl_context.h"

#include <SDL.h>

#include "platform/screen.h"

void* tov_glwin_current_window() { return SDL_GL_GetCurrentWindow(); }
void* tov_glwin_current_context() { return SDL_GL_GetCurrentContext(); }

int tov_glwin_make_current(void* window, void* context) {
  return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), static_cast<SDL_GLContext>(context)) == 0 ? 0
                                                                                                        : -1;
}

void* tov_glwin_open(const char* title, int x, int y, int width, int height, int hidden, int resizable) {
  u32 flags = SDL_WINDOW_OPENGL;
  if (hidden) flags |= SDL_WINDOW_HIDDEN;
  if (resizable) flags |= SDL_WINDOW_RESIZABLE;
  // Each axis is decided by itself: x = -1 with y = 40 centres the window horizontally only.
  const int px = x < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : x;
  const int py = y < 0 ? static_cast<int>(SDL_WINDOWPOS_CENTERED) : y;
  return tov_app_window(title, px, py, width, height, flags);
}

void tov_glwin_destroy(void* window) {
  if (window) SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void* tov_glwin_create_context(void* window, const tov_glwin_request& r) {
  // SDL reads these attributes while it creates the context, so they have to be set first.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, r.major);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, r.minor);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, r.core ? SDL_GL_CONTEXT_PROFILE_CORE : 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, r.depth_bits);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, r.stencil_bits);
  SDL_GLContext c = SDL_GL_CreateContext(static_cast<SDL_Window*>(window));
  // Runs after a failed creation too, so a refused request leaves nothing behind.
  SDL_GL_ResetAttributes();
  return c;
}

void tov_glwin_delete_context(void* context) {
  if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

// Applies to the context current on this thread, so one must be current first.
int tov_glwin_swap_interval(int interval) { return SDL_GL_SetSwapInterval(interval) == 0 ? 0 : -1; }
void tov_glwin_swap(void* window) { SDL_GL_SwapWindow(static_cast<SDL_Window*>(window)); }

void tov_glwin_drawable_size(void* window, int* width, int* height) {
  SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), width, height);
}

void* tov_glwin_proc(const char* name) { return SDL_GL_GetProcAddress(name); }

int tov_glwin_video_init() { return tov_app_video_init(); }
void tov_glwin_video_quit() { SDL_QuitSubSystem(SDL_INIT_VIDEO); }

const char* tov_glwin_error() { return SDL_GetError(); }
