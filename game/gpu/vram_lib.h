// The graphics library's routines over the emulated video memory: reset, rectangle fill and
// upload, the texture-page word (the palette word is graphics/video_memory.h's), the draw-mode word and the
// two settings records of a display buffer. Every routine that touches the pictures offers its work to the
// host first.
#pragma once

#include <cstddef>

#include "runtime/types.h"

struct __attribute__((packed)) display_settings {
  u16 x, y, width, height;
  u16 second_x, second_y, second_width, second_height;
  u8 flags[4];
};
static_assert(sizeof(display_settings) == 20);
static_assert(offsetof(display_settings, second_x) == 8);
static_assert(offsetof(display_settings, second_width) == 12);
static_assert(offsetof(display_settings, flags) == 16);

struct __attribute__((packed)) draw_settings {
  u16 x, y, width, height;
  u16 origin_x, origin_y;
  u16 words[4];
  u16 page;
  u8 flag_a, flag_b;
  u8 rest[68];  // byte 24 and the clear colour at 25..27 belong to the screen set-up
};
static_assert(sizeof(draw_settings) == 92);
static_assert(offsetof(draw_settings, origin_x) == 8);
static_assert(offsetof(draw_settings, words) == 12);
static_assert(offsetof(draw_settings, page) == 20);
static_assert(offsetof(draw_settings, flag_a) == 22);
static_assert(offsetof(draw_settings, rest) == 24);

// A video-memory rectangle record (pixels and lines).
struct __attribute__((packed)) vram_rect {
  i16 x, y, width, height;
};
static_assert(sizeof(vram_rect) == 8);

u32 vram_reset(u32 unused);
u32 vram_fill_rect(u32 rect, u32 red, u32 green, u32 blue);
u32 vram_wait_idle(u32 unused);
u32 vram_texture_page_word(u32 depth, u32 semi_mode, u32 x, u32 y);
u32 vram_upload_rect(u32 rect, u32 pixels);
u32 display_settings_init(u32 record, u32 x, u32 y, u32 w, u32 h);
u32 draw_settings_init(u32 record, u32 x, u32 y, u32 w, u32 h);
u32 display_settings_apply(u32 record);
u32 draw_settings_apply(u32 record);
void screen_set_visible(u32 flag);
u32 packet_set_draw_mode(u32 packet, u32 flag_a, u32 flag_b, u32 page);
u32 graphics_lib_init(u32 unused);
