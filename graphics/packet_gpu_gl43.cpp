// The OpenGL 4.3 compute packet backend. It works in a context of its own on a hidden 1x1
// window and gives the caller's context back before every return; GL errors are read while
// its own context is still current.
#include "graphics/packet_gpu_gl43.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "graphics/display_packet.h"
#include "graphics/renderer.h"
#include "graphics/video_memory.h"
#include "platform/gl_context.h"
#include "platform/gl_direct.h"
#include "runtime/reset.h"

namespace {

// The included text must be a valid initialiser for a char array. It is passed to GL without a
// length, so it has to end in a NUL, as a string literal does. build_program uses it unless a
// replacement source was set.
const char kShader[] =
#include "packet_gl43_comp.inc"
    ;

// One list, expanded twice: in gl_functions to declare a pointer for each entry, and in open_steps
// to load it and fail by name when it is missing. A GL call added here gets both. glGetError and
// glGetString stay outside the list and are loaded after it, with a message of their own.
#define TOV_GL43_FUNCTIONS(X)                          \
  X(PFNGLGENBUFFERSPROC, glGenBuffers)                 \
  X(PFNGLDELETEBUFFERSPROC, glDeleteBuffers)           \
  X(PFNGLBINDBUFFERPROC, glBindBuffer)                 \
  X(PFNGLBUFFERDATAPROC, glBufferData)                 \
  X(PFNGLBUFFERSUBDATAPROC, glBufferSubData)           \
  X(PFNGLGETBUFFERSUBDATAPROC, glGetBufferSubData)     \
  X(PFNGLMAPBUFFERRANGEPROC, glMapBufferRange)         \
  X(PFNGLUNMAPBUFFERPROC, glUnmapBuffer)               \
  X(PFNGLBINDBUFFERBASEPROC, glBindBufferBase)         \
  X(PFNGLCREATESHADERPROC, glCreateShader)             \
  X(PFNGLSHADERSOURCEPROC, glShaderSource)             \
  X(PFNGLCOMPILESHADERPROC, glCompileShader)           \
  X(PFNGLGETSHADERIVPROC, glGetShaderiv)               \
  X(PFNGLGETSHADERINFOLOGPROC, glGetShaderInfoLog)     \
  X(PFNGLDELETESHADERPROC, glDeleteShader)             \
  X(PFNGLCREATEPROGRAMPROC, glCreateProgram)           \
  X(PFNGLATTACHSHADERPROC, glAttachShader)             \
  X(PFNGLLINKPROGRAMPROC, glLinkProgram)               \
  X(PFNGLGETPROGRAMIVPROC, glGetProgramiv)             \
  X(PFNGLGETPROGRAMINFOLOGPROC, glGetProgramInfoLog)   \
  X(PFNGLDELETEPROGRAMPROC, glDeleteProgram)           \
  X(PFNGLUSEPROGRAMPROC, glUseProgram)                 \
  X(PFNGLGETUNIFORMLOCATIONPROC, glGetUniformLocation) \
  X(PFNGLUNIFORM1UIPROC, glUniform1ui)                 \
  X(PFNGLUNIFORM1IPROC, glUniform1i)                   \
  X(PFNGLDISPATCHCOMPUTEPROC, glDispatchCompute)       \
  X(PFNGLMEMORYBARRIERPROC, glMemoryBarrier)

using get_error_fn = GLenum(APIENTRYP)();
using get_string_fn = const GLubyte*(APIENTRYP)(GLenum);

// Entry points are looked up while the backend's context is current. close_device wipes them with
// the rest of the state, so the next opening loads them anew.
struct gl_functions {
#define TOV_GL43_FIELD(type, name) type name;
  TOV_GL43_FUNCTIONS(TOV_GL43_FIELD)
#undef TOV_GL43_FIELD
  get_error_fn glGetError;
  get_string_fn glGetString;
};

// The one device that all targets share. It opens with the first gl43_create and closes when the
// last target goes, or when the creation that opened it fails. All zero means closed: gl43_create
// looks at context to decide whether to open.
struct device_state {
  void* window;
  void* context;
  // Rewritten by take and open_device, so that give and close_device know what to make current
  // again. A null caller_context means the caller had no context.
  void* caller_window;
  void* caller_context;
  tov_gl_direct* direct;  // null: every switch goes through SDL
  int direct_entered;     // the running operation took the context through GLX
  // Set once video initialization has succeeded, so that close_device undoes it only in that case.
  int video_owned;
  // Number of living targets; it goes up as the last step of a successful creation, so a failed
  // one leaves it unchanged.
  int users;
  gl_functions gl;
  GLuint program;
  GLint width_uniform, page_uniform, clut_uniform, opcode_uniform, rgb_uniform;
  GLuint atlas_buffer, table_buffer, coverage_buffer;
  // Zero until the first full upload. Before that the CPU copies say nothing about the buffers, so
  // mirror_material sends everything once and compares from then on.
  int atlas_valid, table_valid;
  tov_gl43_traffic traffic;
};

device_state g_gl43 = {};
u8* g_atlas_cache = nullptr;  // 1 MB: what atlas_buffer holds
// The table last sent to table_buffer. It is static and outlives the device; table_valid tells
// whether the present device has received it.
u8 g_table_cache[kModulationTableBytes];
// Kept outside g_gl43, so closing the device does not drop a replacement shader.
const char* g_shader_source = nullptr;

// OpenGL guarantees at least this many groups per dimension. Longer lists are split: 70000
// disjoint spans become dispatches of 65535 and 4465.
constexpr u32 kGroupLimit = 65535;  // work groups per dispatch along y

// A null buffer or a zero size means that no text is wanted. A message that is too long is cut and
// still terminated.
void say(char* error, size_t size, const char* format, ...) {
  if (!error || !size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(error, size, format, args);
  va_end(args);
}

// Takes the backend's context after remembering the caller's.
int take(char* error, size_t size) {
  // Both must be read before the switch; afterwards the current context would be the backend's own
  // and give would return to that.
  g_gl43.caller_window = tov_glwin_current_window();
  g_gl43.caller_context = tov_glwin_current_context();
  // Straight through GLX where it holds what SDL holds: SDL would wait for the X server.
  g_gl43.direct_entered = g_gl43.direct && tov_gl_direct_enter(g_gl43.direct, g_gl43.caller_context) == 0;
  if (g_gl43.direct_entered) return 0;
  if (tov_glwin_make_current(g_gl43.window, g_gl43.context) != 0) {
    say(error, size, "cannot acquire packet GPU context: %s", tov_glwin_error());
    return -1;
  }
  return 0;
}

// Gives the caller's context back, or releases the backend's when the caller had none.
int give(char* error, size_t size) {
  if (g_gl43.direct_entered) {
    // Cleared before the attempt to leave, so the flag does not outlive its operation even when
    // GLX refuses.
    g_gl43.direct_entered = 0;
    if (tov_gl_direct_leave(g_gl43.direct) == 0) return 0;
    // GLX refused: SDL, which still holds the caller's context current, learns that the
    // backend's is, and gives the caller's back itself (with its own error text).
    tov_glwin_make_current(g_gl43.window, g_gl43.context);
  }
  const int r = g_gl43.caller_context ? tov_glwin_make_current(g_gl43.caller_window, g_gl43.caller_context)
                                      : tov_glwin_make_current(g_gl43.window, nullptr);
  if (r != 0) {
    say(error, size, "cannot release packet GPU context: %s", tov_glwin_error());
    return -1;
  }
  return 0;
}

// The pending GL error of the backend's context, as the operation's failure.
int gl_check(char* error, size_t size) {
  // glGetError returns one recorded error and clears it. The first is reported and the loop drains
  // the rest, so the next operation is not blamed for them.
  const GLenum e = g_gl43.gl.glGetError();
  if (e == GL_NO_ERROR) return 0;
  while (g_gl43.gl.glGetError() != GL_NO_ERROR) {
  }
  say(error, size, "OpenGL packet operation failed (0x%X)", e);
  return -1;
}

// Ends an operation: the GL error read in the backend's context, then the caller's back.
int finish(int result, char* error, size_t size) {
  // A result that is already a failure keeps its own message: pending errors are drained unread
  // and give writes into a spare buffer. The context goes back on both paths, and a failure to
  // give it back turns even a good result into -1.
  if (result == 0)
    result = gl_check(error, size);
  else
    while (g_gl43.gl.glGetError() != GL_NO_ERROR) {
    }
  char spare[256];
  if (give(result == 0 ? error : spare, result == 0 ? size : sizeof spare) != 0) return -1;
  return result;
}

// For failures after which the caller's context or a GL object can no longer be accounted for, and
// which the code does not hand back as an error.
[[noreturn]] void die(const char* text) {
  std::fprintf(stderr, "[packet-gpu] %s\n", text);
  std::abort();
}

// Tears down whatever part of the device exists, so it serves both the last destroy and an opening
// that stopped halfway. It relies on the saved caller context, which take or open_device must have
// filled in before.
void close_device() {
  gl_functions& gl = g_gl43.gl;
  // glGetError is loaded after the whole function list, so a non-null pointer here proves that
  // glDeleteProgram and glDeleteBuffers are present too. Without it the context had no objects
  // yet.
  if (g_gl43.context && tov_glwin_make_current(g_gl43.window, g_gl43.context) == 0 && gl.glGetError) {
    if (g_gl43.program) gl.glDeleteProgram(g_gl43.program);
    const GLuint buffers[] = {g_gl43.atlas_buffer, g_gl43.table_buffer, g_gl43.coverage_buffer};
    for (GLuint b : buffers)
      if (b) gl.glDeleteBuffers(1, &b);
  }
  tov_glwin_delete_context(g_gl43.context);
  g_gl43.context = nullptr;
  // With no caller context there is nothing to restore, since the backend's context has just been
  // deleted. The caller's context must be current again before the hidden window goes away.
  const int restore =
      g_gl43.caller_context ? tov_glwin_make_current(g_gl43.caller_window, g_gl43.caller_context) : 0;
  if (restore != 0) {
    char text[300];
    std::snprintf(text, sizeof text, "cannot restore caller context: %s", tov_glwin_error());
    die(text);
  }
  tov_glwin_destroy(g_gl43.window);
  tov_gl_direct_close(g_gl43.direct);
  // Read before the wipe below clears it. The wipe also resets the valid flags and the traffic
  // counters, so a reopened device starts with full uploads and counts from zero.
  const int owned = g_gl43.video_owned;
  g_gl43 = {};
  std::free(g_atlas_cache);
  g_atlas_cache = nullptr;
  if (owned) tov_glwin_video_quit();
}

// Compiles and links the shader; the compiler's or linker's log is the failure text.
int build_program(char* error, size_t size) {
  gl_functions& gl = g_gl43.gl;
  const GLuint shader = gl.glCreateShader(GL_COMPUTE_SHADER);
  // The replacement is read here only, so it takes effect when a device opens and leaves a running
  // one alone.
  const char* text = g_shader_source ? g_shader_source : kShader;
  gl.glShaderSource(shader, 1, &text, nullptr);
  gl.glCompileShader(shader);
  GLint ok = 0;
  gl.glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024] = "";
    gl.glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    say(error, size, "%s", log[0] ? log : "packet GPU shader compilation failed");
    gl.glDeleteShader(shader);
    return -1;
  }
  g_gl43.program = gl.glCreateProgram();
  gl.glAttachShader(g_gl43.program, shader);
  gl.glLinkProgram(g_gl43.program);
  // A shader attached to a program is only marked for deletion, so the program keeps it and frees
  // it when the program itself is deleted.
  gl.glDeleteShader(shader);
  gl.glGetProgramiv(g_gl43.program, GL_LINK_STATUS, &ok);
  if (!ok) {
    char log[1024] = "";
    gl.glGetProgramInfoLog(g_gl43.program, sizeof log, nullptr, log);
    say(error, size, "%s", log[0] ? log : "packet GPU shader link failed");
    return -1;
  }
  return 0;
}

