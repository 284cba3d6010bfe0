// The fixed-function backend's targets and native operations. Drawing goes into the active
// target's back texture and becomes its front at the next resolve, so a target can be read
// (copied, snapshotted) while it is drawn into.
#include "graphics/packet_gpu_gldc.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "graphics/gldc_internal.h"

// State shared by the backend's targets and operations. Its central rule concerns active: at most
// one target is being drawn into, gldc_select_target sets it and gldc_resolve clears it. Code that
// needs a target's finished picture must therefore resolve first.
gldc_state g_gldc = {};

void gldc_say(char* error, size_t size, const char* format, ...) {
  if (!error || !size) return;
  va_list args;
  va_start(args, format);
  std::vsnprintf(error, size, format, args);
  va_end(args);
}

// Reports the oldest error returned and drains the others, so they do not surface in a later
// operation.
int gldc_check(char* error, size_t size) {
  const GLenum e = glGetError();
  if (e == GL_NO_ERROR) return 0;
  while (glGetError() != GL_NO_ERROR) {
  }
  gldc_say(error, size, "fixed-function GL operation failed: 0x%x", e);
  return -1;
}

// Common ending of the operations that entered the context. The context is given back after
// success and failure alike; if that fails after a success, it becomes the operation's own
// failure.
int gldc_leave(int result, char* error, size_t size) {
  if (result != 0) {
    // The failure's message stands; the error state is not carried over to the next operation.
    while (glGetError() != GL_NO_ERROR) {
    }
    char spare[256];
    tov_gl_leave(spare, sizeof spare);
    return result;
  }
  return tov_gl_leave(error, size) == 0 ? 0 : -1;
}

// Creates a texture and leaves it bound. Null pixels reserve storage with undefined content, which
// is why gldc_create fills new targets. Nearest filtering and edge clamping keep neighbouring
// texels and the opposite border from bleeding in.
void gldc_allocate_image(u32* out, int width, int height, bool rgb565, const void* pixels) {
  glGenTextures(1, out);
  glBindTexture(GL_TEXTURE_2D, *out);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  // Rows are tightly packed 16-bit texels; the default alignment of 4 would skip two bytes after
  // each row of odd width.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 2);
  if (rgb565)
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, width, height, 0, GL_RGB, GL_UNSIGNED_SHORT_5_6_5, pixels);
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_BGRA, GL_UNSIGNED_SHORT_1_5_5_5_REV, pixels);
}

// Sets the whole drawing state instead of trusting what the last user left: pixel coordinates with
// y pointing down, no depth, culling, scissor, lighting or dithering, and alpha blending on. Code
// that switches blending off has to switch it on again for those who draw next.
void gldc_projection(int width, int height, int texture_height, bool window) {
  // Where framebuffer pictures sit at the top of their texture, the viewport moves up by the
  // unused rows: 224 rows in a 256-row texture start at 32. The window is not padded, so it starts
  // at 0.
  const int y = !window && tov_gl_fbo_top() ? texture_height - height : 0;
  glViewport(0, y, width, height);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);
  glDisable(GL_LIGHTING);
  glDisable(GL_DITHER);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

// Draws one axis-aligned rectangle, with s running from 0 to s1 and t from t0 to t1. Texels are
// multiplied by the colour, so 0xFFFFFF leaves them as they are.
void gldc_quad(u32 texture, float x0, float y0, float x1, float y1, float t0, float s1, float t1,
               u32 colour) {
  glEnable(GL_TEXTURE_2D);
  // An untextured fill goes through the white texture, so it needs no separate state: white times
  // the colour is the colour.
  glBindTexture(GL_TEXTURE_2D, texture ? texture : g_gldc.white);
  glColor4ub(colour & 255, (colour >> 8) & 255, (colour >> 16) & 255, 255);
  glBegin(GL_TRIANGLE_STRIP);
  glTexCoord2f(0, t0);
  glVertex2f(x0, y0);
  glTexCoord2f(s1, t0);
  glVertex2f(x1, y0);
  glTexCoord2f(0, t1);
  glVertex2f(x0, y1);
  glTexCoord2f(s1, t1);
  glVertex2f(x1, y1);
  glEnd();
  g_gldc.queued_commands += 5;
}

