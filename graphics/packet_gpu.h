// Packet-GPU backends: devices that composite display packets instead of the CPU picture of a
// raster target. The rasterizer still decides coverage: it hands every packet to a coverage
// device as spans plus the packet's material; a device with native operations owns its
// pictures outright (GPU-owned output) and receives whole polygons instead.
#pragma once

#include <cstddef>

#include "runtime/types.h"

struct display_packet;
struct tov_raster_state;

// One run of covered target pixels in one row (64 bytes, laid out for a std430 buffer).
// Pixel j takes step k = (j + phase) / scale and texel (u + k du, v + k dv): mode 1 reads the
// coordinates as 16.16 fixed point (floor(u / 65536)), mode 0 truncates them.
struct Span {
  i32 x, y, count, mode;
  double u, v, du, dv;
  i32 scale, phase;
  i32 reserved0;  // 0, or the row count of a rectangle span
  i32 reserved1;  // 0, or its v increment per row (16.16)
};
static_assert(sizeof(Span) == 64);
static_assert(offsetof(Span, mode) == 12);
static_assert(offsetof(Span, u) == 16);
static_assert(offsetof(Span, dv) == 40);
static_assert(offsetof(Span, scale) == 48);
static_assert(offsetof(Span, phase) == 52);
static_assert(offsetof(Span, reserved1) == 60);

// The rasterizer's snapshot of one packet's draw state.
struct tov_packet_material {
  u32 page;    // texture page and mode bits of the packet
  u32 clut;    // palette word of a textured packet, else 0
  u32 code;    // the packet's code byte; bit 1 semi-transparent
  u32 colour;  // red | green << 8 | blue << 16
  const u8* video_memory;
  const u8* modulation_table;
};

using tov_packet_gpu_device = void*;

struct tov_packet_gpu_native_ops {
  int (*clear)(tov_packet_gpu_device target, char* error, size_t size);
  int (*copy)(tov_packet_gpu_device destination, tov_packet_gpu_device source, int shade, char* error,
              size_t size);
  int (*blit)(tov_packet_gpu_device target, int x, int y, int width, int height, const u16* pixels, int pitch,
              int key, char* error, size_t size);
  int (*present)(tov_packet_gpu_device target, char* error, size_t size);
  void (*bind)(tov_packet_gpu_device target, const u8* video_memory, int plane);
  // vertices: four of x, y, u, v in triangle-strip order; clip half-open [x0, x1) x [y0, y1).
  int (*polygon)(tov_packet_gpu_device target, const float* vertices, int clip_x0, int clip_y0, int clip_x1,
                 int clip_y1, const tov_packet_material* material, char* error, size_t size);
  int (*movie)(tov_packet_gpu_device target, const u16* pixels, int width, int height, int pitch, char* error,
               size_t size);
  void (*atlas_write)(const u8* video_memory, u32 offset, u32 length);
  // Optional: negative fails, positive drew the packet, 0 lets the rasterizer draw it. Called
  // once more with a null packet after every packet.
  int (*packet)(tov_packet_gpu_device target, const display_packet* packet, const tov_raster_state* state,
                int ox, int oy, char* error, size_t size);
  void (*atlas_write_rect)(const u8* video_memory, u32 start, u32 stride, u32 row_bytes, u32 rows);
};

struct tov_packet_gpu_ops {
  tov_packet_gpu_device (*create)(int width, int height, char* error, size_t size);
  int (*destroy)(tov_packet_gpu_device target);
  // Pictures are width x height BGR555 words, no padding.
  int (*upload)(tov_packet_gpu_device target, const u16* pixels, char* error, size_t size);
  int (*download)(tov_packet_gpu_device target, u16* pixels, char* error, size_t size);
  int (*draw)(tov_packet_gpu_device target, const Span* spans, u64 count, const tov_packet_material* material,
              char* error, size_t size);
  // Optional device-held storage for the 320x224 history picture.
  u16* (*history)(tov_packet_gpu_device target, size_t bytes, char* error, size_t size);
  int rectangle_fast_path;
  const tov_packet_gpu_native_ops* native;
};

// Selection, made once at start-up before any target exists.
int tov_packet_gpu_select_bgfx();
int tov_packet_gpu_select_gldc(int headless);
// The selected backend: bgfx, else GLdc, else the OpenGL 4.3 default; null when the chosen
// backend is not part of this build.
const tov_packet_gpu_ops* tov_packet_gpu_get();
const tov_packet_gpu_ops* tov_packet_gpu_gldc();
const tov_packet_gpu_ops* tov_packet_gpu_bgfx();
const tov_packet_gpu_ops* tov_packet_gpu_platform_get();
// The headless flag given to the GLdc selection, for the GL context.
int tov_packet_gpu_headless();

// The coverage device on the CPU: applies the packet shading to spans exactly as the compute
// backends must, so that every device can be held to the software rasterizer.
const tov_packet_gpu_ops* tov_packet_gpu_software();

// Nothing selected (the start state).
void tov_packet_gpu_reset();