// The opening proper. It returns at the first failure without cleaning up; open_device then calls
// close_device, which copes with any stage reached. On success the caller's context is current
// again.
int open_steps(char* error, size_t size) {
  if (tov_glwin_video_init() != 0) {
    say(error, size, "packet GPU video initialization failed: %s", tov_glwin_error());
    return -1;
  }
  g_gl43.video_owned = 1;
  g_gl43.window = tov_glwin_open("Tov packet GPU", 0, 0, 1, 1, 1, 0);
  if (g_gl43.window) g_gl43.context = tov_glwin_create_context(g_gl43.window, {4, 3, 1, 0, 0});
  // The context stays null when the window could not be opened, so this one test covers both
  // failures.
  if (!g_gl43.context) {
    say(error, size, "OpenGL 4.3 packet GPU unavailable: %s", tov_glwin_error());
    return -1;
  }
  g_gl43.direct = tov_gl_direct_open(g_gl43.context);  // the new context is current
  gl_functions& gl = g_gl43.gl;
#define TOV_GL43_LOAD(type, name)                          \
  gl.name = reinterpret_cast<type>(tov_glwin_proc(#name)); \
  if (!gl.name) {                                          \
    say(error, size, "missing " #name);                    \
    return -1;                                             \
  }
  TOV_GL43_FUNCTIONS(TOV_GL43_LOAD)
#undef TOV_GL43_LOAD
  gl.glGetError = reinterpret_cast<get_error_fn>(tov_glwin_proc("glGetError"));
  gl.glGetString = reinterpret_cast<get_string_fn>(tov_glwin_proc("glGetString"));
  if (!gl.glGetError || !gl.glGetString) {
    say(error, size, "missing core OpenGL functions");
    return -1;
  }
  if (build_program(error, size) != 0) return -1;
  // Looked up at each opening because the shader may have been replaced. A name the linked program
  // does not use yields location -1, and GL ignores values set there.
  g_gl43.width_uniform = gl.glGetUniformLocation(g_gl43.program, "width");
  g_gl43.page_uniform = gl.glGetUniformLocation(g_gl43.program, "page");
  g_gl43.clut_uniform = gl.glGetUniformLocation(g_gl43.program, "clut");
  g_gl43.opcode_uniform = gl.glGetUniformLocation(g_gl43.program, "opcode");
  g_gl43.rgb_uniform = gl.glGetUniformLocation(g_gl43.program, "rgb");
  GLuint b[3];
  gl.glGenBuffers(3, b);
  // The atlas and table buffers get their full size here and are filled later by glBufferSubData.
  // The coverage buffer has no storage until gl43_draw gives it some for each group of spans.
  g_gl43.atlas_buffer = b[0], g_gl43.table_buffer = b[1], g_gl43.coverage_buffer = b[2];
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, g_gl43.atlas_buffer);
  gl.glBufferData(GL_SHADER_STORAGE_BUFFER, kVramBytes, nullptr, GL_DYNAMIC_DRAW);
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, g_gl43.table_buffer);
  gl.glBufferData(GL_SHADER_STORAGE_BUFFER, kModulationTableBytes, nullptr, GL_DYNAMIC_DRAW);
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
  // Left uninitialised on purpose of order: atlas_valid is still zero, so the first textured draw
  // overwrites all of it before anything compares against it.
  g_atlas_cache = static_cast<u8*>(std::malloc(kVramBytes));
  if (!g_atlas_cache) {
    say(error, size, "cannot allocate GPU transfer storage");
    return -1;
  }
  std::fprintf(stderr, "[packet-gpu] OpenGL %s; device %s\n",
               reinterpret_cast<const char*>(gl.glGetString(GL_VERSION)),
               reinterpret_cast<const char*>(gl.glGetString(GL_RENDERER)));
  if (gl_check(error, size) != 0) return -1;
  return give(error, size);
}

// Remembers the caller's context before the window and the new context can replace it as the
// current one. take cannot do this here, as there is no backend context to switch to yet.
int open_device(char* error, size_t size) {
  g_gl43.caller_window = tov_glwin_current_window();
  g_gl43.caller_context = tov_glwin_current_context();
  if (open_steps(error, size) == 0) return 0;
  close_device();
  return -1;
}

// Brings the device's copy of [offset, offset + length) up to date (length within 1 MB,
// wrapping at its end); comparisons are whole 32-bit words, as every part starts and ends on one.
void mirror_range(const u8* vram, u32 offset, u32 length) {
  // A range running past the end continues at offset 0. Offset 0xFFF00 with length 0x200 is
  // handled as 0x100 bytes at 0xFFF00 and 0x100 bytes at 0. The caller must pass an offset inside
  // video memory and have atlas_buffer bound.
  while (length) {
    const u32 part = std::min(length, kVramBytes - offset);
    g_gl43.traffic.compared += part;
    if (std::memcmp(g_atlas_cache + offset, vram + offset, part) != 0) {
      std::memcpy(g_atlas_cache + offset, vram + offset, part);
      g_gl43.gl.glBufferSubData(GL_SHADER_STORAGE_BUFFER, offset, part, vram + offset);
      g_gl43.traffic.uploaded += part;
    }
    offset = 0;
    length -= part;
  }
}

// Brings the atlas and table buffers up to date for one textured draw. The first call on a device
// sends everything; later ones compare just the texture lines and palette that the spans can
// reach. It leaves no storage buffer bound, so gl43_draw calls it before setting up its own
// bindings.
void mirror_material(const Span* spans, u64 count, const tov_packet_material& m) {
  gl_functions& gl = g_gl43.gl;
  const u8* vram = m.video_memory;
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, g_gl43.atlas_buffer);
  if (!g_gl43.atlas_valid) {
    std::memcpy(g_atlas_cache, vram, kVramBytes);
    gl.glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, kVramBytes, vram);
    g_gl43.traffic.uploaded += kVramBytes;
    g_gl43.atlas_valid = 1;
  } else {
    const u32 depth = vram_page_depth(m.page);
    // Bytes in one line of 256 texels: 128 at 4 bits, 256 at 8 bits and 512 at 16 bits.
    const u32 line_bytes = depth == kDepth4 ? 128 : depth == kDepth8 ? 256 : 512;
    const u32 base = vram_page_offset(m.page);
    bool every_line = false;
    // Where v changes along a span, the lines it touches are not worked out and all 256 are
    // checked. Written as a negated equality so that a NaN step also counts as changing.
    for (u64 i = 0; i < count && !every_line; ++i) every_line = !(spans[i].dv == 0.0);
    if (every_line) {
      for (u32 line = 0; line < 256; ++line)
        mirror_range(vram, (base + line * kVramLineBytes) & kVramByteMask, line_bytes);
    } else {
      // Rows of a packet mostly share their starting line: each line is compared once in a run.
      int last = -1;
      for (u64 i = 0; i < count; ++i) {
        const Span& s = spans[i];
        const double t = s.mode == 1 ? std::floor(s.v / 65536.0) : std::trunc(s.v);
        const int line = (t > -4.0e18 && t < 4.0e18) ? static_cast<int>(static_cast<i64>(t) & 255) : 0;
        if (line == last) continue;
        last = line;
        mirror_range(vram, (base + static_cast<u32>(line) * kVramLineBytes) & kVramByteMask, line_bytes);
      }
    }
    // The palette word times 32 is its byte offset, masked to 1 MB. A 4-bit page reads 16 entries
    // of two bytes, an 8-bit page 256. Word 0x7FFF gives 0xFFFE0, from where a 512-byte palette
    // has 32 bytes before the end and 480 after the wrap.
    if (depth <= kDepth8) mirror_range(vram, (m.clut << 5) & 0xFFFE0, depth == kDepth4 ? 32 : 512);
  }
  g_gl43.traffic.compared += kModulationTableBytes;
  if (!g_gl43.table_valid || std::memcmp(g_table_cache, m.modulation_table, kModulationTableBytes) != 0) {
    std::memcpy(g_table_cache, m.modulation_table, kModulationTableBytes);
    gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, g_gl43.table_buffer);
    gl.glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, kModulationTableBytes, g_table_cache);
    g_gl43.traffic.uploaded += kModulationTableBytes;
    g_gl43.table_valid = 1;
  }
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
}

