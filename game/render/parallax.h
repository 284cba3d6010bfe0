// Parallax background layers: rows of repeated pictures that scroll at their own rates,
// wrap and animate; their data members cached in eight slots keyed by member number.
#pragma once

#include <cstddef>

#include "game/flow/frame.h"      // parallax_enabled, parallax_origin_follows
#include "game/render/sprites.h"  // sprite_frame_ref
#include "runtime/guest_mem.h"
#include "runtime/types.h"

struct __attribute__((packed)) sprite_set_cache_slot {
  u32 item;  // loader item, 0 = free
  u32 table;
  u32 member;
};
static_assert(sizeof(sprite_set_cache_slot) == 12);
inline constexpr u32 sprite_set_cache = 0x463A40;
inline constexpr u32 kSpriteSetCacheSlots = 8;
// The game's text for a spawn that finds every slot taken.
inline constexpr u32 sprite_set_cache_full_text = 0x45A1AC;

// Element steps (each element word counted, summed, stepped over or drawn) of all the parallax
// layers of one frame: the count starts afresh with the frame's first layer, and what is left
// of the frame's strips once it is spent is not drawn.
inline constexpr u32 kParallaxFrameSteps = 1u << 17;

// Fields of a parallax actor.
inline constexpr u32 kParallaxMember = 152, kParallaxList = 156, kParallaxTable = 160, kParallaxItem = 164;

// A layer; its strip references follow at +24, 0-ended.
struct __attribute__((packed)) parallax_layer {
  u32 unused0;
  u32 period;  // 16.16
  u32 unused8;
  i32 last_origin_y;
  u32 base;
  u32 unused20;
};
static_assert(sizeof(parallax_layer) == 24);
static_assert(offsetof(parallax_layer, base) == 16);

// A strip; its element references follow at +48, 0-ended.
struct __attribute__((packed)) parallax_strip {
  u32 unused0;
  i32 offset;  // into the first visible element, 16.16
  i32 top, bottom;
  i32 rate_x, rate_y;
  i32 drift_x, drift_y;
  i32 last_origin_x;
  i32 drawn_y;
  i32 first;  // index of the first visible element
  i32 last;   // element count - 1
};
static_assert(sizeof(parallax_strip) == 48);
static_assert(offsetof(parallax_strip, last_origin_x) == 32);
static_assert(offsetof(parallax_strip, first) == 40);

struct __attribute__((packed)) parallax_element {
  sprite_frame_ref ref;
  i32 offset_x, offset_y;
  i32 width;  // the step to the next element
  i32 rate;   // frames per drawn frame, 16.16
  i32 accumulator;
};
static_assert(sizeof(parallax_element) == 36);
static_assert(offsetof(parallax_element, width) == 24);

void sprite_set_cache_use(u32 actor, u32 code);
u32 sprite_set_cache_load(u32 member, u32 item_out);
u32 sprite_set_cache_build(u32 item, u32 ref);
void sprite_set_cache_release(u32 item);
void sprite_set_cache_clear();
void parallax_layer_update(u32 actor);
void parallax_scroll_layer(u32 layer, u32 x, u32 y);
void parallax_noop_handler();
