// What the fixed-function backend's two halves (targets and native operations; polygons and
// the texture cache) share. Used only by packet_gpu_gldc.cpp and gldc_polygon.cpp.
#pragma once

#include <cstddef>

#include "graphics/packet_gpu_gldc.h"

struct gldc_state {
  tov_gldc_target* targets;  // newest first
  tov_gldc_target* active;   // its back framebuffer is bound for drawing
  u32 queued_commands;
  int users;
  u32 white;  // 8x8 opaque white texels
  u16* conversion;
  tov_gldc_target* pictures[2];
  int shown;
};
extern gldc_state g_gldc;

void gldc_say(char* error, size_t size, const char* format, ...);
// The pending GL error as "fixed-function GL operation failed: 0x%x"; 0 when there is none.
int gldc_check(char* error, size_t size);
// Leaves the context; a failure to leave replaces a success's result (and its message).
int gldc_leave(int result, char* error, size_t size);
// Texture with nearest filtering and clamped wrapping: RGB 5-6-5 texels, or RGBA from 1-5-5-5
// reversed BGRA texels; pixels may be null.
void gldc_allocate_image(u32* out, int width, int height, bool rgb565, const void* pixels);
void gldc_projection(int width, int height, int texture_height, bool window);
// A textured strip over (x0, y0)-(x1, y1): s 0..s1, t t0..t1; texture 0 means white.
void gldc_quad(u32 texture, float x0, float y0, float x1, float y1, float t0, float s1, float t1, u32 colour);
// The target's finished picture as a quad.
void gldc_picture_quad(const tov_gldc_target* t, float x0, float y0, float x1, float y1, u32 colour);
int gldc_attachment(tov_gldc_target* t, int i, char* error, size_t size);
int gldc_resolve(char* error, size_t size);
int gldc_select_target(tov_gldc_target* t, bool keep, char* error, size_t size);
inline u32 gldc_next_pow2(u32 v) {
  u32 p = 8;
  while (p < v) p <<= 1;
  return p;
}

// Polygons and the cache (gldc_polygon.cpp).
int gldc_polygon(tov_packet_gpu_device target, const float* vertices, int x0, int y0, int x1, int y1,
                 const tov_packet_material* material, char* error, size_t size);
void gldc_atlas_write(const u8* video_memory, u32 offset, u32 length);
void gldc_atlas_write_rect(const u8* video_memory, u32 start, u32 stride, u32 row_length, u32 rows);
// Deletes the textures of invalid entries (clear) or of every entry (the last target's end).
void gldc_cache_collect(bool everything);
