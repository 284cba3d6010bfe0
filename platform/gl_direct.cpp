/*
 * Resolves the GLX calls from the loaded GL library and uses them to switch contexts without SDL.
 * Opening records the display, drawable and context current at that moment; enter saves the
 * caller's set and switches to the recorded one, and leave switches back. There is room for one
 * saved caller, so each successful enter needs its leave before the next.
 */
#include "platform/gl_direct.h"

#include <GL/glx.h>
#include <dlfcn.h>

#include <cstdlib>

struct tov_gl_direct {
  void* library;
  Bool (*make_current)(Display*, GLXDrawable, GLXContext);
  GLXContext (*current_context)();
  Display* (*current_display)();
  GLXDrawable (*current_drawable)();
  GLXDrawable (*current_read_drawable)();
  // What enter switches to. Closing frees neither the window nor the context, so both must outlive
  // this record.
  Display* display;
  GLXDrawable drawable;
  GLXContext context;
  // What enter found current (no context: none).
  Display* caller_display;
  GLXDrawable caller_drawable;
  GLXContext caller_context;
};

namespace {

template <typename F>
bool load(void* library, const char* name, F* out) {
  *out = reinterpret_cast<F>(dlsym(library, name));
  return *out != nullptr;
}

}  // namespace

tov_gl_direct* tov_gl_direct_open(void* context) {
  if (!context) return nullptr;
  // Only a GL library already in the process; whether its GLX holds SDL's contexts is proven
  // below.
  void* library = dlopen("libGL.so.1", RTLD_NOW | RTLD_NOLOAD);
  // A successful dlopen holds a reference to the library even with RTLD_NOLOAD, so each later exit
  // pairs it with dlclose.
  if (!library) return nullptr;
  auto* d = static_cast<tov_gl_direct*>(std::calloc(1, sizeof(tov_gl_direct)));
  // A failed allocation also ends up here as not loaded, and the test below then stops before it
  // calls through a missing pointer.
  const bool loaded = d && load(library, "glXMakeCurrent", &d->make_current) &&
                      load(library, "glXGetCurrentContext", &d->current_context) &&
                      load(library, "glXGetCurrentDisplay", &d->current_display) &&
                      load(library, "glXGetCurrentDrawable", &d->current_drawable) &&
                      load(library, "glXGetCurrentReadDrawable", &d->current_read_drawable);
  // SDL's context is a GLX context exactly when GLX holds it current now.
  if (!loaded || d->current_context() != static_cast<GLXContext>(context) || !d->current_display() ||
      !d->current_drawable() || d->current_read_drawable() != d->current_drawable()) {
    std::free(d);
    dlclose(library);
    return nullptr;
  }
  d->library = library;
  d->display = d->current_display();
  d->drawable = d->current_drawable();
  d->context = static_cast<GLXContext>(context);
  return d;
}

void tov_gl_direct_close(tov_gl_direct* d) {
  if (!d) return;
  dlclose(d->library);
  std::free(d);
}

int tov_gl_direct_enter(tov_gl_direct* d, void* sdl_context) {
  const GLXContext now = d->current_context();
  // Null on both sides passes: the thread then has no context, and leave will release instead of
  // restore.
  if (now != static_cast<GLXContext>(sdl_context)) return -1;
  Display* display = nullptr;
  GLXDrawable drawable = None;
  if (now) {
    display = d->current_display();
    drawable = d->current_drawable();
    if (d->current_read_drawable() != drawable) return -1;  // not a switch SDL makes
  }
  // GLX keeps what was current when it refuses.
  if (!d->make_current(d->display, d->drawable, d->context)) return -1;
  // Stored only after the switch succeeded, so a refused enter does not disturb the saved caller.
  d->caller_display = display;
  d->caller_drawable = drawable;
  d->caller_context = now;
  return 0;
}

int tov_gl_direct_leave(tov_gl_direct* d) {
  // Without a caller context no caller display was saved, so the release goes through the recorded
  // display.
  const Bool ok = d->caller_context
                      ? d->make_current(d->caller_display, d->caller_drawable, d->caller_context)
                      : d->make_current(d->display, None, nullptr);
  return ok ? 0 : -1;
}
