// State of the graphics hooks, shared by the frame's road, the widening and the set-up files.
// Internal to graphics/.
#pragma once

#include <cstdio>
#include <cstdlib>

#include "graphics/graphics_guest.h"
#include "graphics/raster.h"
#include "graphics/renderer.h"
#include "runtime/types.h"

// A growable list of host records; growing aborts with the list's message when memory runs out.
template <class T>
struct gg_list {
  T* items = nullptr;
  u32 count = 0, capacity = 0;

  void push(const T& v, u32 first_capacity, const char* message) {
    if (count == capacity) {
      const u32 cap = capacity ? capacity * 2 : first_capacity;
      void* grown = std::realloc(items, static_cast<size_t>(cap) * sizeof(T));
      if (!grown) {
        std::fputs(message, stderr);
        std::abort();
      }
      items = static_cast<T*>(grown);
      capacity = cap;
    }
    items[count++] = v;
  }
  void remove_at(u32 i) { items[i] = items[--count]; }  // the last takes its place
  void clear() { count = 0; }
  void release() {
    std::free(items);
    *this = {};
  }
};

inline constexpr u32 kCameraWords = 6;
inline constexpr int kMaxMenuRects = 16;

struct gg_menu_clip {
  u32 start, end;
  i32 y0, y1;
  int active, open;
};

struct gg_state {
  tov_raster_target* targets[2];
  int exclusive_gpu;
  const tov_packet_gpu_ops* gpu;  // the backend of exclusive mode
  int render_width, render_height;
  void* packet_storage;
  u32 packet_address, packet_bytes;
  int pictures_bound;
  u32 bound_atlas;
  u32 frame_shade = 255;
  int hold_black;
  int transition_active;
  u32 frame_scene, frame_map;
  u32 fixed_level, fixed_scene, fixed_map;

  // widening
  gg_list<tov_camera_barrier> barriers;
  int camera_active;
  u32 camera_scene, camera_map;
  u32 saved_camera[kCameraWords];
  int world_clip_active;
  u32 world_clip_scene, world_clip_map;
  i32 world_clip[4];  // x0, y0, x1, y1

  // HUD and backdrop ranges
  gg_list<tov_hud_range> hud_ranges;
  u32 hud_start, hud_scale;
  i32 hud_x;
  u32 saved_hud[4];
  gg_list<tov_backdrop_range> backdrops;
  u32 backdrops_lo, backdrops_hi;  // bounds of every range (a wrapped one: the whole storage)
  int backdrop_active;
  u32 backdrop_scene, backdrop_map;

  // Options overlay and fades
  tov_menu_rect menu_rects[kMaxMenuRects];
  int menu_rect_count;
  gg_menu_clip menu_clip;
  tov_renderer_framebuffer fade_frame;
  u16* fade_pixels;
  tov_raster_target* fade_picture;
  tov_raster_target* shaded_picture;
};

extern gg_state g_gg;

// Shared helpers of the hook files.
int gg_fixed_screen();
// The scene (the level record shown) and its map word, 0 when unreadable.
u32 gg_scene();
u32 gg_scene_map(u32 scene);
int gg_gpu_owned();
void gg_rebind();
void gg_synchronize(int remember);
void gg_clear_targets();
void gg_menu_overlay(tov_raster_target* picture);
// True when address p lies in the range [start, end); a wrapped range (end < start) holds only
// addresses inside the packet storage.
bool gg_range_holds(u32 start, u32 end, u32 p);
// Forgets every list and memory of the widening (shutdown and reset).
void gg_view_forget();
[[noreturn]] void gg_renderer_fail();