tov_packet_gpu_device gl43_create(int width, int height, char* error, size_t size) {
  // The product is taken in 64 bits, so it cannot overflow, and its limit also bounds the
  // allocations below.
  if (width < 1 || height < 1 || width > static_cast<int>(kRendererMaxAxis) ||
      height > static_cast<int>(kRendererMaxAxis) || static_cast<u64>(width) * height > kRendererMaxPixels) {
    say(error, size, "invalid packet GPU target size %dx%d", width, height);
    return nullptr;
  }
  if (!g_gl43.context && open_device(error, size) != 0) return nullptr;
  auto* t = static_cast<tov_gl43_target*>(std::calloc(1, sizeof(tov_gl43_target)));
  const size_t pixels = static_cast<size_t>(width) * height;
  // Zeroed, because this block is also the initial content of the storage buffer: a new target
  // starts with all words 0.
  if (t) t->staging = static_cast<u32*>(std::calloc(pixels, 4));
  int result = 0;
  if (!t || !t->staging) {
    say(error, size, !t ? "cannot allocate GPU target" : "cannot allocate GPU transfer storage");
    result = -1;
  } else if (take(error, size) != 0) {
    result = -1;
  } else {
    t->width = static_cast<u32>(width);
    t->height = static_cast<u32>(height);
    gl_functions& gl = g_gl43.gl;
    gl.glGenBuffers(1, &t->storage);
    gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, t->storage);
    gl.glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(pixels * 4), t->staging,
                    GL_DYNAMIC_DRAW);
    gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
    result = finish(0, error, size);
    // The buffer exists but the operation failed, so the context is taken once more just to delete
    // it. Failing again would leak the buffer or lose the caller's context, hence the abort.
    if (result != 0 && t->storage) {
      char text[300];
      if (take(text, sizeof text) != 0) die(text);
      gl.glDeleteBuffers(1, &t->storage);
      if (finish(0, text, sizeof text) != 0) die(text);
    }
  }
  if (result != 0) {
    if (t) std::free(t->staging);
    std::free(t);
    // True when this creation opened the device itself, or found it open without targets; nobody
    // else would close it.
    if (g_gl43.users == 0) close_device();
    return nullptr;
  }
  g_gl43.users += 1;
  return t;
}

