// Raster targets: host pictures at the render size into which display packets are drawn, on
// the CPU or by a packet-GPU device, with a 320x224 history of the matching display area of
// video memory. Pixels are BGR555 words with the bit-15 mark kept as drawn.
#pragma once

#include "graphics/packet_gpu.h"
#include "runtime/types.h"

inline constexpr int kHistoryWidth = 320;
inline constexpr int kHistoryHeight = 224;
inline constexpr int kHistoryPixels = kHistoryWidth * kHistoryHeight;

struct tov_raster_viewport {
  i32 x, y, width, height;  // width 0: no viewport
};

struct tov_raster_target {
  i32 width, height;
  i32 history_valid;
  u16* pixels;   // width x height, null on a GPU-owned target
  u16* history;  // 320 x 224, null on a GPU-owned target
  i32 history_mapped;
  i32 mirrors_display;
  const tov_packet_gpu_ops* ops;
  tov_packet_gpu_device device;
  i32 device_newer;
  i32 cpu_newer;
  i32 dirty;
  Span* spans;
  u64 span_count, span_capacity;
  tov_packet_material snapshot;
  tov_raster_viewport viewport;
};

// Screen kinds of the draw state.
enum : u32 { kScreenWorld = 0, kScreenFixed = 1, kScreenBackdrop = 2 };

struct tov_raster_state {
  const u8* video_memory;
  const u8* modulation_table;
  u32 page;
  i32 clip_x0, clip_y0, clip_x1, clip_y1;  // video-memory coordinates
  u32 area_y;                              // 0 or 240
  u32 screen_kind;
  u32 hud_scale;  // 0, or the integer scale of a HUD packet
  i32 hud_x;
  u32 world_clip_on;
  i32 world_clip_x0, world_clip_y0, world_clip_x1, world_clip_y1;
};

tov_raster_target* tov_raster_create(int width, int height);
void tov_raster_destroy(tov_raster_target* target);
int tov_raster_gpu_owned(const tov_raster_target* target);
// 0, or -1 (after a "[packet-gpu]" line for a device failure) leaving the target on the CPU.
int tov_raster_enable_gpu(tov_raster_target* target, const tov_packet_gpu_ops* ops);
int tov_raster_disable_gpu(tov_raster_target* target);
void tov_raster_bind(tov_raster_target* target, const u8* video_memory, int index);
u16* tov_raster_pixels(tov_raster_target* target);

void tov_raster_clear(tov_raster_target* target);
// colour: red in the low byte, green in the middle, blue in the high byte.
void tov_raster_fill(tov_raster_target* target, int x, int y, int width, int height, u32 colour);
void tov_raster_copy_shaded(tov_raster_target* destination, tov_raster_target* source, int shade);
void tov_raster_copy(tov_raster_target* destination, tov_raster_target* source);
void tov_raster_pause(tov_raster_target* destination, tov_raster_target* source, const u16* banner);
void tov_raster_remember(tov_raster_target* target, const u16* source, int pitch);
void tov_raster_sync(tov_raster_target* target, const u16* source, int pitch);
int tov_raster_export(tov_raster_target* target, u16* destination, int pitch);

void tov_raster_blit(tov_raster_target* target, int x, int y, int width, int height, const u16* pixels,
                     int pitch, int key);
void tov_raster_present(tov_raster_target* target);
void tov_raster_movie(tov_raster_target* target, const u16* pixels, int width, int height, int pitch);

// Draws one display packet (read in place) into the target.
void tov_raster_packet(tov_raster_target* target, const display_packet* packet,
                       const tov_raster_state* state);
