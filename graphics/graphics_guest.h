// The host's graphics hooks on the game's road: plain host functions that recompiled code calls
// inside the guest machine. The chain walker brackets every chain with begin / end frame and
// offers each packet to the host; the video-memory routines offer their work first; the flip,
// the display-surface functions, the view widening, the HUD and backdrop ranges, render size,
// fades, the Options overlay and the pause picture all pass through here.
//
// Three modes: software (the host draws every packet into its raster targets and declines it,
// so the game draws it too), exclusive (a packet-GPU device draws; the game skips the packet)
// and GPU-owned (a native device holds the pictures; video-memory routines that touch the
// display areas run on the device). Game thread only; nothing here locks.
#pragma once

#include "runtime/types.h"

struct tov_raster_target;
struct tov_packet_gpu_ops;

// --- the frame's road -----------------------------------------------------------------------
void tov_graphics_begin_frame();
// 1: drawn by the host alone; 0: the game must draw the packet too.
u32 tov_graphics_draw_packet(u32 packet);
void tov_graphics_end_frame();
// The game's flip: presents the current picture with the Options overlay and the shade.
void tov_graphics_flush();
// Offered by a video-memory routine before it works, with its own entry address and its
// arguments (a rectangle routine: the rectangle's address, then its source or its colour
// bytes). 1: the host did the work; 0: the routine runs.
u32 tov_graphics_native_operation(u32 routine, u32 arg0 = 0, u32 arg1 = 0, u32 arg2 = 0, u32 arg3 = 0);
// The CPU is about to write the video-memory rectangle {x, y, w, h} (signed 16-bit) at rect.
void tov_graphics_atlas_access(u32 rect);
// The CPU is about to touch video memory: the host's pictures go back into it first.
void tov_graphics_cpu_access();
int tov_graphics_gpu_owned();
// A movie frame on GPU-owned output.
void tov_graphics_movie(const u16* pixels, int width, int height, int pitch);
// Replacements of the game's display-surface functions.
u32 tov_graphics_format();
u32 tov_graphics_create();
void tov_graphics_destroy();
// code: 0 or 0x320240 (320x240), 0x640480; 1 on success, 0 for any other code. The depth the
// game asks for does not matter to the host.
u32 tov_graphics_resolution(u32 code, u32 depth_request);
[[noreturn]] void tov_graphics_forbidden();

// --- view widening, HUD and backdrop ranges ---------------------------------------------
int tov_graphics_view_width();
int tov_graphics_view_height();
void tov_graphics_camera_begin();
void tov_graphics_camera_barrier(u32 actor);
void tov_graphics_scene_begin();
void tov_graphics_scene_end();
// In place of the player's sprite_draw_actor(actor).
void tov_graphics_draw_player_sprite(u32 actor);
// At the entry of tile_draw_layer: 1 when the host drew the layer (the routine returns).
u32 tov_graphics_draw_tiles(u32 map, u32 table, u32 x, u32 y);
// anchor 1..3 (left, centre, right); 1 when the item is widened.
u32 tov_graphics_hud_begin(u32 actor, u32 anchor, u32 both);
void tov_graphics_hud_end(u32 actor);
void tov_graphics_backdrop_begin();
void tov_graphics_backdrop_end();
// After every packet allocation, with the new next-free address (the old one still stored).
void tov_graphics_packet_allocated(u32 next);
// After the game reset its packet arena.
void tov_graphics_packet_arena();
void tov_graphics_transition_begin();
void tov_graphics_transition_end();

struct tov_camera_barrier {
  u32 x, y;  // 16.16
  u32 kind;  // 0 left, 1 right, 2 top, 3 bottom
  u32 id;    // the spawning key, or 0
};
struct tov_hud_range {
  u32 start, end;  // packet addresses, end exclusive
  u32 scale;
  i32 x;
};
struct tov_backdrop_range {
  u32 start, end;  // end below start: wrapped around the packet storage
};

// The game routines the host runs during the widened drawing, installed by the game.
struct tov_graphics_game_routines {
  void (*sprite_draw_actor)(u32 actor);
  void (*tile_draw_block)(u32 block, u32 table, u32 x, u32 y);
};
// Returns the record installed before (tests put theirs back).
const tov_graphics_game_routines* tov_graphics_set_game_routines(const tov_graphics_game_routines* routines);

// --- render size, GPU enabling, fades, Options overlay, pause picture ---------------------
// 0, or -1 after a message on standard error; a failure leaves the previous state whole.
int tov_graphics_set_render_size(int width, int height);
int tov_graphics_resize(int width, int height);
int tov_graphics_enable_gpu();
// The same with a given backend (start-up passes the selected one).
int tov_graphics_enable_gpu_with(const tov_packet_gpu_ops* ops);
void tov_graphics_shutdown();
u32 tov_graphics_frame_shade(u32 shade);
void tov_graphics_hold_black(u32 flag);

struct tov_menu_rect {
  i32 x, y, width, height;  // 320x224 reference space
  u32 colour;               // 0xBBGGRR
};
void tov_graphics_menu_rect(i32 x, i32 y, i32 width, i32 height, u32 colour);
void tov_graphics_menu_clip_begin(i32 y0, i32 y1);
void tov_graphics_menu_clip_end();
// Framebuffer pixels to the menus' 320x240: 1 inside the picture (rewritten), else 0.
int tov_graphics_screen_point(int* x, int* y);
void tov_graphics_fade_capture();
void tov_graphics_fade_present(u32 shade);
void tov_graphics_fade_release();
void tov_graphics_pause_begin();
void tov_graphics_pause_end();

// --- what the rest of the host and the tests read -------------------------------------------
// Raster target 0 or 1 (null before a render size or a GPU is set up).
tov_raster_target* tov_graphics_target(int index);
int tov_graphics_render_width();
int tov_graphics_render_height();
// The host's packet storage in guest memory (0, 0 without one).
void tov_graphics_packet_storage(u32* address, u32* bytes);