int gl43_destroy(tov_packet_gpu_device target) {
  auto* t = static_cast<tov_gl43_target*>(target);
  if (!t) return 0;
  char text[300];
  if (take(text, sizeof text) != 0) die(text);
  g_gl43.gl.glDeleteBuffers(1, &t->storage);
  std::free(t->staging);
  std::free(t);
  g_gl43.users -= 1;
  // close_device restores the caller's context itself, so the last target skips finish, which
  // would need the function pointers that have just been wiped.
  if (g_gl43.users == 0) {
    close_device();
    return 0;
  }
  if (finish(0, text, sizeof text) != 0) die(text);
  return 0;
}

int gl43_upload(tov_packet_gpu_device target, const u16* pixels, char* error, size_t size) {
  auto* t = static_cast<tov_gl43_target*>(target);
  const size_t n = static_cast<size_t>(t->width) * t->height;
  // The shader's storage has one 32-bit word per pixel, so the 16-bit pixels are widened here,
  // before the context is taken.
  for (size_t i = 0; i < n; ++i) t->staging[i] = pixels[i];
  if (take(error, size) != 0) return -1;
  gl_functions& gl = g_gl43.gl;
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, t->storage);
  gl.glBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(n * 4), t->staging);
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
  return finish(0, error, size);
}

