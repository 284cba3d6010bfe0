// The fixed-function GL 1.2 packet backend (GLdc): display packets drawn with texturing and
// blending into pairs of RGB565 render textures that it owns (GPU-owned output), presented on
// its own GL window. Pictures sit in their textures bottom row first, at texture row 0.
#pragma once

#include <cstddef>

#include "graphics/packet_gpu.h"

// --- its GL context -------------------------------------------------------------------------
void tov_gl_set_headless(int flag);
int tov_gl_headless();
int tov_gl_open(char* error, size_t size);
void tov_gl_close();
int tov_gl_enter(char* error, size_t size);
int tov_gl_leave(char* error, size_t size);
int tov_gl_submit();
int tov_gl_swap();
int tov_gl_width();
int tov_gl_height();
int tov_gl_fbo_top();

// The framebuffer-object entry points, EXT names first.
using tov_gl_gen_fn = void (*)(int count, unsigned* names);
using tov_gl_bind_fn = void (*)(unsigned target, unsigned name);
using tov_gl_attach_fn = void (*)(unsigned target, unsigned attachment, unsigned texture_target,
                                  unsigned texture, int level);
using tov_gl_status_fn = unsigned (*)(unsigned target);
extern tov_gl_gen_fn tov_gl_gen_framebuffers;
extern tov_gl_gen_fn tov_gl_delete_framebuffers;  // same shape: count, names
extern tov_gl_bind_fn tov_gl_bind_framebuffer;
extern tov_gl_attach_fn tov_gl_attach_texture;
extern tov_gl_status_fn tov_gl_framebuffer_status;

// --- targets --------------------------------------------------------------------------------
struct tov_gldc_target {
  u32 textures[3];      // the front/back pair; 2: the feedback snapshot, made on first need
  u32 framebuffers[3];  // framebuffer i draws into texture i
  u32 front;
  u32 width, height;
  u32 texture_width, texture_height;
  u32 live;  // bound as a picture plane
  const u8* plane_memory;
  tov_gldc_target* next;
};

inline constexpr int kGldcMaxWidth = 640;
inline constexpr int kGldcMaxHeight = 480;
inline constexpr u32 kGldcCommandBudget = 2048;

// --- the texture cache of video-memory squares ----------------------------------------------
struct tov_gldc_cache_entry {
  u32 textures[2];  // 1 only for split entries
  u32 page, clut;
  u32 split;  // built for a semi-transparent packet: opaque texels in 0, marked ones in 1
  u32 origin_u, origin_v;
  u32 side;
  const u8* video_memory;
  u32 valid;
  u64 bytes;
  u64 stamp;  // 0: empty
};

inline constexpr int kGldcCacheEntries = 512;
inline constexpr u64 kGldcCacheBudget = 4u << 20;
inline constexpr size_t kGldcConversionBytes = 256 * 256 * 2;

// 1 when [start, start + length) of the 1 MB ring meets any of rows row-length-long runs at
// write_start + i x stride.
int tov_gldc_overlap(u32 start, u32 length, u32 write_start, u32 stride, u32 row_length, u32 rows);

// The cache as it stands, for tests.
const tov_gldc_cache_entry* tov_gldc_cache();
u64 tov_gldc_cache_bytes();
