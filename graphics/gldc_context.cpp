// The GL context of the fixed-function backend: its own window (shown as the game window
// unless headless) and context, entered around every operation with the caller's put back.
#include <GL/gl.h>

#include <cstdarg>
#include <cstdio>

#include "graphics/packet_gpu_gldc.h"
#include "graphics/renderer.h"
#include "platform/gl_context.h"
#include "runtime/reset.h"

// Keeps one private window and GL context and lends it to the thread for the length of an
// operation. tov_gl_open fills these five entry points and g_gl step by step, and tov_gl_close
// undoes as much as was reached, so it also serves as the cleanup of a failed open. Between them,
// tov_gl_enter notes what the caller had current and tov_gl_leave puts it back; the two share a
// single pair of caller fields, so they must be paired and not nested.
tov_gl_gen_fn tov_gl_gen_framebuffers = nullptr;
tov_gl_gen_fn tov_gl_delete_framebuffers = nullptr;
tov_gl_bind_fn tov_gl_bind_framebuffer = nullptr;
tov_gl_attach_fn tov_gl_attach_texture = nullptr;
tov_gl_status_fn tov_gl_framebuffer_status = nullptr;

namespace {

struct context_state {
  int headless;
  void* window;
  void* context;
  void* caller_window;
  void* caller_context;
  int attached;
  // Set once video start-up succeeds, so that tov_gl_close balances it with one quit even after a
  // later step failed.
  int video_owned;
};
context_state g_gl = {};

void say(char* error, size_t size, const char* format, ...) {
  if (!error || !size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(error, size, format, args);
  va_end(args);
}

// The caller's context back, or the thread's released when it had none.
int restore_caller() {
  return g_gl.caller_context ? tov_glwin_make_current(g_gl.caller_window, g_gl.caller_context)
                             : tov_glwin_make_current(g_gl.window, nullptr);
}

void* load(const char* ext, const char* core) {
  void* p = tov_glwin_proc(ext);
  return p ? p : tov_glwin_proc(core);
}

// Returns 0, -1 when tov_glwin_error holds the reason, or 1 when the message is already written.
// Nothing is undone here: g_gl records how far it got.
int open_steps(char* error, size_t size) {
  if (tov_glwin_video_init() != 0) return -1;
  g_gl.video_owned = 1;
  g_gl.window = tov_glwin_open("Tov - OpenGL 1.2", -1, -1, 640, 480, g_gl.headless, 1);
  if (!g_gl.window) return -1;
  g_gl.context = tov_glwin_create_context(g_gl.window, {1, 2, 0, 0, 0});
  if (!g_gl.context) return -1;
  struct entry {
    void** slot;
    const char *ext, *core;
  };
  const entry entries[] = {
      {reinterpret_cast<void**>(&tov_gl_gen_framebuffers), "glGenFramebuffersEXT", "glGenFramebuffers"},
      {reinterpret_cast<void**>(&tov_gl_delete_framebuffers), "glDeleteFramebuffersEXT",
       "glDeleteFramebuffers"},
      {reinterpret_cast<void**>(&tov_gl_bind_framebuffer), "glBindFramebufferEXT", "glBindFramebuffer"},
      {reinterpret_cast<void**>(&tov_gl_attach_texture), "glFramebufferTexture2DEXT",
       "glFramebufferTexture2D"},
      {reinterpret_cast<void**>(&tov_gl_framebuffer_status), "glCheckFramebufferStatusEXT",
       "glCheckFramebufferStatus"},
  };
  for (const entry& e : entries) {
    *e.slot = load(e.ext, e.core);
    if (!*e.slot) {
      say(error, size, "missing %s", e.core);
      return 1;  // already worded
    }
  }
  if (tov_glwin_swap_interval(g_gl.headless ? 0 : 1) != 0)
    std::fprintf(stderr, "[opengl12] swap control unavailable: %s\n", tov_glwin_error());
  if (restore_caller() != 0) return -1;
  return 0;
}

}  // namespace

void tov_gl_set_headless(int flag) { g_gl.headless = flag; }
int tov_gl_headless() { return g_gl.headless; }

int tov_gl_open(char* error, size_t size) {
  g_gl.caller_window = tov_glwin_current_window();
  g_gl.caller_context = tov_glwin_current_context();
  const int r = open_steps(error, size);
  if (r == 0) {
    if (!g_gl.headless) {
      tov_renderer_device_window(g_gl.window);
      g_gl.attached = 1;
    }
    return 0;
  }
  // Worded before the cleanup below, whose own window calls could replace the error text.
  if (r < 0) say(error, size, "fixed-function GL initialization failed: %s", tov_glwin_error());
  // The new context should not be current when tov_gl_close deletes it.
  if (g_gl.context && restore_caller() != 0)
    std::fprintf(stderr, "[opengl12] caller context restore failed: %s\n", tov_glwin_error());
  tov_gl_close();
  return -1;
}

// The renderer lets go of the window before it is destroyed, the context goes before its window,
// and video quits last. The headless flag stays for the next open.
void tov_gl_close() {
  if (g_gl.attached) {
    tov_renderer_device_window(nullptr);
    g_gl.attached = 0;
  }
  tov_glwin_delete_context(g_gl.context);
  tov_glwin_destroy(g_gl.window);
  g_gl.context = nullptr;
  g_gl.window = nullptr;
  tov_gl_gen_framebuffers = nullptr;
  tov_gl_delete_framebuffers = nullptr;
  tov_gl_bind_framebuffer = nullptr;
  tov_gl_attach_texture = nullptr;
  tov_gl_framebuffer_status = nullptr;
  if (g_gl.video_owned) {
    tov_glwin_video_quit();
    g_gl.video_owned = 0;
  }
}

int tov_gl_enter(char* error, size_t size) {
  // Overwrites the previous caller: a second enter before the leave would record the backend's own
  // context here, and the caller's would be lost.
  g_gl.caller_window = tov_glwin_current_window();
  g_gl.caller_context = tov_glwin_current_context();
  if (tov_glwin_make_current(g_gl.window, g_gl.context) != 0) {
    say(error, size, "cannot acquire fixed-function GL context: %s", tov_glwin_error());
    return -1;
  }
  return 0;
}

int tov_gl_leave(char* error, size_t size) {
  if (restore_caller() != 0) {
    say(error, size, "cannot release fixed-function GL context: %s", tov_glwin_error());
    return -1;
  }
  return 0;
}

int tov_gl_submit() {
  // Blocks until GL has completed all earlier commands, not merely accepted them.
  glFinish();
  return 0;
}

int tov_gl_swap() {
  tov_glwin_swap(g_gl.window);
  return 0;
}

int tov_gl_width() {
  int w = 0, h = 0;
  tov_glwin_drawable_size(g_gl.window, &w, &h);
  return w;
}

int tov_gl_height() {
  int w = 0, h = 0;
  tov_glwin_drawable_size(g_gl.window, &w, &h);
  return h;
}

int tov_gl_fbo_top() { return 0; }

namespace {
// Reset touches the flag alone; an open window and context stay until tov_gl_close.
void gl_context_reset() { g_gl.headless = 0; }
TOV_ON_RESET(gl_context_reset);
}  // namespace