// The storage's words as 16-bit pixels (a word past 0xFFFF saturates); the wider vector units
// have an unsigned minimum and pack of their own, where the baseline emulates both.
__attribute__((target_clones("avx2", "sse4.1", "default"))) void narrow_words(const u32* words, u16* pixels,
                                                                              size_t n) {
  // The minimum comes before the cast: a cast alone would turn 0x10000 into 0 instead of 0xFFFF.
  for (size_t i = 0; i < n; ++i) pixels[i] = static_cast<u16>(std::min<u32>(words[i], 0xFFFF));
}

int gl43_download(tov_packet_gpu_device target, u16* pixels, char* error, size_t size) {
  auto* t = static_cast<tov_gl43_target*>(target);
  const size_t n = static_cast<size_t>(t->width) * t->height;
  if (take(error, size) != 0) return -1;
  gl_functions& gl = g_gl43.gl;
  // Makes the words written by earlier dispatches visible to the mapping and to glGetBufferSubData
  // below.
  gl.glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT | GL_BUFFER_UPDATE_BARRIER_BIT);
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, t->storage);
  // Read in place where the buffer maps; a copy through the staging words where it does not.
  const void* mapped =
      gl.glMapBufferRange(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(n * 4), GL_MAP_READ_BIT);
  if (mapped) {
    narrow_words(static_cast<const u32*>(mapped), pixels, n);
    gl.glUnmapBuffer(GL_SHADER_STORAGE_BUFFER);
  } else {
    // The refused mapping has left an error behind; finish would report it although the fallback
    // may work.
    while (gl.glGetError() != GL_NO_ERROR) {
    }
    gl.glGetBufferSubData(GL_SHADER_STORAGE_BUFFER, 0, static_cast<GLsizeiptr>(n * 4), t->staging);
  }
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
  if (finish(0, error, size) != 0) return -1;
  // staging can be read without the context, and is converted only once finish has confirmed the
  // readback.
  if (!mapped) narrow_words(t->staging, pixels, n);
  return 0;
}