void gldc_picture_quad(const tov_gldc_target* t, float x0, float y0, float x1, float y1, u32 colour) {
  const float s1 = static_cast<float>(t->width) / t->texture_width;
  const float th = static_cast<float>(t->height) / t->texture_height;
  gldc_quad(t->textures[t->front], x0, y0, x1, y1, th, s1, 0, colour);
}

namespace {

constexpr u32 kWhite = 0xFFFFFF;

// Colour 0 with full alpha, so the result is black whether blending is on or off.
void black_fill(float x0, float y0, float x1, float y1) { gldc_quad(0, x0, y0, x1, y1, 0, 1, 1, 0); }

// GL_BLEND stays enabled in both cases. Off means the source replaces the destination, which makes
// copies and fills independent of alpha.
void blending(bool on) {
  if (on)
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  else
    glBlendFunc(GL_ONE, GL_ZERO);
}

tov_gldc_target* as_target(tov_packet_gpu_device d) { return static_cast<tov_gldc_target*>(d); }

// For failures in operations whose signature has no room for an error text.
[[noreturn]] void die(const char* text) {
  std::fprintf(stderr, "[gldc] %s\n", text);
  std::abort();
}

// Skips ids that are 0 and clears those it deletes, so it also handles a target whose creation
// stopped partway. The context must be entered.
void delete_target_gl(tov_gldc_target* t) {
  for (u32& tex : t->textures)
    if (tex) glDeleteTextures(1, &tex), tex = 0;
  for (u32& fb : t->framebuffers)
    if (fb) tov_gl_delete_framebuffers(1, &fb), fb = 0;
}

}  // namespace

// Builds one of the target's two texture and framebuffer pairs. On success the framebuffer stays
// bound, and gldc_create draws into it at once. On failure the ids stay in the target for
// delete_target_gl to free.
int gldc_attachment(tov_gldc_target* t, int i, char* error, size_t size) {
  gldc_allocate_image(&t->textures[i], static_cast<int>(t->texture_width),
                      static_cast<int>(t->texture_height), true, nullptr);
  tov_gl_gen_framebuffers(1, &t->framebuffers[i]);
  tov_gl_bind_framebuffer(GL_FRAMEBUFFER_EXT, t->framebuffers[i]);
  tov_gl_attach_texture(GL_FRAMEBUFFER_EXT, GL_COLOR_ATTACHMENT0_EXT, GL_TEXTURE_2D, t->textures[i], 0);
  const unsigned status = tov_gl_framebuffer_status(GL_FRAMEBUFFER_EXT);
  if (status != GL_FRAMEBUFFER_COMPLETE_EXT) {
    gldc_say(error, size, "GLdc requires functional render-to-texture FBOs (0x%x)", status);
    return -1;
  }
  return 0;
}

// Ends drawing into the active target: unbinds its framebuffer, submits the queued work and waits,
// then flips front to the texture just drawn. Without an active target it does nothing and
// succeeds.
int gldc_resolve(char* error, size_t size) {
  if (!g_gldc.active) return 0;
  tov_gl_bind_framebuffer(GL_FRAMEBUFFER_EXT, 0);
  // The flip must come after this wait. If it fails, the target stays active and its front is
  // still the old picture.
  if (tov_gl_submit() != 0) {
    gldc_say(error, size, "fixed-function GL target wait failed");
    return -1;
  }
  g_gldc.queued_commands = 0;
  g_gldc.active->front ^= 1;
  g_gldc.active = nullptr;
  // Read after the flip, so an error is reported with the target already released.
  const GLenum e = glGetError();
  if (e != GL_NO_ERROR) {
    gldc_say(error, size, "GLdc target resolve failed: 0x%x", e);
    return -1;
  }
  return 0;
}