int gl43_draw(tov_packet_gpu_device target, const Span* spans, u64 count, const tov_packet_material* m,
              char* error, size_t size) {
  auto* t = static_cast<tov_gl43_target*>(target);
  const i64 w = t->width, h = t->height;
  // The shader writes where the spans say: a span outside the picture is refused here.
  for (u64 i = 0; i < count; ++i) {
    const Span& s = spans[i];
    // The width test subtracts, so x + count is never formed. In a 320-pixel row, x 300 with count
    // 20 passes and count 21 does not. The scale must be at least 1 because the texel step divides
    // by it.
    if (s.scale < 1 || s.y < 0 || s.y >= h || s.x < 0 || s.count < 0 || s.count > w - s.x || s.phase < 0) {
      say(error, size, "span outside the device picture");
      return -1;
    }
  }
  if (count == 0) return 0;
  if (take(error, size) != 0) return -1;
  gl_functions& gl = g_gl43.gl;
  // Drops the semi-transparency bit, so both variants of a code compare equal. Packets other than
  // these two leave the video memory and table pointers unread.
  const u32 code = m->code & 0xFD;
  if (code == kPacketQuad || code == kPacketSprite) mirror_material(spans, count, *m);
  gl.glUseProgram(g_gl43.program);
  gl.glUniform1i(g_gl43.width_uniform, static_cast<GLint>(t->width));
  gl.glUniform1ui(g_gl43.page_uniform, m->page);
  gl.glUniform1ui(g_gl43.clut_uniform, m->clut);
  gl.glUniform1ui(g_gl43.opcode_uniform, m->code);
  gl.glUniform1ui(g_gl43.rgb_uniform, m->colour);
  gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 0, t->storage);
  gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 1, g_gl43.atlas_buffer);
  gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 2, g_gl43.table_buffer);
  gl.glBindBufferBase(GL_SHADER_STORAGE_BUFFER, 3, g_gl43.coverage_buffer);
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, g_gl43.coverage_buffer);
  // Groups of spans of which no two touch one pixel: rows going down, or one row going right.
  for (u64 first = 0; first < count;) {
    u64 end = first + 1;
    i32 widest = spans[first].count;
    while (end < count && end - first < kGroupLimit) {
      const Span& p = spans[end - 1];
      const Span& s = spans[end];
      // Comparing neighbours is enough, since the order then holds for the whole group. After y 5,
      // x 0, count 10, a span at y 5, x 10 joins the group; one at x 9 starts a new group.
      if (!(s.y > p.y || (s.y == p.y && s.x >= p.x + p.count))) break;
      widest = std::max(widest, s.count);
      ++end;
    }
    const u64 n = end - first;
    // Respecifying the storage for each group lets the driver hand out fresh memory while an
    // earlier dispatch still reads the old. The indexed binding set above follows the buffer to
    // its new size.
    gl.glBufferData(GL_SHADER_STORAGE_BUFFER, static_cast<GLsizeiptr>(n * sizeof(Span)), spans + first,
                    GL_STREAM_DRAW);
    if (widest > 0) {
      // One group row per span, and along x one group for each started block of 64 pixels of the
      // widest span: a width of 100 gives 2.
      gl.glDispatchCompute(static_cast<GLuint>((widest + 63) / 64), static_cast<GLuint>(n), 1);
      // Dispatches are not ordered among themselves. The barrier lets an overlapping later group
      // see the pixels this one wrote, which keeps the packet's drawing order.
      gl.glMemoryBarrier(GL_SHADER_STORAGE_BARRIER_BIT);
    }
    first = end;
  }
  gl.glBindBuffer(GL_SHADER_STORAGE_BUFFER, 0);
  gl.glUseProgram(0);
  return finish(0, error, size);
}

// No history storage, no rectangle fast path and no native operations: this is a coverage device,
// which receives spans and not whole polygons.
constexpr tov_packet_gpu_ops kGl43 = {gl43_create, gl43_destroy, gl43_upload, gl43_download,
                                      gl43_draw,   nullptr,      0,           nullptr};

// Returns to the built-in shader for the next opening; an open device keeps running with the
// program it has.
void gl43_reset() { g_shader_source = nullptr; }
TOV_ON_RESET(gl43_reset);

}  // namespace

// Hands out the table only; no window or context exists until its create is called.
const tov_packet_gpu_ops* tov_packet_gpu_platform_get() { return &kGl43; }

// The counters are part of the device state, so they must be read before the last target is
// destroyed, which sets them back to zero.
tov_gl43_traffic tov_gl43_traffic_get() { return g_gl43.traffic; }

// Only the pointer is kept, so the text must stay alive until the device has opened with it.
void tov_gl43_shader_source(const char* text) { g_shader_source = text; }