// Makes t the drawing target, after resolving the one before it. If t is active already, it
// returns at once, drawing continues on top of what is queued, and keep has no effect; callers
// that want a fresh start resolve first.
int gldc_select_target(tov_gldc_target* t, bool keep, char* error, size_t size) {
  if (g_gldc.active == t) return 0;
  if (gldc_resolve(error, size) != 0) return -1;
  // The back texture is the one not shown by front, so the front can still be sampled while this
  // one is drawn.
  tov_gl_bind_framebuffer(GL_FRAMEBUFFER_EXT, t->framebuffers[t->front ^ 1]);
  gldc_projection(static_cast<int>(t->width), static_cast<int>(t->height),
                  static_cast<int>(t->texture_height), false);
  g_gldc.active = t;
  g_gldc.queued_commands = 0;
  // The back texture still holds an older picture, as the two take turns. With keep the front is
  // copied over first, so new drawing adds to the latest picture. Without it the caller must cover
  // the whole target itself.
  if (keep) {
    blending(false);
    gldc_picture_quad(t, 0, 0, static_cast<float>(t->width), static_cast<float>(t->height), kWhite);
    blending(true);
  }
  return 0;
}

namespace {

tov_packet_gpu_device gldc_create(int width, int height, char* error, size_t size) {
  if (width < 1 || width > kGldcMaxWidth || height < 1 || height > kGldcMaxHeight) {
    gldc_say(error, size, "fixed-function GL targets support up to 640x480");
    return nullptr;
  }
  auto* t = static_cast<tov_gldc_target*>(std::calloc(1, sizeof(tov_gldc_target)));
  if (!t) {
    gldc_say(error, size, "cannot allocate GLdc target");
    return nullptr;
  }
  // The first target brings up what all share: the GL context, the conversion buffer and the white
  // texture. users goes up only at the end, so the failure path can still tell that nobody else
  // needs them.
  const bool first = g_gldc.users == 0;
  if (first && tov_gl_open(error, size) != 0) {
    std::free(t);
    return nullptr;
  }
  if (tov_gl_enter(error, size) != 0) {
    std::free(t);
    if (first) tov_gl_close();
    return nullptr;
  }
  // Creating attachments changes the framebuffer binding, so pending drawing of another target is
  // finished first.
  int r = gldc_resolve(error, size);
  if (r == 0 && first) {
    g_gldc.conversion = static_cast<u16*>(std::malloc(kGldcConversionBytes));
    if (!g_gldc.conversion) {
      gldc_say(error, size, "cannot allocate fixed-function GL conversion buffer");
      r = -1;
    } else {
      std::fprintf(stderr, "[opengl12] GL=%s renderer=%s\n",
                   reinterpret_cast<const char*>(glGetString(GL_VERSION)),
                   reinterpret_cast<const char*>(glGetString(GL_RENDERER)));
      // 0xFFFF sets all colour and alpha bits: opaque white.
      std::vector<u16> white(64, 0xFFFF);
      gldc_allocate_image(&g_gldc.white, 8, 8, false, white.data());
    }
  }
  if (r == 0) {
    t->width = static_cast<u32>(width);
    t->height = static_cast<u32>(height);
    t->texture_width = gldc_next_pow2(t->width);
    t->texture_height = gldc_next_pow2(t->height);
    // Both textures are filled with black, since either may be read before it is fully drawn: the
    // front by a copy, the back after its first flip.
    for (int i = 0; i < 2 && r == 0; ++i) {
      r = gldc_attachment(t, i, error, size);
      if (r != 0) break;
      gldc_projection(width, height, static_cast<int>(t->texture_height), false);
      black_fill(0, 0, static_cast<float>(width), static_cast<float>(height));
      tov_gl_bind_framebuffer(GL_FRAMEBUFFER_EXT, 0);
      if (tov_gl_submit() != 0) {
        gldc_say(error, size, "fixed-function GL target creation wait failed");
        r = -1;
      }
    }
    if (r == 0) r = gldc_check(error, size);
  }
  if (r != 0) {
    // The framebuffer is unbound and queued work is waited for before the objects it may use are
    // deleted.
    tov_gl_bind_framebuffer(GL_FRAMEBUFFER_EXT, 0);
    if (tov_gl_submit() != 0) std::fprintf(stderr, "[opengl12] target cleanup wait failed\n");
    delete_target_gl(t);
    if (first) {
      if (g_gldc.white) glDeleteTextures(1, &g_gldc.white);
      g_gldc.white = 0;
      std::free(g_gldc.conversion);
      g_gldc.conversion = nullptr;
    }
    // The creation's own message stands in `error`; the cleanup's failures are only logged.
    char text[256];
    if (gldc_check(text, sizeof text) != 0)
      std::fprintf(stderr, "[opengl12] target cleanup failed: %s\n", text);
    if (tov_gl_leave(text, sizeof text) != 0)
      std::fprintf(stderr, "[opengl12] target cleanup failed: %s\n", text);
    std::free(t);
    // Closed after leaving, and only if no other target uses the context.
    if (g_gldc.users == 0) tov_gl_close();
    return nullptr;
  }
  // A context that cannot be given back is reported, the target itself is sound.
  gldc_leave(0, error, size);
  g_gldc.users += 1;
  t->next = g_gldc.targets;
  g_gldc.targets = t;
  t->front = 0;
  return t;
}

int gldc_destroy(tov_packet_gpu_device target) {
  tov_gldc_target* t = as_target(target);
  if (!t) return 0;
  char text[256];
  // Resolving first also clears active, which might point at the target about to be freed.
  if (tov_gl_enter(text, sizeof text) != 0 || gldc_resolve(text, sizeof text) != 0) die(text);
  delete_target_gl(t);
  // The picture planes hold plain pointers to targets, so those to this one are cleared before it
  // is freed.
  for (tov_gldc_target*& p : g_gldc.pictures)
    if (p == t) p = nullptr;
  // Walks the links themselves, so the head of the list and later entries are removed in the same
  // way.
  for (tov_gldc_target** p = &g_gldc.targets; *p; p = &(*p)->next)
    if (*p == t) {
      *p = t->next;
      break;
    }
  std::free(t);
  g_gldc.users -= 1;
  // The shared objects need the context for their deletion, so they go while it is still entered.
  // Closing it and wiping the state follow after leaving.
  if (g_gldc.users == 0) {
    std::free(g_gldc.conversion);
    g_gldc.conversion = nullptr;
    if (g_gldc.white) glDeleteTextures(1, &g_gldc.white);
    g_gldc.white = 0;
    gldc_cache_collect(true);
  }
  if (gldc_check(text, sizeof text) != 0 || tov_gl_leave(text, sizeof text) != 0) die(text);
  if (g_gldc.users == 0) {
    tov_gl_close();
    g_gldc = {};
  }
  return 0;
}

// Declared ahead because gldc_upload is a blit of the whole picture.
int gldc_blit(tov_packet_gpu_device target, int x, int y, int width, int height, const u16* pixels, int pitch,
              int key, char* error, size_t size);

int gldc_upload(tov_packet_gpu_device target, const u16* pixels, char* error, size_t size) {
  tov_gldc_target* t = as_target(target);
  // gldc_bind marks a target as live. From then on its picture belongs to the GPU, and
  // whole-picture transfers from and to the CPU are refused.
  if (t->live) {
    gldc_say(error, size, "GLdc live framebuffer CPU replacement is forbidden");
    return -1;
  }
  // The pitch is in bytes, two per pixel, and key -1 makes no pixel transparent.
  return gldc_blit(t, 0, 0, static_cast<int>(t->width), static_cast<int>(t->height), pixels,
                   static_cast<int>(t->width) * 2, -1, error, size);
}

int gldc_download(tov_packet_gpu_device target, u16* out, char* error, size_t size) {
  tov_gldc_target* t = as_target(target);
  if (t->live) {
    gldc_say(error, size, "GLdc live framebuffer readback is forbidden");
    return -1;
  }
  if (tov_gl_enter(error, size) != 0) return -1;
  // Finishes pending drawing, so front is the latest picture when it is read.
  int r = gldc_resolve(error, size);
  u8* rgba = nullptr;
  if (r == 0) {
    rgba = static_cast<u8*>(std::malloc(static_cast<size_t>(t->width) * t->height * 4));
    if (!rgba) {
      gldc_say(error, size, "cannot allocate GLdc diagnostic pixels");
      r = -1;
    }
  }
  if (r == 0) {
    tov_gl_bind_framebuffer(GL_FRAMEBUFFER_EXT, t->framebuffers[t->front]);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    const int y = tov_gl_fbo_top() ? static_cast<int>(t->texture_height - t->height) : 0;
    glReadPixels(0, y, static_cast<int>(t->width), static_cast<int>(t->height), GL_RGBA, GL_UNSIGNED_BYTE,
                 rgba);
    for (u32 r_out = 0; r_out < t->height; ++r_out) {
      // glReadPixels delivers the bottom row first, so rows are taken from the end: in a picture
      // of 224 rows, output row 0 comes from row 223.
      const u8* src = rgba + static_cast<size_t>(t->height - 1 - r_out) * t->width * 4;
      u16* dst = out + static_cast<size_t>(r_out) * t->width;
      for (u32 i = 0; i < t->width; ++i, src += 4)
        dst[i] = static_cast<u16>((src[0] >> 3) | (src[1] >> 3) << 5 | (src[2] >> 3) << 10);
    }
    tov_gl_bind_framebuffer(GL_FRAMEBUFFER_EXT, 0);
    r = gldc_check(error, size);
  }
  std::free(rgba);
  return gldc_leave(r, error, size);
}

// Every covered pixel of every span becomes a one-pixel polygon.
int gldc_draw(tov_packet_gpu_device target, const Span* spans, u64 count, const tov_packet_material* m,
              char* error, size_t size) {
  tov_gldc_target* t = as_target(target);
  for (u64 i = 0; i < count; ++i) {
    const Span& s = spans[i];
    // The scale divides below, so it must be at least 1.
    if (s.scale < 1) {
      gldc_say(error, size, "invalid GLdc span");
      return -1;
    }
    for (int j = 0; j < s.count; ++j) {
      // Integer division repeats a texel for scale pixels. With scale 2 and phase 1, pixels 0, 1,
      // 2 and 3 take steps 0, 1, 1 and 2.
      const int k = (j + s.phase) / s.scale;
      double u = s.u + k * s.du, v = s.v + k * s.dv;
      // Fixed-point coordinates become whole texels: 98304 / 65536 is 1.5 and gives 1.
      if (s.mode == 1) u = std::floor(u / 65536.0), v = std::floor(v / 65536.0);
      const float fu = static_cast<float>(u), fv = static_cast<float>(v);
      const float x = static_cast<float>(s.x + j), y = static_cast<float>(s.y);
      // All four corners carry the same texel coordinates, so there is nothing to interpolate
      // across the pixel.
      const float vertices[16] = {x, y, fu, fv, x + 1, y, fu, fv, x, y + 1, fu, fv, x + 1, y + 1, fu, fv};
      if (gldc_polygon(t, vertices, 0, 0, static_cast<int>(t->width), static_cast<int>(t->height), m, error,
                       size) != 0)
        return -1;
    }
  }
  return 0;
}

int gldc_clear(tov_packet_gpu_device target, char* error, size_t size) {
  tov_gldc_target* t = as_target(target);
  if (tov_gl_enter(error, size) != 0) return -1;
  // Resolving makes sure the selection below really switches to the back texture, even when this
  // target was the active one.
  int r = gldc_resolve(error, size);
  if (r == 0) {
    gldc_cache_collect(false);
    r = gldc_select_target(t, false, error, size);
  }
  if (r == 0) {
    blending(false);
    // The fill covers the whole picture, which is why the target was selected without keeping its
    // old content.
    black_fill(0, 0, static_cast<float>(t->width), static_cast<float>(t->height));
    blending(true);
    r = gldc_check(error, size);
  }
  return gldc_leave(r, error, size);
}

int gldc_copy(tov_packet_gpu_device destination, tov_packet_gpu_device source, int shade, char* error,
              size_t size) {
  tov_gldc_target* d = as_target(destination);
  tov_gldc_target* s = as_target(source);
  if (shade < 0 || shade > 255) {
    gldc_say(error, size, "invalid GLdc copy shade");
    return -1;
  }
  if (tov_gl_enter(error, size) != 0) return -1;
  // The source may be the active target; resolving turns its pending drawing into the front
  // picture that the copy reads. Source and destination may also be the same target, as reading
  // uses its front and drawing its back.
  int r = gldc_resolve(error, size);
  if (r == 0) r = gldc_select_target(d, false, error, size);
  if (r == 0) {
    blending(false);
    // The shade is repeated in the three channels: 128 gives 0x808080, which scales each to
    // 128/255. 255 copies unchanged.
    const u32 c = static_cast<u32>(shade) * 0x010101;
    // Drawn over the full destination, so a source of another size is stretched to fit.
    gldc_picture_quad(s, 0, 0, static_cast<float>(d->width), static_cast<float>(d->height), c);
    blending(true);
    r = gldc_check(error, size);
  }
  return gldc_leave(r, error, size);
}

int gldc_blit(tov_packet_gpu_device target, int x, int y, int width, int height, const u16* pixels, int pitch,
              int key, char* error, size_t size) {
  tov_gldc_target* t = as_target(target);
  if (!pixels || width <= 0 || height <= 0 || x < 0 || y < 0 || x + width > static_cast<int>(t->width) ||
      y + height > static_cast<int>(t->height) || pitch < 2 * width) {
    gldc_say(error, size, "invalid GLdc asset blit");
    return -1;
  }
  if (tov_gl_enter(error, size) != 0) return -1;
  // The texture is rounded up to powers of two and the padding is never sampled: 100 pixels in a
  // 128-wide texture end at s = 0.78125.
  const u32 tw = gldc_next_pow2(static_cast<u32>(width)), th = gldc_next_pow2(static_cast<u32>(height));
  u16* texels = static_cast<u16*>(std::calloc(static_cast<size_t>(tw) * th, 2));
  if (!texels) {
    gldc_say(error, size, "cannot allocate GLdc blit");
    return gldc_leave(-1, error, size);
  }
  for (int r = 0; r < height; ++r) {
    const u16* src =
        reinterpret_cast<const u16*>(reinterpret_cast<const u8*>(pixels) + static_cast<size_t>(r) * pitch);
    u16* dst = texels + static_cast<size_t>(r) * tw;
    for (int i = 0; i < width; ++i) {
      const u16 p = src[i];
      // The texture format has red in bits 10 to 14 and alpha in bit 15, so red and blue trade
      // places and alpha is set: 0x001F becomes 0xFC00. A pixel equal to the key becomes 0, whose
      // alpha of 0 leaves the target unchanged under blending.
      dst[i] = key >= 0 && p == key
                   ? 0
                   : static_cast<u16>((p & 0x03E0) | ((p >> 10) & 0x1F) | ((p << 10) & 0x7C00) | 0x8000);
    }
  }
  u32 texture = 0;
  gldc_allocate_image(&texture, static_cast<int>(tw), static_cast<int>(th), false, texels);
  std::free(texels);
  // The rectangle may cover just part of the picture, so the rest is kept.
  int r = gldc_select_target(t, true, error, size);
  if (r == 0) {
    gldc_quad(texture, static_cast<float>(x), static_cast<float>(y), static_cast<float>(x + width),
              static_cast<float>(y + height), 0, static_cast<float>(width) / tw,
              static_cast<float>(height) / th, kWhite);
    // The quad that uses the temporary texture is submitted and waited for before the texture is
    // deleted below.
    r = gldc_resolve(error, size);
  }
  glDeleteTextures(1, &texture);
  if (r == 0) r = gldc_check(error, size);
  return gldc_leave(r, error, size);
}

// Shows the target's latest picture in the window, centred with its proportions kept and black
// bars around it. Since resolving leaves no active target, the next selection sets its own
// viewport again.
int gldc_present(tov_packet_gpu_device target, char* error, size_t size) {
  tov_gldc_target* t = as_target(target);
  if (tov_gl_enter(error, size) != 0) return -1;
  int r = gldc_resolve(error, size);
  if (r == 0) {
    const int W = tov_gl_width(), H = tov_gl_height();
    gldc_projection(W, H, H, true);
    blending(false);
    black_fill(0, 0, static_cast<float>(W), static_cast<float>(H));
    // Fits the width first, then the height if that is too tall. A 320x224 picture fills a 640x480
    // window with 640x448 and bars of 16 rows; in 800x400 the height would be 560, so it becomes
    // about 571x400.
    double hh = static_cast<double>(W) * t->height / t->width, ww = W;
    if (H < hh) hh = H, ww = static_cast<double>(t->width) * H / t->height;
    gldc_picture_quad(t, static_cast<float>((W - ww) / 2), static_cast<float>((H - hh) / 2),
                      static_cast<float>((W + ww) / 2), static_cast<float>((H + hh) / 2), kWhite);
    blending(true);
    tov_gl_swap();
    g_gldc.queued_commands = 0;
    // Logs the first presentation only, until the last target is destroyed and the state wiped.
    if (!g_gldc.shown) {
      std::fprintf(stderr, "[gldc] presented first GPU framebuffer; readbacks forbidden\n");
      g_gldc.shown = 1;
    }
    r = gldc_check(error, size);
  }
  return gldc_leave(r, error, size);
}

// Ties a target to one of two picture planes and to the memory that plane mirrors. A wrong plane
// aborts, since it would index outside pictures and there is no way to return an error.
void gldc_bind(tov_packet_gpu_device target, const u8* memory, int plane) {
  tov_gldc_target* t = as_target(target);
  if (plane < 0 || plane > 1) die("invalid picture plane");
  t->plane_memory = memory;
  t->live = 1;
  g_gldc.pictures[plane] = t;
}

int gldc_movie(tov_packet_gpu_device target, const u16* pixels, int width, int height, int pitch, char* error,
               size_t size) {
  tov_gldc_target* t = as_target(target);
  if (width < 1 || width > kGldcMaxWidth || height < 1 || height > kGldcMaxHeight || !pixels ||
      pitch < 2 * width) {
    gldc_say(error, size, "invalid GLdc movie frame");
    return -1;
  }
  if (tov_gl_enter(error, size) != 0) return -1;
  const u32 tw = gldc_next_pow2(static_cast<u32>(width)), th = gldc_next_pow2(static_cast<u32>(height));
  u16* texels = static_cast<u16*>(std::calloc(static_cast<size_t>(tw) * th, 2));
  if (!texels) {
    gldc_say(error, size, "cannot allocate GLdc movie upload");
    return gldc_leave(-1, error, size);
  }
  // Movie pixels go to the texture as 5-6-5 words without conversion, unlike those of gldc_blit.
  // Rows are copied singly because the source pitch and the padded texture width can differ.
  for (int r = 0; r < height; ++r)
    std::memcpy(texels + static_cast<size_t>(r) * tw,
                reinterpret_cast<const u8*>(pixels) + static_cast<size_t>(r) * pitch,
                static_cast<size_t>(width) * 2);
  u32 texture = 0;
  gldc_allocate_image(&texture, static_cast<int>(tw), static_cast<int>(th), true, texels);
  std::free(texels);
  int r = gldc_resolve(error, size);
  if (r == 0) r = gldc_select_target(t, false, error, size);
  if (r == 0) {
    const double W = t->width, H = t->height;
    blending(false);
    black_fill(0, 0, static_cast<float>(W), static_cast<float>(H));
    // Same fitting as in gldc_present, but into the target: a 320x240 frame in a 320x224 target is
    // 240 rows tall at full width, so it shrinks to about 299x224.
    double hh = height * W / width, ww = W;
    if (hh > H) ww = width * H / height, hh = H;
    gldc_quad(texture, static_cast<float>((W - ww) / 2), static_cast<float>((H - hh) / 2),
              static_cast<float>((W + ww) / 2), static_cast<float>((H + hh) / 2), 0,
              static_cast<float>(width) / tw, static_cast<float>(height) / th, kWhite);
    blending(true);
    // Makes the frame the front picture, which is what gldc_present reads, and finishes with the
    // texture before it is deleted.
    r = gldc_resolve(error, size);
  }
  glDeleteTextures(1, &texture);
  if (r == 0) r = gldc_check(error, size);
  // The context is left first because gldc_present enters it again for itself.
  r = gldc_leave(r, error, size);
  return r == 0 ? gldc_present(t, error, size) : r;
}

// The entries follow the field order of the struct. The null is the optional packet hook, so whole
// packets are not offered to this backend.
constexpr tov_packet_gpu_native_ops kNative = {
    gldc_clear,   gldc_copy,  gldc_blit,        gldc_present, gldc_bind,
    gldc_polygon, gldc_movie, gldc_atlas_write, nullptr,      gldc_atlas_write_rect};
// A non-null native table marks a device that owns its pictures and receives polygons. History
// storage and the rectangle fast path are not provided.
constexpr tov_packet_gpu_ops kGldc = {gldc_create, gldc_destroy, gldc_upload, gldc_download,
                                      gldc_draw,   nullptr,      0,           &kNative};

}  // namespace

// Hands out the table only; the context opens with the first target created.
const tov_packet_gpu_ops* tov_packet_gpu_gldc() { return &kGldc; }
